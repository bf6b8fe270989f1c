/*
 * Keeps one QSettings open at a time. For builds it for the app last asked for and replaces it
 * when another app is asked. Every read, write and FileName goes through For with mutex_ held.
 * Without an explicit file the store is the user-scope INI file named after the app; with one, it
 * is that file whatever the app. SaveSetting syncs at once and raises the change count after the
 * lock is released.
 */
#include "platform/qt_settings_store.h"

#include "platform/utf8_text.h"

#include <QSettings>

namespace hm {
namespace {

QString ToQString(std::string_view text)
{
    return ExactFromUtf8(text);
}

} // namespace

QtSettingsStore::QtSettingsStore() = default;

QtSettingsStore::QtSettingsStore(const QString& iniFile) : explicitFile_(iniFile) {}

QtSettingsStore::~QtSettingsStore() = default;

QSettings& QtSettingsStore::For(std::string_view app) const
{
    // Asking for another app drops the open QSettings and opens a new one.
    if (!settings_ || settingsApp_ != app) {
        if (explicitFile_.isEmpty())
            settings_ = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, ToQString(app));
        else
            settings_ = std::make_unique<QSettings>(explicitFile_, QSettings::IniFormat);
        settingsApp_ = std::string(app);
    }
    return *settings_;
}

std::string QtSettingsStore::GetSetting(std::string_view app, std::string_view section, std::string_view key,
                                        std::string_view defaultValue) const
{
    std::lock_guard lock(mutex_);
    QSettings& settings = For(app);
    // Section and key form one group path: section Window and key Width read Window/Width.
    const QString address = ToQString(section) + QLatin1Char('/') + ToQString(key);
    const QVariant value = settings.value(address);
    if (!value.isValid())
        return std::string(defaultValue);
    // Values are text. An unquoted value with commas that someone wrote into
    // the file by hand reads back as a list: take it as the text it was.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", ")).toStdString();
    // toStdString gives the value as UTF-8.
    return value.toString().toStdString();
}

void QtSettingsStore::SaveSetting(std::string_view app, std::string_view section, std::string_view key,
                                  std::string_view value)
{
    {
        std::lock_guard lock(mutex_);
        QSettings& settings = For(app);
        settings.setValue(ToQString(section) + QLatin1Char('/') + ToQString(key), ToQString(value));
        settings.sync(); // a failed write is not reported
    }
    // Raised after the lock is let go, so a reader that sees the new count finds the write already
    // synced.
    changes_.fetch_add(1, std::memory_order_acq_rel);
}

QString QtSettingsStore::FileName() const
{
    std::lock_guard lock(mutex_);
    // Opens the settings for kAppName, which replaces one opened for another app.
    return For(kAppName).fileName();
}

} // namespace hm
