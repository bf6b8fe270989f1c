#pragma once

#include "base/paths.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace hm {

// Path rules of deletion, written once for both path styles (PathStyle of
// base/path_style.h) so that the Windows rules stay tested on Linux.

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

} // namespace hm
