#pragma once

#include "deletion/put_back.h"
#include "presentation/list_model.h"

#include <QObject>

#include <vector>

class QAction;

namespace hm {

class Form1;

// Undo of the last "Send Checked To Recycle Bin": Ctrl+Z in the window, and
// the same command in the result list's menu. Puts back, newest first, what
// that removal moved to the trash (see PutBackNewestFirst) and brings the
// rows of the folders that came back to the result list, ticked as they were.
// Folders that stay in the trash are named in one message, and may be put
// back by a later undo once their place is free.
class UndoRemoval final : public QObject {
    Q_OBJECT
public:
    explicit UndoRemoval(Form1& window);

    // "Put Back What Was Just Sent To The Trash", shortcut Ctrl+Z.
    QAction* Action() const { return action_; }
    // What a removal moved to the trash (oldest first) and the rows it took
    // off the list, in list order; replaces what an earlier one left.
    void Remember(std::vector<TrashedFolder> moved, ListModel::Batch goneRows);
    // Puts them back; nothing while a scan or a removal runs.
    void Run();

private:
    void Update();

    Form1& window_;
    QAction* action_;
    std::vector<TrashedFolder> moved_;
    // Held name by name, as the list holds them: a deep chain's rows cost
    // their names, not their paths.
    ListModel::Batch goneRows_;
};

} // namespace hm
