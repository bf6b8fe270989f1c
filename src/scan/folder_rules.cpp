#include "scan/folder_rules.h"

#include <array>
#include <cstring>
#ifdef _WIN32
#include <windows.h>
#include <vector>
#else
#include <locale.h>
#include <wctype.h>
#endif

namespace hm {
namespace {

// Stand-ins for bytes that aren't valid UTF-8: above every real code point,
// so they never equal a real character.
constexpr char32_t kRawByteBase = 0x110000;

#ifdef _WIN32
// The system's own lower case of every character of the basic plane, asked
// once: the same mapping Explorer uses, without a call per character.
char32_t LowerOnWindows(char32_t cp)
{
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> lower(0x10000);
        for (char32_t c = 0; c < 0x10000; ++c)
            lower[c] = static_cast<char16_t>(c);
        const auto map = [&](char32_t first, char32_t last) {
            std::vector<wchar_t> in(last - first + 1);
            for (char32_t c = first; c <= last; ++c)
                in[c - first] = static_cast<wchar_t>(c);
            std::vector<wchar_t> out(in.size());
            const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, in.data(), static_cast<int>(in.size()),
                                        out.data(), static_cast<int>(out.size()), nullptr, nullptr, 0);
            if (n == static_cast<int>(in.size())) {
                for (char32_t c = first; c <= last; ++c)
                    lower[c] = static_cast<char16_t>(out[c - first]);
            }
        };
        map(0x80, 0xD7FF); // surrogates stand for themselves
        map(0xE000, 0xFFFF);
        return lower;
    }();
    return cp < 0x10000 ? table[cp] : cp;
}
#else
locale_t Utf8Locale()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}
#endif

char32_t FoldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char32_t>(c + ('a' - 'A')) : c;
}

// Decodes the code point at text[i] and advances i. Malformed sequences give
// one raw byte each.
char32_t Decode(std::string_view text, std::size_t& i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    std::size_t length;
    char32_t cp;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
    } else {
        ++i;
        return kRawByteBase + lead;
    }
    if (i + length > text.size()) {
        ++i;
        return kRawByteBase + lead;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return kRawByteBase + lead;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    static constexpr std::array<char32_t, 5> kMinimum{0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kRawByteBase + lead;
    }
    i += length;
    return cp;
}

char32_t Fold(char32_t cp)
{
    if (cp < 0x80)
        return FoldAscii(static_cast<unsigned char>(cp));
    if (cp >= kRawByteBase)
        return cp;
#ifdef _WIN32
    return LowerOnWindows(cp);
#else
    const locale_t locale = Utf8Locale();
    if (locale == static_cast<locale_t>(0))
        return cp;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), locale));
#endif
}

// Next folded code point of text, with an ASCII fast path.
char32_t NextFolded(std::string_view text, std::size_t& i)
{
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
        ++i;
        return FoldAscii(c);
    }
    return Fold(Decode(text, i));
}

std::u32string FoldAll(std::string_view text)
{
    std::u32string folded;
    folded.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        folded.push_back(NextFolded(text, i));
    return folded;
}

bool ContainsIgnoringCase(std::string_view haystack, std::string_view needle)
{
    if (needle.empty())
        return false;
    return FoldAll(haystack).find(FoldAll(needle)) != std::u32string::npos;
}

bool IsPosixSystemFolder(std::string_view path)
{
    static constexpr std::array<std::string_view, 14> kTrees{
        "/bin", "/boot", "/dev", "/etc", "/lib", "/lib32", "/lib64",
        "/libx32", "/proc", "/run", "/sbin", "/sys", "/usr", "/var"};
    for (std::string_view tree : kTrees) {
        if (path.substr(0, tree.size()) != tree)
            continue;
        if (path.size() == tree.size() || path[tree.size()] == '/')
            return true;
    }
    return false;
}

} // namespace

bool IsSystemFolder(std::string_view path, PathStyle style, std::string_view windowsFolder,
                    std::string_view systemFolder)
{
    if (style == PathStyle::Posix)
        return IsPosixSystemFolder(path);
    return ContainsIgnoringCase(path, windowsFolder) || ContainsIgnoringCase(path, systemFolder);
}

IgnoredNames::IgnoredNames(const std::vector<std::string>& names)
{
    folded_.reserve(names.size());
    for (const std::string& name : names) {
        if (!name.empty())
            folded_.insert(FoldAll(name));
    }
}

bool IgnoredNames::Contains(std::string_view name) const
{
    if (folded_.empty() || name.empty())
        return false;
    // Reused per thread: the lookup runs once per folder judged.
    thread_local std::u32string folded;
    folded.clear();
    for (std::size_t i = 0; i < name.size();)
        folded.push_back(NextFolded(name, i));
    return folded_.contains(folded);
}

JunkNames::JunkNames(const std::vector<std::string>& patterns)
{
    std::vector<std::string> whole;
    for (const std::string& pattern : patterns) {
        if (pattern.empty() || pattern == "*")
            continue;
        if (pattern.back() == '*')
            prefixes_.push_back(FoldAll(std::string_view(pattern).substr(0, pattern.size() - 1)));
        else
            whole.push_back(pattern);
        if (const char32_t first = FoldAll(pattern).front(); first < 0x80)
            asciiStarts_[first] = true;
    }
    whole_ = IgnoredNames(whole);
}

JunkNames JunkNames::BuiltIn()
{
    return JunkNames({"Thumbs.db", "ehthumbs.db", "desktop.ini", ".DS_Store", ".directory", ".localized", "._*"});
}

bool JunkNames::Matches(std::string_view name) const
{
    if (name.empty())
        return false;
    if (const auto first = static_cast<unsigned char>(name[0]); first < 0x80 && !asciiStarts_[FoldAscii(first)])
        return false;
    if (whole_.Contains(name))
        return true;
    for (const std::u32string& prefix : prefixes_) {
        std::size_t i = 0;
        std::size_t k = 0;
        while (k < prefix.size() && i < name.size() && NextFolded(name, i) == prefix[k])
            ++k;
        if (k == prefix.size())
            return true;
    }
    return false;
}

bool IsIgnoredFolderName(std::string_view name, const IgnoredNames& names)
{
    return names.Contains(name);
}

int CompareIgnoringCase(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = NextFolded(a, i);
        const char32_t y = NextFolded(b, j);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return CompareIgnoringCase(a, b) == 0;
}

bool FolderNameLess(std::string_view a, std::string_view b)
{
    const int folded = CompareIgnoringCase(a, b);
    if (folded != 0)
        return folded < 0;
    return a < b; // char_traits<char> compares as unsigned bytes
}

} // namespace hm
