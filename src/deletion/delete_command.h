#pragma once

class QWidget;

namespace hm {

class ListModel;
struct Services;

// "Send Checked To Recycle Bin": deletes the folders of the ticked entries of
// the result list, in list order, and takes off the entries whose folder is
// gone. Folders that stayed keep their entry and tick and are named, with the
// reason, in one message before "Done.". With "Delete directly" chosen in the
// settings, asks first and removes the folders for good.
void PushButton5_Click(ListModel& results, Services& services, QWidget* parent);

} // namespace hm
