#pragma once

#include <QString>

#include <functional>
#include <string>

namespace hm {

// Shows folders in the desktop's file manager. folder is the core's path (a
// result's bytes, exactly); the program does not wait. failed, when given,
// hears why it could not be shown, on the window's thread. Tests answer
// through a fake.
class FileManagerService {
public:
    using Failed = std::function<void(const QString& why)>;

    virtual ~FileManagerService() = default;
    // Opens the folder itself.
    virtual void OpenFolder(const std::string& folder, Failed failed) = 0;
    // Opens the folder that holds it, with it selected where the file manager
    // can do that, else just the folder that holds it.
    virtual void ShowInFolder(const std::string& folder, Failed failed) = 0;
};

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
