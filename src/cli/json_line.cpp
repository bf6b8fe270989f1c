#include "cli/json_line.h"

#include "base/utf8_bytes.h"

namespace hm::cli {

JsonLine::JsonLine(std::string_view event) : text_("{\"event\":\"")
{
    text_.append(event); // one of the program's own words
    text_.push_back('"');
}

JsonLine& JsonLine::Text(std::string_view name, std::string_view value)
{
    bool utf8 = true;
    for (std::size_t i = 0; i < value.size() && utf8;) {
        const std::size_t length = Utf8SequenceLength(value, i);
        utf8 = length != 0;
        i += length;
    }
    text_ += ",\"";
    text_ += name;
    if (!utf8) {
        static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        text_ += "_base64\":\"";
        for (std::size_t i = 0; i < value.size(); i += 3) {
            const std::size_t left = value.size() - i;
            std::uint32_t bits = static_cast<unsigned char>(value[i]) << 16;
            if (left > 1)
                bits |= static_cast<unsigned char>(value[i + 1]) << 8;
            if (left > 2)
                bits |= static_cast<unsigned char>(value[i + 2]);
            text_ += kDigits[(bits >> 18) & 63];
            text_ += kDigits[(bits >> 12) & 63];
            text_ += left > 1 ? kDigits[(bits >> 6) & 63] : '=';
            text_ += left > 2 ? kDigits[bits & 63] : '=';
        }
        text_ += '"';
        return *this;
    }
    text_ += "\":\"";
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text_ += '\\';
            text_ += c;
        } else if (byte < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            text_ += "\\u00";
            text_ += kHex[byte >> 4];
            text_ += kHex[byte & 15];
        } else {
            text_ += c;
        }
    }
    text_ += '"';
    return *this;
}

JsonLine& JsonLine::Flag(std::string_view name, bool value)
{
    text_ += ",\"";
    text_ += name;
    text_ += value ? "\":true" : "\":false";
    return *this;
}

JsonLine& JsonLine::Count(std::string_view name, std::uint64_t value)
{
    text_ += ",\"";
    text_ += name;
    text_ += "\":";
    text_ += std::to_string(value);
    return *this;
}

} // namespace hm::cli
