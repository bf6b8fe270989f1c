/*
 * Parsers that turn configuration text into folder paths, and the list helper that keeps those
 * paths unique. Each parser walks its text with EachLine, trims it with Trimmed, undoes that
 * format's escaping and strips trailing slashes, so "/mnt/x/" and "/mnt/x" come out alike. None of
 * them reads the file system.
 */
#include "platform/user_places.h"

namespace hm {
namespace {

// Spaces and tabs go from both ends, but a carriage return goes only from the end, so a file with
// CRLF line ends parses like one with LF.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Calls line for every line of text.
template <typename Line>
void EachLine(std::string_view text, const Line& line)
{
    while (!text.empty()) {
        // A last line without a newline is still passed on, and a trailing newline adds no empty
        // call, because text is empty afterwards.
        const std::size_t end = text.find('\n');
        line(text.substr(0, end));
        if (end == std::string_view::npos)
            return;
        text.remove_prefix(end + 1);
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string WithoutTrailingSlashes(std::string path)
{
    // A lone "/" stays, so the root keeps a path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

void AddUserPlace(std::vector<UserPlace>& places, UserPlace place, bool foldCase)
{
    // foldCase folds only ASCII A–Z, and every other byte compares exactly.
    const auto same = [&](const std::string& a, const std::string& b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const auto fold = [&](char c) {
                return foldCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            };
            if (fold(a[i]) != fold(b[i]))
                return false;
        }
        return true;
    };
    for (const UserPlace& known : places) {
        if (same(known.path, place.path))
            return;
    }
    places.push_back(std::move(place));
}

std::vector<std::string> UserDirsFromConfig(std::string_view text, std::string_view home)
{
    std::vector<std::string> folders;
    EachLine(text, [&](std::string_view line) {
        line = Trimmed(line);
        if (line.empty() || line.front() == '#')
            return;
        const std::size_t equals = line.find('=');
        // Only names ending in _DIR count, such as XDG_MUSIC_DIR; a line without '=' is skipped.
        if (equals == std::string_view::npos || !line.substr(0, equals).ends_with("_DIR"))
            return;
        std::string_view value = Trimmed(line.substr(equals + 1));
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            return;
        value = value.substr(1, value.size() - 2);
        std::string path;
        // A backslash keeps the next character as written, and a backslash at the very end is kept
        // itself.
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size())
                ++i;
            path += value[i];
        }
        if (path.starts_with("$HOME"))
            path = std::string(home) + path.substr(5);
        path = WithoutTrailingSlashes(std::move(path));
        // Relative paths are dropped. So is a path equal to home once both have lost their
        // trailing slashes.
        if (path.empty() || path.front() != '/' || path == WithoutTrailingSlashes(std::string(home)))
            return;
        folders.push_back(std::move(path));
    });
    return folders;
}

std::vector<std::string> MountPointsFromFstab(std::string_view text)
{
    std::vector<std::string> points;
    EachLine(text, [&](std::string_view line) {
        line = Trimmed(line);
        if (line.empty() || line.front() == '#')
            return;
        // The first blank ends the device field, and the next run of non-blanks is the mount
        // point; a line with one field is skipped.
        const std::size_t first = line.find_first_of(" \t");
        if (first == std::string_view::npos)
            return;
        std::string_view field = Trimmed(line.substr(first));
        field = field.substr(0, field.find_first_of(" \t"));
        std::string point;
        for (std::size_t i = 0; i < field.size(); ++i) {
            // Three octal digits whose first is 0–3 fit in a byte: "\040" is 4*8+0 = 32, a space.
            // Any other backslash stays as written.
            if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
                field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
                point += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
                i += 3;
                continue;
            }
            point += field[i];
        }
        point = WithoutTrailingSlashes(std::move(point));
        if (point.size() < 2 || point.front() != '/')
            return; // "none", "swap", or the root itself
        points.push_back(std::move(point));
    });
    return points;
}

std::string MountPointOfUnit(std::string_view unitName)
{
    std::string_view name = unitName;
    if (name.ends_with(".mount"))
        name.remove_suffix(6);
    else if (name.ends_with(".automount"))
        name.remove_suffix(10);
    else
        return {};
    if (name.empty() || name == "-")
        return {}; // the root
    std::string path = "/";
    // Each '-' becomes a separator and "\xNN" becomes a byte: "mnt\x2dbackup" gives 2*16+13 = 45,
    // which is '-', so the result is "/mnt-backup".
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '-') {
            path += '/';
        } else if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && HexDigit(name[i + 2]) >= 0 &&
                   HexDigit(name[i + 3]) >= 0) {
            path += static_cast<char>(HexDigit(name[i + 2]) * 16 + HexDigit(name[i + 3]));
            i += 3;
        } else {
            path += name[i];
        }
    }
    return path;
}

std::string MhMailRoot(std::string_view profile, std::string_view home)
{
    std::string root;
    EachLine(profile, [&](std::string_view line) {
        // Only the first "Path:" line counts, and its key is matched without regard to ASCII case.
        if (line.size() < 5 || !root.empty())
            return;
        std::string key(line.substr(0, 5));
        for (char& c : key)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (key != "path:")
            return;
        const std::string_view value = Trimmed(line.substr(5));
        if (value.empty())
            return;
        // A relative value joins home with one slash: "Mail" under "/home/ann" becomes
        // "/home/ann/Mail".
        root = value.front() == '/' ? std::string(value) : std::string(home) + '/' + std::string(value);
    });
    return root.empty() ? root : WithoutTrailingSlashes(std::move(root));
}

std::string FlatpakInstallationPath(std::string_view conf)
{
    std::string path;
    EachLine(conf, [&](std::string_view line) {
        line = Trimmed(line);
        // The first Path= line wins, and the key is matched with case.
        if (path.empty() && line.starts_with("Path="))
            path = Trimmed(line.substr(5));
    });
    // A relative or missing path gives an empty string.
    return path.empty() || path.front() != '/' ? std::string() : WithoutTrailingSlashes(std::move(path));
}

} // namespace hm
