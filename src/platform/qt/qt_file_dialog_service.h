/*
 * Declares the QFileDialog-based FileDialogService: OpenFiles returns the chosen files and
 * SaveFile the chosen name, both starting in startFolder and both empty on cancel.
 */
#pragma once

#include "platform/file_dialog.h"

namespace hm {

class QtFileDialogService final : public FileDialogService {
public:
    QStringList OpenFiles(QWidget* owner, const QString& title, const QStringList& filters,
                          const QString& startFolder) override;
    QString SaveFile(QWidget* owner, const QString& title, const QStringList& filters,
                          const QString& startFolder) override;
};

} // namespace hm
