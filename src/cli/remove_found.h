#pragma once

#include "cli/scanner_command.h"

#include <atomic>
#include <cstddef>

namespace hm {

class FileSystem;
class TrashService;
struct ScanOptions;

namespace cli {

class FoundCollector;
class ResultPrinter;
class Terminal;

// Removes what the scan found, in result order, through the same removal as
// the window: every folder found counts as ticked. Each folder that went is
// printed (with --json, as a "removed" or "trashed" line); each folder left
// is named on standard error with why (with --json, also as a "kept" line).
// A stop ends it after the folder at hand. Returns how many stayed.
std::size_t RemoveFound(const FoundCollector& found, ResultPrinter& printer, Terminal& terminal,
                        FileSystem& fileSystem, ScannerCommand::Removal removal, const ScanOptions& options,
                        TrashService* trash, const std::atomic<bool>& stop);

} // namespace cli
} // namespace hm
