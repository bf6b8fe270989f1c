#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hm {

// Exact conversion between the core's 8-bit text and Windows' UTF-16 names.
//
// Windows names are sequences of 16-bit units that need not be valid UTF-16:
// a lone surrogate is a legal name character. WTF-8 spells such a unit as
// the three bytes UTF-8 would give it, so every name survives the round trip
// unchanged. Pairs are always joined into one four-byte sequence, so the
// 8-bit form of a name is unique.

// Any UTF-16 unit sequence; never fails.
std::string Utf16ToWtf8(std::u16string_view units);
// The same, appended to out: a listing reuses one buffer for every name.
void AppendWtf8(std::string& out, std::u16string_view units);

// Valid WTF-8 only: overlong forms, stray continuation bytes, values past
// U+10FFFF and a surrogate pair spelled as two three-byte sequences (which
// would give two spellings of one name) are refused, never guessed at.
std::optional<std::u16string> Wtf8ToUtf16(std::string_view text);

} // namespace hm
