#include "platform/qt/qt_folder_picker.h"

#include "platform/qt/utf8_text.h"

#include <QDir>
#include <QFileDialog>

namespace hm {

std::string QtFolderPicker::ChooseFolder(QWidget* owner, const QString& prompt, const QString& startFolder)
{
    const QString chosen = QFileDialog::getExistingDirectory(owner, prompt, startFolder);
    if (chosen.isEmpty())
        return {};
    QString path = QDir::toNativeSeparators(chosen);
    while (path.size() > 1 && path.endsWith(QDir::separator()))
        path.chop(1);
    // The very same name back, also one that isn't valid text.
    return CorePath(path);
}

} // namespace hm
