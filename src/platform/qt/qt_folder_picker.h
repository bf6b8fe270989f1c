/*
 * A folder picker whose answer is the chosen folder's core path bytes, or empty.
 */
#pragma once

#include "platform/folder_picker.h"

namespace hm {

class QtFolderPicker final : public FolderPicker {
public:
    std::string ChooseFolder(QWidget* owner, const QString& prompt, const QString& startFolder) override;
};

} // namespace hm
