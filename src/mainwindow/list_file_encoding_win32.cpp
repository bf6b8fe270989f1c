#include "mainwindow/list_file_parse.h"

#include "base/wtf8.h"

#include <windows.h>

#include <climits>

namespace hm {

namespace {

// "CP1252" or "1252" gives 1252, "UTF-8" the UTF-8 code page; anything else
// the ANSI code page (CP_ACP).
unsigned CodePageOf(std::string_view codeset)
{
    std::string upper;
    for (char c : codeset) {
        if (c != '-' && c != '_')
            upper.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    if (upper == "UTF8")
        return CP_UTF8;
    std::string_view digits = upper;
    if (digits.rfind("CP", 0) == 0)
        digits.remove_prefix(2);
    if (digits.empty() || digits.size() > 5)
        return CP_ACP;
    unsigned number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return CP_ACP;
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    return number;
}

} // namespace

ListFileEncoding::ListFileEncoding(std::string_view codeset) : takesAll_(false), codePage_(CodePageOf(codeset)) {}

ListFileEncoding::~ListFileEncoding() = default;

std::string ListFileEncoding::LocaleCodeset()
{
    return "CP" + std::to_string(GetACP());
}

bool ListFileEncoding::Accepts(std::string_view line)
{
    std::string path(line);
    return ToPath(path);
}

// A UTF-16 list's lines are the names themselves, already in the core's spelling.
bool ListFileEncoding::FromUtf8(std::string&)
{
    return true;
}

bool ListFileEncoding::ToPath(std::string& line)
{
    if (line.empty())
        return true;
    if (line.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    const int length = static_cast<int>(line.size());
    // Strict: a byte sequence the code page doesn't define names no folder,
    // rather than a folder of some replacement character's name. A few code
    // pages (the ISO-2022 ones) take no flags at all.
    DWORD flags = MB_ERR_INVALID_CHARS;
    int units = MultiByteToWideChar(codePage_, flags, line.data(), length, nullptr, 0);
    if (units == 0 && GetLastError() == ERROR_INVALID_FLAGS) {
        flags = 0;
        units = MultiByteToWideChar(codePage_, flags, line.data(), length, nullptr, 0);
    }
    if (units <= 0)
        return false;
    std::u16string wide(static_cast<std::size_t>(units), u'\0');
    if (MultiByteToWideChar(codePage_, flags, line.data(), length, reinterpret_cast<wchar_t*>(wide.data()),
                            units) != units)
        return false;
    line = Utf16ToWtf8(wide);
    return true;
}

} // namespace hm
