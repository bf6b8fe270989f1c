#pragma once

#include <QString>

class QWidget;

namespace hm {

class ClipboardService;
class ListModel;
struct Services;

inline constexpr char kSaveDialogTitle[] = "Save";
inline constexpr char kCopiedMessage[] =
    "Results have been copied to the clipboard.\r\rClick a text area where you normally type and press Ctrl+V "
    "to paste the clipboard.";

// Writes the header line and the ticked rows of list to filePath in the
// locale's encoding, replacing an existing file. The text is built first and
// then written to a temporary file that is renamed into place, so a failed
// write leaves an existing file as it was; the failure throws
// std::runtime_error. Pending window events are handled between cells.
void ExportListToFile(const ListModel& list, const QString& columnHeader, const QString& filePath);

// Puts the ticked rows of list on the clipboard; does nothing when the list
// has no rows.
void CopyListToClipboard(const ListModel& list, ClipboardService& clipboard);

// "Save As Text File": the save dialog, then the export. No message on success.
void PushButton11_Click(const ListModel& results, const QString& columnHeader, Services& services, QWidget* parent);

// "Copy To Clipboard": the copy, then the message saying how to paste.
void PushButton12_Click(const ListModel& results, const QString& columnHeader, Services& services, QWidget* parent);

} // namespace hm
