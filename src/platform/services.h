#pragma once

namespace hm {

class SettingsStore;
class MessageService;
class FolderPicker;
class FileDialogService;
class ClipboardService;
class BrowserService;
class RandomService;
class TrashService;
class DialogStart;
class FileManagerService;

// The platform services the windows reach the outside world through. The
// program passes the real adapters; tests pass fakes that answer at once.
struct Services {
    SettingsStore* settings = nullptr;
    MessageService* messages = nullptr;
    FolderPicker* folderPicker = nullptr;
    FileDialogService* fileDialogs = nullptr;
    ClipboardService* clipboard = nullptr;
    BrowserService* browser = nullptr;
    RandomService* random = nullptr;
    TrashService* trash = nullptr;
    // Where the folder picker and the file dialogs start.
    DialogStart* dialogStart = nullptr;
    // Shows a result in the file manager.
    FileManagerService* fileManager = nullptr;
};

} // namespace hm
