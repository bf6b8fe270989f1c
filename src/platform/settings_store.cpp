/*
 * Parses stored setting text as numbers, in plain decimal only. The integer and number readers
 * pass GetSetting their default as text, so a missing key and a malformed value both fall back to
 * it.
 */
#include "platform/settings_store.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace hm {
namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<double> ParseStoredNumber(std::string_view text)
{
    text = TrimBlanks(text);
    // Only plain decimal notation: optional sign, digits, optional fraction.
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    // "." has no digits and "1e3" stops at the e, so both fail; " 12.5 " passes after trimming,
    // and so do "5." and ".5".
    if (digits == 0 || i != text.size())
        return std::nullopt;

    std::string_view number = text;
    // The '+' is dropped here because only the '-' sign is taken by from_chars.
    if (number.front() == '+')
        number.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The scan above already proved the form; this rejects a value from_chars can't represent.
    if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> ParseStoredInteger(std::string_view text)
{
    auto number = ParseStoredNumber(text);
    if (!number)
        return std::nullopt;
    // 2.5 gives 2 and 3.5 gives 4.
    double rounded = std::nearbyint(*number); // default rounding mode: halves to even
    // Kept below the int64 maximum of about 9.22e18, so the cast below always fits.
    constexpr double limit = 9.0e18;
    if (rounded > limit || rounded < -limit)
        return std::nullopt;
    return static_cast<std::int64_t>(rounded);
}

std::int64_t ReadIntegerSetting(const SettingsStore& store, std::string_view key, int defaultValue)
{
    // Turned into text so that a missing key parses back to the default.
    const std::string fallback = std::to_string(defaultValue);
    // A stored value that doesn't parse also gives the default.
    return ParseStoredInteger(GetSetting(store, key, fallback)).value_or(defaultValue);
}

double ReadNumberSetting(const SettingsStore& store, std::string_view key, double defaultValue)
{
    // The default is only ever a small integer.
    const std::string fallback = std::to_string(static_cast<long long>(defaultValue));
    return ParseStoredNumber(GetSetting(store, key, fallback)).value_or(defaultValue);
}

} // namespace hm
