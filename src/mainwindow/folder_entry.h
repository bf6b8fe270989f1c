#pragma once

#include "platform/filesystem.h"

#include <optional>
#include <string>

namespace hm {

// The steps that turn the folder picker's answer into an entry of the
// folders-to-scan list. Each is one numbered statement of "Add One Folder".

// The picker's answer with one separator appended.
std::string FolderCandidate(const std::string& chosen, PathStyle style);
// The picker was cancelled or gave no path: "" or a lone separator.
bool IsCancelledCandidate(const std::string& candidate, PathStyle style);
// A network path (\\server\share\...) is taken as it is. POSIX has none.
bool IsNetworkPath(const std::string& candidate, PathStyle style);
// A root comes back from the picker with its separator already, so the
// appended one doubles it: "C:\\" becomes "C:\" again, "//" becomes "/".
std::string RepairRoot(const std::string& candidate, PathStyle style);

// All of the above: the entry to append, or nothing when cancelled.
std::optional<std::string> FolderEntryFromChoice(const std::string& chosen, PathStyle style);

} // namespace hm
