/*
 * Turns bytes into base64 text and back, using the standard alphabet and "=" padding. Encoding
 * appends to the caller's string so several pieces can share one buffer. Decoding returns nothing
 * on any misshapen input, never a partial result.
 */
#include "base/base64.h"

#include <cstdint>

namespace hm {

namespace {

// A character's index in this string is its six-bit value, so decoding reverses it with find.
constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

void AppendBase64(std::string& out, std::string_view bytes)
{
    // Each group of up to three bytes becomes four characters; only the last group can be short.
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        // Bytes past the end stay zero bits. For "M" (0x4D), bits is 0x4D0000, giving the digits
        // 19 and 16, then "==": "TQ==".
        std::uint32_t bits = static_cast<unsigned char>(bytes[i]) << 16;
        if (left > 1)
            bits |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (left > 2)
            bits |= static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[(bits >> 18) & 63];
        out += kDigits[(bits >> 12) & 63];
        out += left > 1 ? kDigits[(bits >> 6) & 63] : '=';
        out += left > 2 ? kDigits[bits & 63] : '=';
    }
}

std::optional<std::string> Base64Decoded(std::string_view text)
{
    // Empty text passes this test and yields an empty string.
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t bits = 0;
        int pad = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            std::size_t digit = 0;
            // "=" is accepted only in the third or fourth place of the last group. Once one is
            // seen, every later character must also be "=", so "TQ=A" fails.
            if (c == '=' && i + 4 == text.size() && j >= 2) {
                ++pad;
            } else if (pad > 0 || (digit = kDigits.find(c)) == std::string_view::npos) {
                return std::nullopt;
            }
            // A pad still shifts in six zero bits, so every group fills 24 bits before bytes are
            // taken out.
            bits = (bits << 6) | static_cast<std::uint32_t>(c == '=' ? 0 : digit);
        }
        out += static_cast<char>((bits >> 16) & 0xFF);
        // Two pads leave one byte, one pad leaves two. "TQ==" gives bits 0x4D0000 and so the
        // single byte 0x4D.
        if (pad < 2)
            out += static_cast<char>((bits >> 8) & 0xFF);
        if (pad < 1)
            out += static_cast<char>(bits & 0xFF);
    }
    return out;
}

} // namespace hm
