#pragma once

// The freedesktop.org trash's record: what a .trashinfo file holds and how
// entries are named in files/.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace hm {

inline constexpr std::size_t kTrashNameMax = 255;
inline constexpr std::string_view kTrashInfoSuffix = ".trashinfo";
// The line this program adds to every record it writes, after the others, so
// that it never puts back what another program moved to the trash.
inline constexpr std::string_view kOwnRecordLine = "X-Hollowmere-Trashed=true\n";

// Percent-encodes every byte except A-Z a-z 0-9 - . _ ~ and "/".
std::string TrashPathEncoded(std::string_view path);
// The whole .trashinfo text for an encoded path and a moment (local time).
std::string TrashInfoText(std::string_view encodedPath, std::time_t when);
// A name for the trash that leaves room for ".trashinfo" and a number within
// the system's 255-byte limit; cut at a UTF-8 character boundary.
std::string TrashEntryName(std::string_view name, std::uint64_t number);
// Whether the record beside trashedPath (an entry in a trash's files/) is
// one this program wrote (with kOwnRecordLine) for the entry from path:
// read without following a link, its Path= naming path, absolute or below
// the top of the trash's mount. False with a reason otherwise.
bool IsOwnTrashRecord(const std::string& trashedPath, const std::string& path, std::string& reason);

} // namespace hm
