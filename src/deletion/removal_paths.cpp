#include "deletion/removal_paths.h"

namespace hm {

bool IsSeparator(char c, PathStyle style)
{
    // Windows accepts both separators.
    return c == Separator(style) || (style == PathStyle::Windows && c == '/');
}

bool IsRoot(std::string_view path, PathStyle style)
{
    if (style == PathStyle::Posix)
        return path == "/";
    // "C:\" or "\" alone.
    return (path.size() == 3 && path[1] == ':' && IsSeparator(path[2], style)) ||
           (path.size() == 1 && IsSeparator(path[0], style));
}

bool SplitRoot(const std::string& path, PathStyle style, std::string& root, std::size_t& rest)
{
    if (style == PathStyle::Posix) {
        if (path.empty() || path[0] != '/')
            return false;
        root = "/";
        rest = 1;
        return true;
    }
    if (path.size() >= 3 && path[1] == ':' && IsSeparator(path[2], style)) {
        root = path.substr(0, 3);
        rest = 3;
        return true;
    }
    if (path.size() >= 2 && IsSeparator(path[0], style) && IsSeparator(path[1], style)) {
        // \\server\share\ is the root of a network path.
        std::size_t at = 2;
        for (int part = 0; part < 2; ++part) {
            while (at < path.size() && !IsSeparator(path[at], style))
                ++at;
            if (at >= path.size())
                return false;
            ++at;
        }
        root = path.substr(0, at);
        rest = at;
        return true;
    }
    return false;
}

bool IsFullyQualified(std::string_view path, PathStyle style)
{
    if (style == PathStyle::Windows)
        return path.find(':') != std::string_view::npos;
    return !path.empty() && path.front() == '/';
}

bool IsPlainPath(std::string_view path, PathStyle style)
{
    if (IsRoot(path, style))
        return true;
    std::string_view rest = path;
    if (!rest.empty() && IsSeparator(rest.back(), style))
        rest.remove_suffix(1);
    std::size_t start = 0;
    if (style == PathStyle::Posix) {
        if (rest.empty() || rest.front() != '/')
            return false;
        start = 1;
    } else if (rest.size() >= 2 && rest[1] == ':') {
        start = rest.size() > 2 && IsSeparator(rest[2], style) ? 3 : 2;
    } else if (rest.size() >= 2 && IsSeparator(rest[0], style) && IsSeparator(rest[1], style)) {
        start = 2; // \\server\share
    }
    while (start <= rest.size()) {
        std::size_t end = start;
        while (end < rest.size() && !IsSeparator(rest[end], style))
            ++end;
        const std::string_view name = rest.substr(start, end - start);
        if (name.empty() || name == "." || name == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::string WithoutTrailingSeparator(std::string_view path, PathStyle style)
{
    if (!path.empty() && path.back() == Separator(style) && !IsRoot(path, style))
        path.remove_suffix(1);
    return std::string(path);
}

} // namespace hm
