#pragma once

#include "platform/settings_store.h"

#include <atomic>
#include <map>
#include <mutex>
#include <optional>

namespace hm {

// A settings store held in memory, for the tests: what a test saves stays in
// the test, and the user's store is never touched.
class MemorySettingsStore final : public SettingsStore {
public:
    std::string GetSetting(std::string_view app, std::string_view section, std::string_view key,
                           std::string_view defaultValue) const override;
    void SaveSetting(std::string_view app, std::string_view section, std::string_view key,
                     std::string_view value) override;
    std::uint64_t ChangeCount() const override { return changes_.load(std::memory_order_acquire); }

    // What is stored under the program's section, or nothing when the key is absent.
    std::optional<std::string> Stored(std::string_view key) const;
    std::size_t WriteCount() const;

private:
    static std::string Address(std::string_view app, std::string_view section, std::string_view key);

    mutable std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> values_;
    std::size_t writes_ = 0;
    std::atomic<std::uint64_t> changes_{0};
};

} // namespace hm
