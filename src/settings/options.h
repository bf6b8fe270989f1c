#pragma once

#include "platform/settings_store.h"
#include "presentation/splash_setting.h"
#include "scan/scan_options.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hm {

// The settings as stored: their keys, defaults and readers. ScanOptions
// (scan/scan_options.h) is read from them by StoredScanOptions
// (settings/stored_scan_options.h).

// Keys of the settings store. Each setting is stored under the name of the
// control that edits it.
namespace keys {
inline constexpr std::string_view Check1 = "Check1";       // zero-byte files count as empty
inline constexpr std::string_view Check2 = "Check2";       // skip system directories
inline constexpr std::string_view Check3 = "Check3";       // ignore hidden folders
inline constexpr std::string_view Combo1 = "Combo1";       // delete mode: 0 trash, 1 directly
inline constexpr std::string_view Text1 = "Text1";         // directory names to ignore
} // namespace keys

// The five default names of the ignore list, each followed by CR LF.
inline constexpr char kDefaultIgnoreLines[] =
    "System Volume Information\r\nRECYCLER\r\nRecycled\r\nNtUninstall\r\n$RECYCLE.BIN\r\n";
// The default ignore list as stored: the same names joined by CR LF, no line
// end after the last.
inline constexpr std::string_view kDefaultIgnoreList(kDefaultIgnoreLines, sizeof kDefaultIgnoreLines - 3);

namespace defaults {
inline constexpr int Check1 = 1;
inline constexpr int Check2 = 1;
inline constexpr int Check3 = 0;
inline constexpr int Combo1 = 0;
} // namespace defaults

// Splits an ignore list at every CR LF pair (a lone CR or LF does not split)
// and drops the empty pieces. Names are kept exactly as written.
std::vector<std::string> SplitIgnoreList(std::string_view text);

} // namespace hm
