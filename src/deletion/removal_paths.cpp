/*
 * Checks paths character by character for either path style, without touching the file system.
 */
#include "deletion/removal_paths.h"

namespace hm {

bool IsFullyQualified(std::string_view path, PathStyle style)
{
    // Any colon passes on Windows: "C:\x" does, "\\server\share" does not.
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
        // After a drive colon, names start past it and one separator. A Windows path with neither
        // a drive nor a double separator starts at 0, so "\a" has an empty first name and fails.
        start = rest.size() > 2 && IsSeparator(rest[2], style) ? 3 : 2;
    } else if (rest.size() >= 2 && IsSeparator(rest[0], style) && IsSeparator(rest[1], style)) {
        start = 2; // \\server\share
    }
    // After the last name, start is size + 1, which ends the loop. "/a//b" fails on its empty
    // middle name, and so does "/a//", whose one trailing separator was cut.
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
    // "/a/" becomes "/a"; "/" stays as it is, being a root.
    if (!path.empty() && path.back() == Separator(style) && !IsRoot(path, style))
        path.remove_suffix(1);
    return std::string(path);
}

} // namespace hm
