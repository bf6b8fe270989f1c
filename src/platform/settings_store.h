#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hm {

inline constexpr std::string_view kAppName = "Quillfern";
inline constexpr std::string_view kSection = "Hollowmere";

// The per-user settings store: text values addressed by application, section
// and key. Readers pass a default that stands in for a missing key; writers
// never hear of a failure.
//
// Implementations are safe to call from several threads: a scan reads options
// on its own thread while the settings dialog writes them.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual std::string GetSetting(std::string_view app, std::string_view section,
                                   std::string_view key, std::string_view defaultValue) const = 0;
    virtual void SaveSetting(std::string_view app, std::string_view section,
                             std::string_view key, std::string_view value) = 0;

    // Rises with every SaveSetting on this store, and where the store can
    // tell, when it was changed from outside, so a reader that keeps
    // values around can tell cheaply whether it must read them again.
    virtual std::uint64_t ChangeCount() const = 0;

    // Why the store can't be used and reads as empty; empty when it can.
    virtual std::string Problem() const { return {}; }
};

// The program only ever uses one application and one section.
inline std::string GetSetting(const SettingsStore& store, std::string_view key,
                              std::string_view defaultValue)
{
    return store.GetSetting(kAppName, kSection, key, defaultValue);
}

inline void SaveSetting(SettingsStore& store, std::string_view key, std::string_view value)
{
    store.SaveSetting(kAppName, kSection, key, value);
}

// Reads a stored number. Blanks around it are allowed and a decimal number is
// rounded to the nearest integer (halves to even); anything else is not a
// number and yields nothing.
std::optional<double> ParseStoredNumber(std::string_view text);
std::optional<std::int64_t> ParseStoredInteger(std::string_view text);

// The integer stored under key, or defaultValue when the key is absent or its
// text is not a number. Never fails and never reports.
std::int64_t ReadIntegerSetting(const SettingsStore& store, std::string_view key, int defaultValue);
double ReadNumberSetting(const SettingsStore& store, std::string_view key, double defaultValue);

} // namespace hm
