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

} // namespace hm
