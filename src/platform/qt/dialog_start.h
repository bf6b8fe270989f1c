#pragma once

#include <QString>

#include <string>

namespace hm {

// Where the next folder picker and the next open or save dialog start: in the
// user's home folder the first time, then, for the rest of the run, in the
// folder last used. The file dialogs share one memory, as they share one
// dialog object; the folder picker keeps its own.
class DialogStart {
public:
    QString PickerFolder() const;
    QString FileFolder() const;

    // The folder the picker returned, as the core's bytes for it.
    void PickerUsed(const std::string& folder);
    // A file the open or save dialog returned: its folder is kept.
    void FileUsed(const QString& file);

private:
    QString picker_;
    QString files_;
};

// The start folders of a run that may have no memory: home then.
QString PickerFolder(const DialogStart* start);
QString FileFolder(const DialogStart* start);

} // namespace hm
