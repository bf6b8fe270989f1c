#pragma once

#include "platform/settings_store.h"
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
    // ignoreNames ready for lookups; ScanOptionsSource keeps it in step.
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

    // The built-in options, and the options as the settings store holds them
    // (Check1, Check2, Check3, Text1). Both are defined beside the settings'
    // keys and defaults (settings/options.cpp), which the engine never sees.
    static ScanOptions Defaults();
    static ScanOptions Read(const SettingsStore& store);
};

// Keeps the scan options read from a store and reads them again only after
// the store has changed, so that a change made during a scan takes effect from
// the next folder judged without a store read per folder. The ignore list is
// split and folded once per change, not per folder.
class ScanOptionsSource {
public:
    explicit ScanOptionsSource(const SettingsStore& store);
    // A fixed set of options that never changes (the store is not read).
    explicit ScanOptionsSource(ScanOptions fixed);

    // The options in force now. The reference stays valid until the next call.
    const ScanOptions& Current();

private:
    const SettingsStore* store_ = nullptr;
    std::uint64_t seen_ = 0;
    ScanOptions options_;
};

} // namespace hm
