#pragma once

// The scanner's arguments and what they name: the command, the names files,
// the roots, the options, and the texts of --help and --version.

#include "cli/scanner_command.h"
#include "platform/filesystem.h"
#include "settings/options.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hm {

class SettingsStore;

namespace cli {

inline constexpr std::string_view kProgramName = "hollowmere-scan";

// Parses the arguments after the program name. Never fails: bad usage comes
// back as Action::BadUsage with a message.
ScannerCommand ParseScannerArguments(const std::vector<std::string>& args);

// "hollowmere-scan: message", as every line on standard error begins.
std::string Prefixed(std::string_view message);

// The lines of an ignore-names file (UTF-16 already turned into UTF-8 by
// DecodeListText): a leading UTF-8 byte-order mark dropped,
// split at LF, one trailing CR removed per line, empty lines dropped. Other blanks are kept, as in the settings dialog.
std::vector<std::string> SplitNameLines(std::string_view text);

// Reads a whole regular file of at most 256 MiB; nothing and a reason when it
// can't be read. A FIFO or a device is refused at once, without being read.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string& error);

// Whether a root can be scanned: it must exist, be a folder or a link to
// one, be readable, and not lie on one of the kernel's own file systems.
// Empty when it can; otherwise the message to print.
std::string CheckRoot(const std::string& root, FileSystem& fs = NativeFileSystem());

// An age as --older-than takes it: a whole number followed by d (days), h
// (hours) or m (minutes), in seconds; nothing when it is none.
std::optional<std::int64_t> ParseAge(std::string_view text);

// The options after the store (unless --defaults) and the overrides. now is
// the time --older-than counts back from, in seconds since 1970.
// storeFactory is only called when the store is needed.
ScanOptions ResolveOptions(const ScannerCommand& command,
                           const std::function<std::unique_ptr<SettingsStore>()>& storeFactory,
                           const std::vector<std::string>* ignoreNames,
                           const std::vector<std::string>* junkNames = nullptr, std::int64_t now = 0);

std::string HelpText();
std::string VersionText();

} // namespace cli
} // namespace hm
