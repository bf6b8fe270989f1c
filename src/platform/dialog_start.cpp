/*
 * Remembers where the folder picker and the file dialogs were last used so the next one opens
 * there. Each falls back to the home folder when nothing is remembered or when no DialogStart is
 * given.
 */
#include "platform/dialog_start.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef _WIN32
#include "base/wtf8.h"
#endif

namespace hm {

namespace {

QString OrHome(const QString& folder)
{
    return folder.isEmpty() ? QDir::homePath() : folder;
}

// The core's bytes for a path as the name Qt opens it by (the reverse of CorePath).
QString QtPath(const std::string& path)
{
#ifdef _WIN32
    // On Windows the core's bytes are WTF-8. A text that doesn't convert yields an empty name,
    // which PickerFolder then turns into the home folder.
    const std::optional<std::u16string> wide = Wtf8ToUtf16(path);
    if (!wide)
        return {};
    return QString::fromUtf16(wide->data(), static_cast<qsizetype>(wide->size()));
#else
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
#endif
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
    if (!folder.empty())
        picker_ = QtPath(folder);
}

void DialogStart::FileUsed(const QString& file)
{
    if (!file.isEmpty())
        files_ = QFileInfo(file).absolutePath();
}

QString PickerFolder(const DialogStart* start)
{
    return start ? start->PickerFolder() : QDir::homePath();
}

QString FileFolder(const DialogStart* start)
{
    return start ? start->FileFolder() : QDir::homePath();
}

} // namespace hm
