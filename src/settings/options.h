#pragma once

#include "scan/folder_rules.h"
#include "settings/settings_store.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hm {

// Keys of the settings store. Each setting is stored under the name of the
// control that edits it.
namespace keys {
inline constexpr std::string_view Check1 = "Check1";       // zero-byte files count as empty
inline constexpr std::string_view Check2 = "Check2";       // skip system directories
inline constexpr std::string_view Check3 = "Check3";       // ignore hidden folders
inline constexpr std::string_view Combo1 = "Combo1";       // delete mode: 0 trash, 1 directly
inline constexpr std::string_view Text1 = "Text1";         // directory names to ignore
inline constexpr std::string_view ShowAgain = "ShowAgain"; // 1 hides the splash window
} // namespace keys

// The default ignore list: five names joined by CR LF, no line end after the last.
inline constexpr std::string_view kDefaultIgnoreList =
    "System Volume Information\r\nRECYCLER\r\nRecycled\r\nNtUninstall\r\n$RECYCLE.BIN";

namespace defaults {
inline constexpr int Check1 = 1;
inline constexpr int Check2 = 1;
inline constexpr int Check3 = 0;
inline constexpr int Combo1 = 0;
inline constexpr int ShowAgain = 0;
} // namespace defaults

// Reads a stored number. Blanks around it are allowed and a decimal number is
// rounded to the nearest integer (halves to even); anything else is not a
// number and yields nothing.
std::optional<double> ParseStoredNumber(std::string_view text);
std::optional<std::int64_t> ParseStoredInteger(std::string_view text);

// The integer stored under key, or defaultValue when the key is absent or its
// text is not a number. Never fails and never reports.
std::int64_t ReadIntegerSetting(const SettingsStore& store, std::string_view key, int defaultValue);
double ReadNumberSetting(const SettingsStore& store, std::string_view key, double defaultValue);

// Splits an ignore list at every CR LF pair (a lone CR or LF does not split)
// and drops the empty pieces. Names are kept exactly as written.
std::vector<std::string> SplitIgnoreList(std::string_view text);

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
