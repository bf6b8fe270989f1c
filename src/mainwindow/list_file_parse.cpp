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

// Runs the whole of line through converter, from a fresh shift state;
// false when some of it has no spelling in the target (EILSEQ) or is cut
// short (EINVAL). What comes out is appended to out, when given.
bool Convert(void* converterHandle, std::string_view line, std::string* out)
{
    const auto converter = static_cast<iconv_t>(converterHandle);
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    std::string input(line);
    char* in = input.data();
    std::size_t inLeft = input.size();
    char buffer[1024];
    while (true) {
        char* to = buffer;
        std::size_t outLeft = sizeof buffer;
        // Once the input is used up, the shift state is brought back.
        const bool flushing = inLeft == 0;
        const std::size_t done = flushing ? iconv(converter, nullptr, nullptr, &to, &outLeft)
                                          : iconv(converter, &in, &inLeft, &to, &outLeft);
        const bool failed = done == static_cast<std::size_t>(-1);
        if (failed && errno != E2BIG)
            return false;
        if (out)
            out->append(buffer, static_cast<std::size_t>(to - buffer));
        if (flushing && !failed)
            return true;
    }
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
    codeset_ = std::string(codeset);
    converter_ = converter;
}

ListFileEncoding::~ListFileEncoding()
{
    if (converter_)
        iconv_close(static_cast<iconv_t>(converter_));
    if (fromUtf8_)
        iconv_close(static_cast<iconv_t>(fromUtf8_));
}

std::string ListFileEncoding::LocaleCodeset()
{
    const char* codeset = nl_langinfo(CODESET);
    return codeset ? codeset : "";
}

bool ListFileEncoding::Accepts(std::string_view line)
{
    return takesAll_ || Convert(converter_, line, nullptr);
}

bool ListFileEncoding::FromUtf8(std::string& line)
{
    if (takesAll_)
        return true;
    if (!fromUtf8_) {
        const iconv_t converter = iconv_open(codeset_.c_str(), "UTF-8");
        if (converter == reinterpret_cast<iconv_t>(-1))
            return false;
        fromUtf8_ = converter;
    }
    std::string spelled;
    if (!Convert(fromUtf8_, line, &spelled))
        return false;
    line = std::move(spelled);
    return true;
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
