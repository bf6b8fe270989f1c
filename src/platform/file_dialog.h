#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace hm {

// The open and save dialogs for list files and saved results. Each opens on
// startFolder.
class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    // The files chosen, in the order the dialog gives them; empty when cancelled.
    virtual QStringList OpenFiles(QWidget* owner, const QString& title, const QStringList& filters,
                                  const QString& startFolder) = 0;
    // The file chosen, or "" when cancelled.
    virtual QString SaveFile(QWidget* owner, const QString& title, const QStringList& filters,
                                  const QString& startFolder) = 0;
};

} // namespace hm
