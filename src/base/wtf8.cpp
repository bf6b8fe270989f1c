/*
 * Converts between UTF-16 unit sequences and WTF-8 strings in both directions. AppendWtf8 joins
 * each well-formed surrogate pair and writes every other unit, lone surrogates included, through
 * AppendUtf8. Wtf8ToUtf16 decodes one sequence at a time and refuses overlong forms, values past
 * U+10FFFF and a pair split in two, so a name has only one 8-bit spelling.
 */
#include "base/wtf8.h"

#include "base/utf8_bytes.h"

namespace hm {
namespace {

bool IsLead(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsTrail(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace

std::string Utf16ToWtf8(std::u16string_view units)
{
    std::string out;
    AppendWtf8(out, units);
    return out;
}

void AppendWtf8(std::string& out, std::u16string_view units)
{
    // Each unit yields at least one byte, so this reserves a lower bound; the string may still
    // grow.
    out.reserve(out.size() + units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = units[i];
        if (IsLead(unit) && i + 1 < units.size() && IsTrail(units[i + 1])) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as four
            // bytes.
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            AppendUtf8(out, unit); // a lone surrogate too
        }
    }
}

std::optional<std::u16string> Wtf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    // Only adjacent code points matter: an ASCII byte or any non-lead code point clears the flag.
    bool lastWasLead = false; // the previous code point was a lone lead surrogate
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            lastWasLead = false;
            ++i;
            continue;
        }
        std::size_t length;
        char32_t cp;
        char32_t minimum;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, cp = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, cp = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, cp = lead & 0x07, minimum = 0x10000;
        } else {
            return std::nullopt;
        }
        if (text.size() - i < length)
            return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            cp = (cp << 6) | (next & 0x3F);
        }
        // The minimum refuses overlong forms, such as U+0041 spelled in three bytes; lead 0xF4 can
        // still reach past U+10FFFF, hence the upper bound.
        if (cp < minimum || cp > 0x10FFFF)
            return std::nullopt;
        i += length;
        if (IsTrail(cp) && lastWasLead)
            return std::nullopt; // a pair split in two: the four-byte form is the only spelling
        lastWasLead = IsLead(cp);
        if (cp < 0x10000) {
            out += static_cast<char16_t>(cp);
        } else {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
    }
    return out;
}

} // namespace hm
