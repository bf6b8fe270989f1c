#pragma once

#include "platform/filesystem.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace hm {

// Path rules of deletion, written once for both path styles (PathStyle of
// platform/filesystem.h) so that the Windows rules stay tested on Linux.

// A path the deletion may act on: absolute on POSIX (begins with "/"); on
// Windows it holds a drive colon.
bool IsFullyQualified(std::string_view path, PathStyle style);

// True when the path holds no "." or ".." name and no empty name (apart from
// one trailing separator). Such a path would be rewritten on its way to the
// trash, and a rewritten path can name another folder.
bool IsPlainPath(std::string_view path, PathStyle style);

// The path without one trailing separator. A root ("/", "C:\") keeps it, since
// without it the path would name something else.
std::string WithoutTrailingSeparator(std::string_view path, PathStyle style);

// Whether c separates names: "/" on POSIX, "\" or "/" on Windows.
bool IsSeparator(char c, PathStyle style);
// Whether path is a root ("/", "C:\", "\").
bool IsRoot(std::string_view path, PathStyle style);
// Where a path begins: the root it is opened from, and where the names after
// it start. "/a/b" -> "/", "C:\a\b" -> "C:\", "\\server\share\a" -> "\\server\share\".
bool SplitRoot(const std::string& path, PathStyle style, std::string& root, std::size_t& rest);

} // namespace hm
