#include "mainwindow/sample_folders.h"

#include "platform/filesystem.h"
#include "scan/folder_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#if defined(Q_OS_WIN) && QT_VERSION < QT_VERSION_CHECK(6, 6, 0)
extern Q_CORE_EXPORT int qt_ntfs_permission_lookup;
#endif

namespace hm {

namespace {

// The user may write folder (on Windows by its access rights, not only its
// read-only mark).
bool CanWrite(const QString& folder)
{
#ifdef Q_OS_WIN
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    QNtfsPermissionCheckGuard checkRights;
    return QFileInfo(folder).isWritable();
#else
    ++qt_ntfs_permission_lookup;
    const bool writable = QFileInfo(folder).isWritable();
    --qt_ntfs_permission_lookup;
    return writable;
#endif
#else
    return QFileInfo(folder).isWritable();
#endif
}

} // namespace

QString UserSamplesFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return {};
#ifdef Q_OS_WIN
    return data + QStringLiteral("/Quillfern/Hollowmere/Samples");
#else
    return data + QStringLiteral("/hollowmere/Samples");
#endif
}

QString PrepareSampleFolders(const QString& programFolder)
{
    QString samples = programFolder + QStringLiteral("/Samples");
    FileSystem& fs = NativeFileSystem();
    const QString real = QDir::toNativeSeparators(QFileInfo(samples).canonicalFilePath());
    // One level beside the program: "Samples" is shipped with it.
    const bool besideTheProgram =
        QFileInfo(samples).isDir() && CanWrite(samples) &&
        !IsSystemFolder(QFile::encodeName(real).toStdString(), fs.Style(), fs.WindowsFolder(), fs.SystemFolder());
    if (const QString own = UserSamplesFolder(); !besideTheProgram && !own.isEmpty()) {
        samples = own;
        QDir().mkpath(samples);
    }
    for (const char* name : {"This one is empty 1", "This one is empty 2"}) {
        const QString path = samples + QStringLiteral("/") + QString::fromLatin1(name);
        // A failure (a file in the way, a folder that can't be written) is
        // skipped; start-up goes on without that sample.
        if (!QFileInfo(path).isDir())
            QDir().mkdir(path);
    }
    return samples;
}

} // namespace hm
