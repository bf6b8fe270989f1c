/*
 * Remembers, for the run, the folders the folder picker and the file dialogs last used, and falls
 * back to the home folder while nothing is known.
 */
#include "platform/qt/dialog_start.h"

#include "platform/qt/qt_path.h"

#include <QDir>
#include <QFileInfo>

namespace hm {

namespace {

QString OrHome(const QString& folder)
{
    return folder.isEmpty() ? QDir::homePath() : folder;
}

} // namespace

QString DialogStart::PickerFolder() const
{
    return OrHome(picker_);
}

QString DialogStart::FileFolder() const
{
    return OrHome(files_);
}

void DialogStart::PickerUsed(const std::string& folder)
{
    // An empty result, as from a cancelled picker, keeps the earlier folder.
    if (!folder.empty())
        picker_ = QtPath(folder);
}

void DialogStart::FileUsed(const QString& file)
{
    // The file's folder is kept: "/home/u/a.txt" gives "/home/u".
    if (!file.isEmpty())
        files_ = QFileInfo(file).absolutePath();
}

QString PickerFolder(const DialogStart* start)
{
    // With no memory object, the dialog starts in the home folder.
    return start ? start->PickerFolder() : QDir::homePath();
}

QString FileFolder(const DialogStart* start)
{
    return start ? start->FileFolder() : QDir::homePath();
}

} // namespace hm
