#pragma once

#include "scan/folder_rules.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hm {

// The options a scan judges folders by.
struct ScanOptions {
    bool zeroByteFilesCountAsEmpty = true; // Check1 equals 1
    bool skipSystemFolders = true;         // Check2 is not 0
    bool ignoreHiddenFolders = false;      // Check3 equals 1
    std::vector<std::string> ignoreNames;  // Text1, split, empty pieces dropped
    // ignoreNames ready for lookups; each ScanOptionsSource keeps it in step.
    IgnoredNames ignored;

    // Rules of the headless scanner only, off unless it asks for them.
    // Files with these names don't count: a folder holding only them is empty.
    std::shared_ptr<const JunkNames> junk;
    // Only folders whose whole tree (the folder, every folder below it and
    // every file that doesn't count) was last modified at or before this
    // time, in seconds since 1970, are listed.
    std::optional<std::int64_t> modifiedAtOrBefore;
    // No other file system (a bind mount included) is entered below a root.
    bool oneFileSystem = false;
    // Folders more than this many levels below a root are not read; a folder
    // whose tree wasn't read completely is not listed.
    std::optional<std::uint32_t> maxDepth;

    // The built-in options: the switches as above, and the five names the
    // settings' default ignore list holds (settings/options.h, whose readers
    // give these options from an empty store).
    static ScanOptions Defaults();
};

} // namespace hm
