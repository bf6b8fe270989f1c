/*
 * Builds the refusals and messages the readers share. DecodeListText converts a list file that
 * starts with a UTF-16 byte-order mark into WTF-8, then refuses any content holding a NUL.
 */
#include "platform/regular_file.h"

#include "base/wtf8.h"

namespace hm {

RegularFileRead RefusedRead(RegularFileRead::Outcome outcome, std::string error)
{
    RegularFileRead read;
    read.outcome = outcome;
    read.error = std::move(error);
    return read;
}

std::string NotRegularFileText(const std::string& path)
{
    return "'" + path + "' is not a regular file";
}

std::string TooLargeFileText(const std::string& path, std::uint64_t maxBytes)
{
    // Shifting by 20 gives whole MiB, rounded down: 4194304 gives 4.
    return "'" + path + "' is larger than " + std::to_string(maxBytes >> 20) + " MiB; it is not read";
}

ListText DecodeListText(std::string& content, const std::string& path, std::string& error)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(content[i]); };
    const bool little = content.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE;
    const bool big = content.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF;
    if (little || big) {
        // An odd size is refused before the loop, so byte(i + 1) stays in range.
        if (content.size() % 2 != 0) {
            error = "'" + path + "' is UTF-16 text cut short in the middle of a character; it is not read";
            return ListText::NotText;
        }
        std::u16string units;
        // The two mark bytes give no unit: 10 bytes hold the mark and 4 units.
        units.reserve(content.size() / 2 - 1);
        for (std::size_t i = 2; i < content.size(); i += 2) {
            const unsigned first = byte(i), second = byte(i + 1);
            // Little-endian bytes 41 00 give 0x0041; big-endian takes the first byte as the high
            // one.
            units.push_back(static_cast<char16_t>(little ? first | second << 8 : first << 8 | second));
        }
        content = Utf16ToWtf8(units);
    }
    // Also runs on converted UTF-16, so a U+0000 unit is refused as well.
    if (content.find('\0') != std::string::npos) {
        error = "'" + path + "' holds NUL characters, which no name can hold, so it is no list of names" +
                " (UTF-16 is read with its byte-order mark only); it is not read";
        return ListText::NotText;
    }
    return little || big ? ListText::FromUtf16 : ListText::Bytes;
}

} // namespace hm
