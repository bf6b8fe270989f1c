#include "settings/options.h"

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
    if (digits == 0 || i != text.size())
        return std::nullopt;

    std::string_view number = text;
    if (number.front() == '+')
        number.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> ParseStoredInteger(std::string_view text)
{
    auto number = ParseStoredNumber(text);
    if (!number)
        return std::nullopt;
    double rounded = std::nearbyint(*number); // default rounding mode: halves to even
    constexpr double limit = 9.0e18;
    if (rounded > limit || rounded < -limit)
        return std::nullopt;
    return static_cast<std::int64_t>(rounded);
}

std::int64_t ReadIntegerSetting(const SettingsStore& store, std::string_view key, int defaultValue)
{
    const std::string fallback = std::to_string(defaultValue);
    return ParseStoredInteger(GetSetting(store, key, fallback)).value_or(defaultValue);
}

double ReadNumberSetting(const SettingsStore& store, std::string_view key, double defaultValue)
{
    // The default is only ever a small integer.
    const std::string fallback = std::to_string(static_cast<long long>(defaultValue));
    return ParseStoredNumber(GetSetting(store, key, fallback)).value_or(defaultValue);
}

std::vector<std::string> SplitIgnoreList(std::string_view text)
{
    std::vector<std::string> names;
    while (true) {
        const std::size_t end = text.find("\r\n");
        std::string_view piece = text.substr(0, end);
        if (!piece.empty())
            names.emplace_back(piece);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 2);
    }
    return names;
}

ScanOptions ScanOptions::Defaults()
{
    ScanOptions options;
    options.zeroByteFilesCountAsEmpty = defaults::Check1 == 1;
    options.skipSystemFolders = defaults::Check2 != 0;
    options.ignoreHiddenFolders = defaults::Check3 == 1;
    options.ignoreNames = SplitIgnoreList(kDefaultIgnoreList);
    options.ignored = IgnoredNames(options.ignoreNames);
    return options;
}

ScanOptions ScanOptions::Read(const SettingsStore& store)
{
    ScanOptions options;
    options.zeroByteFilesCountAsEmpty = ReadIntegerSetting(store, keys::Check1, defaults::Check1) == 1;
    options.skipSystemFolders = ReadIntegerSetting(store, keys::Check2, defaults::Check2) != 0;
    options.ignoreHiddenFolders = ReadIntegerSetting(store, keys::Check3, defaults::Check3) == 1;
    options.ignoreNames = SplitIgnoreList(GetSetting(store, keys::Text1, kDefaultIgnoreList));
    options.ignored = IgnoredNames(options.ignoreNames);
    return options;
}

ScanOptionsSource::ScanOptionsSource(const SettingsStore& store)
    : store_(&store), seen_(store.ChangeCount()), options_(ScanOptions::Read(store))
{
}

ScanOptionsSource::ScanOptionsSource(ScanOptions fixed) : options_(std::move(fixed))
{
    // The names may have been set after the options were made.
    options_.ignored = IgnoredNames(options_.ignoreNames);
}

const ScanOptions& ScanOptionsSource::Current()
{
    if (store_) {
        const std::uint64_t now = store_->ChangeCount();
        if (now != seen_) {
            // Read the count first: a write racing with this read is seen next time.
            seen_ = now;
            options_ = ScanOptions::Read(*store_);
        }
    }
    return options_;
}

} // namespace hm
