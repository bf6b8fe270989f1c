/*
 * Cuts path strings into root, parent and last name under either path style, applying the Windows
 * rules to plain byte strings so they run on any system. IsSeparator underlies the other
 * functions, so on Windows '/' splits names as well as '\'.
 */
#include "base/paths.h"

namespace hm {

bool IsSeparator(char c, PathStyle style)
{
    // Windows accepts both separators.
    return c == Separator(style) || (style == PathStyle::Windows && c == '/');
}

bool IsRoot(std::string_view path, PathStyle style)
{
    // On Windows "C:/" and "/" count as roots too, since either separator is accepted.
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
    // Example: "\\server\share\a" stops after "server\" and then after "share\", so rest is 15;
    // "\\server\share" with nothing after the share is refused.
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

bool SplitLastName(std::string_view path, PathStyle style, std::string& parent, std::string& name)
{
    std::size_t end = path.size();
    // Trailing separators are ignored but the first character is kept, so "/a/b/" gives "/a" and
    // "b", while "/" and "C:\" find no name.
    while (end > 1 && IsSeparator(path[end - 1], style))
        --end;
    std::size_t cut = end;
    while (cut > 0 && !IsSeparator(path[cut - 1], style))
        --cut;
    if (cut == 0 || cut == end)
        return false;
    name.assign(path.substr(cut, end - cut));
    std::size_t keep = cut - 1;
    while (keep > 0 && IsSeparator(path[keep - 1], style))
        --keep;
    if (keep == 0) {
        if (style == PathStyle::Windows)
            return false; // "\\server" or "\name": nothing above to judge by
        parent.assign(1, '/');
        return true;
    }
    parent.assign(path.substr(0, keep));
    // A bare drive such as "C:" gets its separator back, so the parent is the drive's root.
    if (style == PathStyle::Windows && parent.size() == 2 && parent[1] == ':')
        parent += '\\';
    return true;
}

} // namespace hm
