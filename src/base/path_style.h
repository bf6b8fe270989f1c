#pragma once

#include <cstdint>

namespace hm {

// How paths are spelled on a file system: the separator, and which rules of
// the system-directory test apply.
enum class PathStyle : std::uint8_t { Posix, Windows };

constexpr char Separator(PathStyle style)
{
    return style == PathStyle::Windows ? '\\' : '/';
}

} // namespace hm
