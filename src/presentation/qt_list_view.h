#pragma once

#include <QTableView>

namespace hm {

// The list view of both lists: a table of one column that moves and reads
// like the Windows list view. Home and End go to the first and last entry
// (Shift with them moves the selection there too). A screen reader sees a
// list named by the view's accessible name whose entries are its rows: check
// boxes, with their state and a toggle, where the model gives the rows a box,
// plain list items otherwise.
class ListView final : public QTableView {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // The table's own versions number the entries as cells among headers;
    // these name them as the rows of the list above.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
};

} // namespace hm
