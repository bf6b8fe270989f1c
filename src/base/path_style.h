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

// The style of this system's own paths.
#ifdef _WIN32
inline constexpr PathStyle kNativeStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kNativeStyle = PathStyle::Posix;
#endif

} // namespace hm
