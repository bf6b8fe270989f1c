/*
 * Builds one JSON object as text, field by field, starting with the event name. Each call appends
 * a comma and a quoted name, so fields keep their call order, and Object adds the closing brace.
 * Text writes a valid UTF-8 value with escapes, and any other value as base64 under NAME_base64.
 */
#include "cli/json_line.h"

#include "base/base64.h"
#include "base/utf8_bytes.h"

namespace hm::cli {

JsonLine::JsonLine(std::string_view event) : text_("{\"event\":\"")
{
    text_.append(event); // one of the program's own words
    text_.push_back('"');
}

JsonLine& JsonLine::Text(std::string_view name, std::string_view value)
{
    text_ += ",\"";
    text_ += name;
    if (!IsUtf8(value)) {
        text_ += "_base64\":\"";
        AppendBase64(text_, value);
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
