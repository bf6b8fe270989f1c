#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hm::cli {

// What the arguments of hollowmere-scan ask for (ParseScannerArguments).
struct ScannerCommand {
    enum class Action { Scan, Help, Version, BadUsage };
    Action action = Action::Scan;
    std::string error; // for BadUsage

    bool useDefaults = false; // --defaults: built-in options, the store is not read
    std::optional<bool> zeroByte;     // --zero-byte
    std::optional<bool> skipSystem;   // --skip-system
    std::optional<bool> ignoreHidden; // --ignore-hidden
    std::optional<std::string> ignoreNamesFile;
    bool nullTerminated = false; // -0 / --null
    enum class Removal { None, Trash, Delete };
    Removal removal = Removal::None; // --trash / --delete: remove what was found
    std::optional<bool> junk;                   // --junk: junk files don't count
    std::optional<std::string> junkNamesFile;   // --junk-names: replaces the built-in junk names
    std::optional<std::int64_t> olderThan;      // --older-than, in seconds
    bool oneFileSystem = false;                 // -x / --one-file-system
    std::optional<std::uint32_t> maxDepth;      // --max-depth
    bool json = false;                          // --json: JSON Lines on standard output
    std::vector<std::string> roots;
};

} // namespace hm::cli
