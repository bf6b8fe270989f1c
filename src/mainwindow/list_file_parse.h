#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hm {

// Walks the text of a folder list file one path at a time. A path ends at CR
// LF, at a lone CR or at a lone LF; nothing is trimmed. Empty paths (blank
// lines, the text after a final line end) are skipped: taken as they stand
// they would name the root of the whole disk.
class ListFileReader {
public:
    explicit ListFileReader(std::string_view text) : text_(text) {}

    // Puts the next non-empty path into path; false at the end of the text.
    bool Next(std::string& path);

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// Which lines of a list file are folder names in the system's encoding.
// On POSIX the line's bytes are what names the folder and are never
// converted; this only says whether they are text of that encoding. On a
// UTF-8 locale (and the plain C locale) every line is taken as its bytes; on
// another encoding a line that doesn't convert strictly names no folder.
// On Windows a name is UTF-16: a line is text of the ANSI code page, turned
// into the core's spelling of the name (WTF-8), and a line that doesn't
// convert strictly names no folder.
class ListFileEncoding {
public:
    // codeset as nl_langinfo(CODESET) gives it, "UTF-8", "ISO-8859-15", ...;
    // on Windows a code page, "CP1252", "CP932", "UTF-8".
    explicit ListFileEncoding(std::string_view codeset);
    ~ListFileEncoding();
    ListFileEncoding(const ListFileEncoding&) = delete;
    ListFileEncoding& operator=(const ListFileEncoding&) = delete;

    // The current locale's (LC_CTYPE); on Windows the ANSI code page's.
    static std::string LocaleCodeset();

    bool Accepts(std::string_view line);
    // For a list that was UTF-16: line, now UTF-8, spelled in the locale's
    // encoding, as the folder's name is; false when that encoding has no
    // spelling for it. Where lines are taken as their bytes, it stays UTF-8.
    bool FromUtf8(std::string& line);
    // Turns line into the path it names; false when it names none.
    bool ToPath(std::string& line);

private:
    bool takesAll_ = true;
    std::string codeset_;
    void* converter_ = nullptr; // iconv_t, when lines must be checked
    void* fromUtf8_ = nullptr;  // iconv_t, opened for the first UTF-16 line
    unsigned codePage_ = 0;     // Windows
};

// The entry a folder-list path becomes: the path with one separator appended
// unless it already ends in one. Nothing else changes.
std::string FolderEntry(std::string path, char separator = '/');

} // namespace hm
