#include "platform/qtcore/qt_settings_store.h"

#include "platform/filesystem.h"
#include "platform/regular_file.h"
#include "platform/qt/utf8_text.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hm {
namespace {

QString ToQString(std::string_view text)
{
    return ExactFromUtf8(text);
}

std::int64_t Nanoseconds(const timespec& t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::int64_t SteadyNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

QtSettingsStore::QtSettingsStore() = default;

QtSettingsStore::QtSettingsStore(const QString& iniFile) : explicitFile_(iniFile) {}

QtSettingsStore::~QtSettingsStore() = default;

QtSettingsStore::Stamp QtSettingsStore::StampOf(const QString& file)
{
    Stamp stamp;
    struct stat info {};
    const QByteArray path = QFile::encodeName(file);
    if (::stat(path.constData(), &info) != 0) {
        // Missing is no problem: the defaults stand in, and the first write
        // makes it. Anything else (a folder on the way that can't be looked
        // into) is.
        if (errno != ENOENT) {
            stamp.exists = true;
            stamp.error = errno;
        }
        return stamp;
    }
    stamp.exists = true;
    stamp.regular = S_ISREG(info.st_mode);
    if (stamp.regular) {
        // Opening says whether it can be read; O_NONBLOCK in case a FIFO was
        // put in its place since.
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            stamp.error = errno;
        else
            ::close(fd);
    }
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = static_cast<std::uint64_t>(info.st_size);
    stamp.modified = Nanoseconds(info.st_mtim);
    stamp.changed = Nanoseconds(info.st_ctim);
    return stamp;
}

QString QtSettingsStore::FileFor(std::string_view app) const
{
    if (!explicitFile_.isEmpty())
        return explicitFile_;
    // Where QSettings(IniFormat, UserScope, app) keeps it; named here so
    // that the file can be looked at before QSettings opens it.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           ToQString(app) + QStringLiteral(".ini");
}

QSettings* QtSettingsStore::For(std::string_view app) const
{
    const QString file = FileFor(app);
    const Stamp now = StampOf(file);
    const bool sameApp = opened_ && settingsApp_ == app;
    if (sameApp && now == stamp_)
        return settings_.get();
    if (sameApp)
        changes_.fetch_add(1, std::memory_order_acq_rel); // changed from outside
    else if (settings_)
        retired_.push_back(std::move(settings_));
    opened_ = true;
    settingsApp_ = std::string(app);
    stamp_ = now;
    const std::string path = QFile::encodeName(file).toStdString();
    problem_.clear();
    if (now.error != 0)
        problem_ = "'" + path + "' can't be read: " + NativeFileSystem().DescribeError(now.error);
    else if (now.exists && !now.regular)
        problem_ = NotRegularFileText(path); // QSettings would wait for a writer, or read without end
    else if (now.size > kMaxFileBytes)
        problem_ = TooLargeFileText(path, kMaxFileBytes);
    if (!problem_.empty()) {
        // Kept, not deleted: this may be another thread than the one that
        // made it, and Qt may still have an event posted to it.
        if (settings_)
            retired_.push_back(std::move(settings_));
        return nullptr;
    }
    if (settings_) {
        settings_->sync(); // reads the file again
        return settings_.get();
    }
    settings_ = std::make_unique<QSettings>(file, QSettings::IniFormat);
    return settings_.get();
}

std::string QtSettingsStore::GetSetting(std::string_view app, std::string_view section, std::string_view key,
                                        std::string_view defaultValue) const
{
    std::lock_guard lock(mutex_);
    QSettings* settings = For(app);
    if (!settings)
        return std::string(defaultValue);
    const QString address = ToQString(section) + QLatin1Char('/') + ToQString(key);
    const QVariant value = settings->value(address);
    if (!value.isValid())
        return std::string(defaultValue);
    // Values are text. An unquoted value with commas that someone wrote into
    // the file by hand reads back as a list: take it as the text it was.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", ")).toStdString();
    return value.toString().toStdString();
}

void QtSettingsStore::SaveSetting(std::string_view app, std::string_view section, std::string_view key,
                                  std::string_view value)
{
    {
        std::lock_guard lock(mutex_);
        QSettings* settings = For(app);
        if (!settings)
            return; // nothing is written over what isn't a settings file
        settings->setValue(ToQString(section) + QLatin1Char('/') + ToQString(key), ToQString(value));
        settings->sync(); // a failed write is not reported
        // Our own write is no outside change.
        stamp_ = StampOf(FileFor(app));
    }
    changes_.fetch_add(1, std::memory_order_acq_rel);
}

void QtSettingsStore::CheckOutside() const
{
    const std::int64_t now = SteadyNow();
    std::int64_t last = lastCheck_.load(std::memory_order_relaxed);
    if (now - last < kOutsideCheckInterval.count())
        return;
    if (!lastCheck_.compare_exchange_strong(last, now, std::memory_order_relaxed))
        return; // another thread is looking
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock() || !opened_)
        return; // a reader or writer is busy with it anyway
    For(settingsApp_);
}

std::uint64_t QtSettingsStore::ChangeCount() const
{
    CheckOutside();
    return changes_.load(std::memory_order_acquire);
}

std::string QtSettingsStore::Problem() const
{
    std::lock_guard lock(mutex_);
    For(settingsApp_.empty() ? kAppName : std::string_view(settingsApp_));
    return problem_;
}

QString QtSettingsStore::FileName() const
{
    std::lock_guard lock(mutex_);
    return FileFor(settingsApp_.empty() ? kAppName : std::string_view(settingsApp_));
}

} // namespace hm
