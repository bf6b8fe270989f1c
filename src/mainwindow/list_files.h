#pragma once

#include <QString>

class QWidget;

namespace hm {

class ListModel;
class MessageService;
struct Services;

// The help text shown before the list-file dialog, lines split by lone CRs.
#ifdef _WIN32
inline constexpr char kListFileHelp[] = "File should look like:\rC:\\test\\\rC:\\test2\\\retc.";
#else
inline constexpr char kListFileHelp[] = "File should look like:\r/home/user/test/\r/home/user/test2/\retc.";
#endif
inline constexpr char kListFileDialogTitle[] = "Load List(s) - Hold Ctrl to select multiple list files";
inline constexpr char kSampleQuestion[] =
    "Would you like this software to open the folder where these sample folders are stored (so that "
    "you can view them before working with them)?";

// Appends every line of the folder list file that names an existing folder to
// list, each ending in one separator ("/", a backslash on Windows). A missing
// file shows "File not found" and changes nothing; a file that exists but
// cannot be read, is not a regular file or holds more than 256 MiB throws
// std::runtime_error (entries appended before stay). Pending window events are
// handled between lines.
void LoadFolderList(ListModel& list, const QString& filePath, MessageService& messages, QWidget* parent);

// "Load List Of Folders From File": the help message, the open dialog (several
// files at once), then each chosen file in the dialog's order.
void PushButton1_Click(ListModel& roots, Services& services, QWidget* parent);

// "Load Sample/Example Folders": appends the sample folder (samples, as
// PrepareSampleFolders gave it) and offers to show it in the file browser;
// says so when the file browser can't be opened.
void PushButton10_Click(ListModel& roots, Services& services, QWidget* parent, const QString& samples);

} // namespace hm
