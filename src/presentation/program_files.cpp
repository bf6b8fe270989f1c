/*
 * Answers small file questions through QFileInfo: the executable's folder, whether a file has a
 * readable modification time, and whether a path is a regular file whose name has no leading dot.
 * An empty path gives false for both checks.
 */
#include "presentation/program_files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

namespace hm {

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.lastModified().isValid();
}

bool IsVisibleRegularFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile() && !info.fileName().startsWith(QLatin1Char('.'));
}

} // namespace hm
