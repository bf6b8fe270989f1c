/*
 * Picks the home page's file address: the installed page, unless only the build-tree copy exists.
 * Both paths are resolved against programFolder and cleaned before they are checked.
 */
#include "mainwindow/home_page.h"

#include <QDir>
#include <QFileInfo>

namespace hm {

QUrl HomePageAddress(const QString& programFolder)
{
    const QDir folder(programFolder);
    const QString installed = QDir::cleanPath(folder.absoluteFilePath(QString::fromUtf8(kHomePage)));
    const QString buildTree = QDir::cleanPath(folder.absoluteFilePath(QString::fromUtf8(kBuildTreeHomePage)));
    if (!QFileInfo(installed).isFile() && QFileInfo(buildTree).isFile())
        return QUrl::fromLocalFile(buildTree);
    return QUrl::fromLocalFile(installed);
}

} // namespace hm
