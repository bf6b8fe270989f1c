#pragma once

#include "deletion/put_back.h"
#include "presentation/list_model.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace hm {

struct Services;

// What the window lends a running deletion.
struct DeletionHooks {
    // Called with true before the first folder goes and with false after the
    // last: the window holds the commands that would change the result list.
    std::function<void(bool running)> holdCommands;
    // Set when the window closes: the deletion stops before the next folder.
    const std::atomic<bool>* stop = nullptr;
    // Called once the list is updated: what went to the trash and stays there
    // (oldest first), and the rows taken off the list, in list order.
    std::function<void(std::vector<TrashedFolder> moved, ListModel::Batch goneRows)> trashed;
};

// "Send Checked To Recycle Bin": deletes the folders of the ticked entries of
// the result list, in list order, and takes off the entries whose folder is
// gone. Folders that stayed keep their entry and tick and are named, with the
// reason, in one message before "Done.". With "Delete directly" chosen in the
// settings, asks first and removes the folders for good. The folders go on a
// worker thread while a progress dialog counts them and the window repaints.
void PushButton5_Click(ListModel& results, Services& services, QWidget* parent, const DeletionHooks& hooks = {});

} // namespace hm
