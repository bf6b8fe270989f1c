#pragma once

class QTableView;
class QWidget;

namespace hm {

class QtListModel;

// One of the window's two lists over its model, named for screen readers.
QTableView* MakeList(QWidget* parent, QtListModel* model, const char* name);

} // namespace hm
