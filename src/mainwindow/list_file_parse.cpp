#include "mainwindow/list_file_parse.h"

#ifndef _WIN32 // Windows reads lists on its ANSI code page (list_file_encoding_win32.cpp)
#include <cerrno>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#endif

namespace hm {

bool ListFileReader::Next(std::string& path)
{
    while (at_ < text_.size()) {
        const std::size_t end = text_.find_first_of("\r\n", at_);
        const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
        std::string_view piece = text_.substr(at_, stop - at_);
        at_ = stop;
        if (at_ < text_.size()) {
            // CR LF is one line end; a lone CR or a lone LF is one as well.
            if (text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n')
                at_ += 2;
            else
                at_ += 1;
        }
        if (!piece.empty()) {
            path.assign(piece);
            return true;
        }
    }
    return false;
}

#ifndef _WIN32
namespace {

bool SameCodeset(std::string_view a, std::string_view b)
{
    const auto strip = [](std::string_view text) {
        std::string kept;
        for (char c : text) {
            if (c == '-' || c == '_')
                continue;
            kept.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
        }
        return kept;
    };
    return strip(a) == strip(b);
}

} // namespace

ListFileEncoding::ListFileEncoding(std::string_view codeset)
{
    // ANSI_X3.4-1968 is the C locale's: a program started without a locale,
    // not a user's choice of ASCII, so its lines are taken as they are.
    if (codeset.empty() || SameCodeset(codeset, "UTF-8") || SameCodeset(codeset, "ANSI_X3.4-1968") ||
        SameCodeset(codeset, "ASCII"))
        return;
    const iconv_t converter = iconv_open("UTF-8", std::string(codeset).c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        return; // an encoding the system can't convert: nothing to check with
    takesAll_ = false;
    converter_ = converter;
}

ListFileEncoding::~ListFileEncoding()
{
    if (converter_)
        iconv_close(static_cast<iconv_t>(converter_));
}

std::string ListFileEncoding::LocaleCodeset()
{
    const char* codeset = nl_langinfo(CODESET);
    return codeset ? codeset : "";
}

bool ListFileEncoding::Accepts(std::string_view line)
{
    if (takesAll_)
        return true;
    const auto converter = static_cast<iconv_t>(converter_);
    iconv(converter, nullptr, nullptr, nullptr, nullptr); // a fresh shift state per line
    std::string input(line);
    char* in = input.data();
    std::size_t inLeft = input.size();
    char buffer[1024];
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) && errno != E2BIG)
            return false; // EILSEQ: not of this encoding; EINVAL: cut short
    }
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    return iconv(converter, nullptr, nullptr, &out, &outLeft) != static_cast<std::size_t>(-1);
}

bool ListFileEncoding::ToPath(std::string& line)
{
    return Accepts(line);
}
#endif

std::string FolderEntry(std::string path, char separator)
{
    if (path.empty() || path.back() != separator)
        path.push_back(separator);
    return path;
}

} // namespace hm
