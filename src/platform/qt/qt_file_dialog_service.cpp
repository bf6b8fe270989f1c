/*
 * Thin wrappers over QFileDialog's static dialogs that join the filters with ";;", as Qt's filter
 * string expects. For example, {"Text (*.txt)", "All (*)"} becomes "Text (*.txt);;All (*)".
 */
#include "platform/qt/qt_file_dialog_service.h"

#include <QFileDialog>

namespace hm {

QStringList QtFileDialogService::OpenFiles(QWidget* owner, const QString& title, const QStringList& filters,
                                           const QString& startFolder)
{
    // An empty list when the dialog is cancelled.
    return QFileDialog::getOpenFileNames(owner, title, startFolder, filters.join(QStringLiteral(";;")));
}

QString QtFileDialogService::SaveFile(QWidget* owner, const QString& title, const QStringList& filters,
                                      const QString& startFolder)
{
    // A folder as the start: the name field stays empty.
    return QFileDialog::getSaveFileName(owner, title, startFolder, filters.join(QStringLiteral(";;")));
}

} // namespace hm
