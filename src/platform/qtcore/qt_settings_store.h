#pragma once

#include "platform/settings_store.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

class QSettings;

namespace hm {

// The user's settings store: Quillfern.ini in the user's configuration folder
// ($XDG_CONFIG_HOME or ~/.config), INI format, one group per section.
//
// Another process (a second copy, a hand edit) may change the file at any
// time: every read looks whether the file changed and reads it again if so,
// and ChangeCount rises for such a change too, looked at no more often than
// every kOutsideCheckInterval, so a scan asking per folder costs nothing.
//
// A file that is there but can't be used is never handed to QSettings: one
// that isn't a regular file (a FIFO, a device, a folder), one that can't be
// read (so a write would replace what it holds), and one larger than
// kMaxFileBytes (QSettings would take several times its size in memory). The
// store then reads as empty, writes nothing, and Problem() says why.
class QtSettingsStore final : public SettingsStore {
public:
    static constexpr std::chrono::milliseconds kOutsideCheckInterval{200};
    // Far more than any settings the program writes, ignore lists of a
    // hundred thousand names included.
    static constexpr std::uint64_t kMaxFileBytes = std::uint64_t{4} << 20;

    QtSettingsStore();
    // A store kept in the given file, for tests.
    explicit QtSettingsStore(const QString& iniFile);
    ~QtSettingsStore() override;

    std::string GetSetting(std::string_view app, std::string_view section, std::string_view key,
                           std::string_view defaultValue) const override;
    void SaveSetting(std::string_view app, std::string_view section, std::string_view key,
                     std::string_view value) override;
    std::uint64_t ChangeCount() const override;
    std::string Problem() const override;

    QString FileName() const;

private:
    // What the file looked like when it was last read.
    struct Stamp {
        bool exists = false;
        bool regular = false;
        int error = 0; // why it can't be looked at or read, where it can't
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t modified = 0, changed = 0; // nanoseconds
        bool operator==(const Stamp&) const = default;
    };
    static Stamp StampOf(const QString& file);

    QString FileFor(std::string_view app) const;
    // The settings of app, read again when the file changed since; nullptr
    // when the file is not a regular file. Called with mutex_ held.
    QSettings* For(std::string_view app) const;
    void CheckOutside() const;

    mutable std::mutex mutex_;
    QString explicitFile_;
    mutable std::unique_ptr<QSettings> settings_;
    mutable std::vector<std::unique_ptr<QSettings>> retired_;
    mutable bool opened_ = false;
    mutable std::string settingsApp_;
    mutable Stamp stamp_;
    mutable std::string problem_;
    mutable std::atomic<std::int64_t> lastCheck_{0};
    mutable std::atomic<std::uint64_t> changes_{0};
};

} // namespace hm
