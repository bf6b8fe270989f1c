#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hm {

// Base64 of RFC 4648 (the standard alphabet, "=" padding), for bytes that
// must travel as text, such as a name that isn't UTF-8 in a JSON line.
void AppendBase64(std::string& out, std::string_view bytes);
// The bytes, or nothing when text is not base64 of that form.
std::optional<std::string> Base64Decoded(std::string_view text);

} // namespace hm
