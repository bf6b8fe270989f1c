#pragma once

#include "settings/settings_store.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class QSettings;

namespace hm {

// The user's settings store: Quillfern.ini in the user's configuration folder
// ($XDG_CONFIG_HOME or ~/.config), INI format, one group per section.
class QtSettingsStore final : public SettingsStore {
public:
    QtSettingsStore();
    // A store kept in the given file, for tests.
    explicit QtSettingsStore(const QString& iniFile);
    ~QtSettingsStore() override;

    std::string GetSetting(std::string_view app, std::string_view section, std::string_view key,
                           std::string_view defaultValue) const override;
    void SaveSetting(std::string_view app, std::string_view section, std::string_view key,
                     std::string_view value) override;
    std::uint64_t ChangeCount() const override { return changes_.load(std::memory_order_acquire); }

    QString FileName() const;

private:
    QSettings& For(std::string_view app) const;

    mutable std::mutex mutex_;
    QString explicitFile_;
    mutable std::unique_ptr<QSettings> settings_;
    mutable std::string settingsApp_;
    std::atomic<std::uint64_t> changes_{0};
};

} // namespace hm
