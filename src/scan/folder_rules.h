#pragma once

#include "platform/filesystem.h"

#include <array>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace hm {

// The system-directory test.
//  POSIX style: path is one of the operating system's own trees (/bin, /boot,
//  /dev, /etc, /lib, /lib32, /lib64, /libx32, /proc, /run, /sbin, /sys, /usr,
//  /var) or lies below one, by whole path components.
//  Windows style: windowsFolder, then systemFolder, occurs anywhere in path,
//  compared without regard to case (so C:\Windows.old counts too). An empty
//  folder path matches nothing.
bool IsSystemFolder(std::string_view path, PathStyle style, std::string_view windowsFolder = {},
                    std::string_view systemFolder = {});

// An ignore list made ready for lookups: each name folded to lower case once,
// kept in a hash set, so a list of any length costs one lookup per folder.
// Empty names are dropped.
class IgnoredNames {
public:
    IgnoredNames() = default;
    IgnoredNames(const std::vector<std::string>& names); // implicit: a list is its lookup
    bool Contains(std::string_view name) const;
    std::size_t Size() const { return folded_.size(); }

private:
    std::unordered_set<std::u32string> folded_;
};

// Names of files that don't count when a folder is judged: each pattern a
// whole name, or, ending in '*', the start of one; matched without regard to
// case. Empty patterns (and a lone '*') are dropped.
class JunkNames {
public:
    explicit JunkNames(const std::vector<std::string>& patterns);
    // Thumbs.db, ehthumbs.db, desktop.ini, .DS_Store, .directory, .localized
    // and AppleDouble files (._*).
    static JunkNames BuiltIn();
    bool Matches(std::string_view name) const;

private:
    IgnoredNames whole_;
    std::vector<std::u32string> prefixes_; // folded
    // The folded first characters of all patterns that are ASCII: a name
    // beginning with any other ASCII character is no junk, told at once.
    std::array<bool, 128> asciiStarts_{};
};

// The ignore-name test: name equals one of names as a whole, without regard
// to case; nothing is trimmed. Empty names match nothing.
bool IsIgnoredFolderName(std::string_view name, const IgnoredNames& names);

// Case-insensitive equality and order of names. ASCII letters fold directly;
// other UTF-8 text folds code point by code point with the C.UTF-8 locale's
// lower-case mapping (on Windows, the system's invariant one). Bytes that
// aren't valid UTF-8 compare as themselves.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
int CompareIgnoringCase(std::string_view a, std::string_view b);

// The order of subfolders in the result: case-insensitive, ties broken by the
// exact bytes, so the order is total and the same on every run.
bool FolderNameLess(std::string_view a, std::string_view b);

} // namespace hm
