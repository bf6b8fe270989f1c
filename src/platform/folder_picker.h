#pragma once

#include <QString>

class QWidget;

namespace hm {

// The folder picker. Returns the chosen folder's path without a trailing
// separator (except for the root, "/"), or "" when the user cancelled.
class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    virtual QString ChooseFolder(QWidget* owner, const QString& prompt) = 0;
};

class QtFolderPicker final : public FolderPicker {
public:
    QString ChooseFolder(QWidget* owner, const QString& prompt) override;
};

} // namespace hm
