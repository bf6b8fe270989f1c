#pragma once

#include <QString>

#include <string>

class QWidget;

namespace hm {

// The folder picker. Returns the chosen folder's path, as the bytes that name
// it, without a trailing separator (except for the root, "/"), or "" when the
// user cancelled. The picker opens on startFolder.
class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    virtual std::string ChooseFolder(QWidget* owner, const QString& prompt, const QString& startFolder) = 0;
};

} // namespace hm
