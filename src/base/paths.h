#pragma once

#include "base/path_style.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace hm {

// How a path is cut into its root and its names, written once for both path
// styles so that every rule reads a path the same way and the Windows rules
// stay tested on Linux.

// Whether c separates names: "/" on POSIX, "\" or "/" on Windows.
bool IsSeparator(char c, PathStyle style);
// Whether path is a root ("/", "C:\", "\").
bool IsRoot(std::string_view path, PathStyle style);
// Where a path begins: the root it is opened from, and where the names after
// it start. "/a/b" -> "/", "C:\a\b" -> "C:\", "\\server\share\a" -> "\\server\share\".
bool SplitRoot(const std::string& path, PathStyle style, std::string& root, std::size_t& rest);
// "/a/b" -> "/a" and "b"; "/a" -> "/" and "a"; "C:\a" -> "C:\" and "a".
// False at the top, where no name is left.
bool SplitLastName(std::string_view path, PathStyle style, std::string& parent, std::string& name);

} // namespace hm
