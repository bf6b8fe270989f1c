#pragma once

#include "platform/settings_store.h"

#include <atomic>
#include <string>

namespace hm {

// The user's settings store on Windows, where the original program's
// GetSetting and SaveSetting kept it, so that existing settings carry over:
// HKEY_CURRENT_USER\Software\VB and VBA Program Settings\<app>\<section>,
// one REG_SZ value per key. A value of another type, or one that can't be
// read, reads as the default.
class RegistrySettingsStore final : public SettingsStore {
public:
    static constexpr std::string_view kBaseKey = "Software\\VB and VBA Program Settings";

    // baseKey below HKEY_CURRENT_USER; tests pass a key of their own.
    explicit RegistrySettingsStore(std::string baseKey = std::string(kBaseKey));

    std::string GetSetting(std::string_view app, std::string_view section, std::string_view key,
                           std::string_view defaultValue) const override;
    void SaveSetting(std::string_view app, std::string_view section, std::string_view key,
                     std::string_view value) override;
    std::uint64_t ChangeCount() const override { return changes_.load(std::memory_order_acquire); }

private:
    std::string baseKey_;
    std::atomic<std::uint64_t> changes_{0};
};

} // namespace hm
