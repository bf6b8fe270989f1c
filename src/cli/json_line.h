#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hm::cli {

// One line of --json output: an object whose text fields are given as they
// are, or, when not valid UTF-8, as "NAME_base64" with the bytes unchanged.
class JsonLine {
public:
    explicit JsonLine(std::string_view event);
    JsonLine& Text(std::string_view name, std::string_view value);
    JsonLine& Count(std::string_view name, std::uint64_t value);
    JsonLine& Flag(std::string_view name, bool value);
    // The object, without a line end.
    std::string Object() const { return text_ + '}'; }

private:
    std::string text_;
};

} // namespace hm::cli
