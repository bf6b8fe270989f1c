#pragma once

#include <string>
#include <string_view>

namespace hm {

// text between single quotes, as every message names a path: 'text'.
inline std::string Quoted(std::string_view text)
{
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '\'';
    quoted += text;
    quoted += '\'';
    return quoted;
}

} // namespace hm
