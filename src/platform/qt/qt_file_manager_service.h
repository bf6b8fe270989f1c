#pragma once

#include "platform/file_manager.h"

#include <QString>

#include <string>

namespace hm {

// On Linux the folder goes to xdg-open as a file:// address (percent-encoded
// from its bytes, so any name arrives exactly), and ShowInFolder asks the
// file manager over D-Bus (org.freedesktop.FileManager1.ShowItems, through
// the gdbus command), opening the folder above where none answers. On
// Windows: the shell's SHOpenFolderAndSelectItems, and QDesktopServices.
class QtFileManagerService final : public FileManagerService {
public:
    void OpenFolder(const std::string& folder, Failed failed) override;
    void ShowInFolder(const std::string& folder, Failed failed) override;

    // The folder that holds folder ("/" and "C:\" hold themselves).
    static std::string Parent(const std::string& folder);
    // file:// and the path's bytes, percent-encoded but for '/'.
    static QString FileAddress(const std::string& folder);
};

} // namespace hm
