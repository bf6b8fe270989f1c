/*
 * Gives the list view a screen-reader model and list-style Home and End keys. An accessibility
 * factory, installed when the first ListView is built, returns a ListViewAccessible for each
 * ListView. That interface hands out one ListRowAccessible per row and caches it by row number. It
 * replaces a cached entry whose persistent index has moved or gone. Rows with a check box appear
 * as check boxes with a toggle action that writes through the model's setData. The view's
 * overrides report focus, selection and single-row check changes as events that name the row by
 * number, and the list's child() turns that number into the matching entry.
 */
#include "presentation/qt_list_view.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QPointer>

namespace hm {

namespace {

// One entry of a list, as a screen reader sees it.
class ListRowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The view is held through QPointer and the row through QPersistentModelIndex, so a deleted
    // view or a removed row makes isValid false instead of leaving a dangling reference.
    ListRowAccessible(QTableView* view, const QModelIndex& index) : view_(view), index_(index) {}

    bool isValid() const override { return view_ && index_.isValid(); }
    // No QObject stands behind a row; it is reached only through its parent's child().
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        return index_.data(Qt::DisplayRole).toString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    // visualRect is in viewport coordinates; mapToGlobal turns it into screen coordinates.
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = view_->visualRect(index_);
        return QRect(view_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::Role role() const override { return HasBox() ? QAccessible::CheckBox : QAccessible::ListItem; }

    QAccessible::State state() const override
    {
        QAccessible::State st;
        if (!isValid())
            return st;
        // A row scrolled out of the viewport is reported invisible but is still a child.
        if (!view_->viewport()->rect().intersects(view_->visualRect(index_)))
            st.invisible = true;
        st.selectable = true;
        st.focusable = true;
        st.selected = view_->selectionModel()->isSelected(index_);
        // The current row counts as focused only while the view itself has focus.
        st.focused = view_->hasFocus() && view_->currentIndex() == QModelIndex(index_);
        if (HasBox()) {
            st.checkable = true;
            st.checked = index_.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        }
        return st;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Only an entry with a box has something to do: the upper list's
        // entries offer no action.
        if (type == QAccessible::ActionInterface && HasBox())
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override { return {toggleAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    // The toggle goes through the model's setData, the same path as a click, so the view's
    // dataChanged then reports the change.
    void doAction(const QString& action) override
    {
        if (action != toggleAction() || !isValid() || !HasBox())
            return;
        const bool checked = index_.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        view_->model()->setData(index_, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }

    int Row() const { return index_.row(); }

private:
    // Needs both the user-checkable flag and a check state; with QtListModel both come from its
    // checkable flag.
    bool HasBox() const
    {
        return isValid() && (index_.flags() & Qt::ItemIsUserCheckable) &&
               index_.data(Qt::CheckStateRole).isValid();
    }

    QPointer<QTableView> view_;
    QPersistentModelIndex index_;
};

// The list itself: its entries are its children, child i being row i.
class ListViewAccessible final : public QAccessibleWidget {
public:
    explicit ListViewAccessible(QTableView* view) : QAccessibleWidget(view, QAccessible::List) {}

    // The row entries were registered with QAccessible, which owns them, so they are deleted by id
    // and none outlives the list's interface.
    ~ListViewAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(rows_))
            QAccessible::deleteAccessibleInterface(id);
    }

    QString text(QAccessible::Text t) const override
    {
        // The column's text where it says more than the name: while a scan
        // runs, the folder it is searching.
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty() && View()->model()) {
            const QString header = View()->model()->headerData(0, Qt::Horizontal).toString();
            if (header != widget()->accessibleName())
                return header;
            // Else what the column's tooltip says the list holds.
            if (widget()->toolTip().isEmpty() && !View()->horizontalHeader()->toolTip().isEmpty())
                return View()->horizontalHeader()->toolTip();
        }
        return QAccessibleWidget::text(t);
    }

    // With no model there are no children, which also keeps child() from touching a missing model.
    int childCount() const override
    {
        const QAbstractItemModel* model = View()->model();
        return model ? model->rowCount(View()->rootIndex()) : 0;
    }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // A cached entry is reused only if its persistent index still points at the same row. When
        // a row is removed above it, the entry cached for row 5 now says 4, so it is deleted and a
        // new one is made.
        const auto cached = rows_.constFind(index);
        if (cached != rows_.constEnd()) {
            auto* row = static_cast<ListRowAccessible*>(QAccessible::accessibleInterface(cached.value()));
            if (row && row->isValid() && row->Row() == index)
                return row;
            // The entry it stood for moved or went.
            QAccessible::deleteAccessibleInterface(cached.value());
            rows_.remove(index);
        }
        // The new entry is registered and its id kept, so a later call returns the same interface.
        auto* row = new ListRowAccessible(View(), View()->model()->index(index, 0, View()->rootIndex()));
        rows_.insert(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }

    // Only entries handed out by child() are found, and the answer is the row each one points at
    // now.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (auto it = rows_.constBegin(); it != rows_.constEnd(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return static_cast<const ListRowAccessible*>(child)->Row();
        }
        return -1;
    }

    // x and y are screen coordinates, mapped into the viewport before indexAt.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QModelIndex index = View()->indexAt(View()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }

    // No focus child unless the view has focus and a current row exists, the same rule state()
    // uses.
    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = View()->currentIndex();
        if (!View()->hasFocus() || !current.isValid())
            return nullptr;
        return child(current.row());
    }

private:
    QTableView* View() const { return static_cast<QTableView*>(widget()); }

    // mutable because const methods such as child() fill the cache; it maps a row number to a
    // registered id.
    mutable QHash<int, QAccessible::Id> rows_;
};

// Returning nullptr for every other object leaves it to Qt's other factories.
QAccessibleInterface* ListViewFactory(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<ListView*>(object))
        return new ListViewAccessible(view);
    return nullptr;
}

// The row's interface as the list hands it out, to name it in an event.
QAccessibleInterface* RowInterface(QWidget* view, int row)
{
    // Going through the list's child() gives the event the same cached entry a screen reader would
    // query.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    return list ? list->child(row) : nullptr;
}

} // namespace

ListView::ListView(QWidget* parent) : QTableView(parent)
{
    // The function-local static runs the installation once per process, however many ListViews are
    // built.
    static const bool installed = [] {
        QAccessible::installFactory(ListViewFactory);
        return true;
    }();
    (void)installed;
}

QModelIndex ListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // The table moves Home and End within the row, and only with Ctrl to the
    // first and last row: a list has one column, so they go to the ends.
    if (action == MoveHome || action == MoveEnd)
        modifiers |= Qt::ControlModifier;
    // In a 50-row list, End now lands on row 49, as Ctrl+End would; other moves keep the table's
    // behaviour.
    return QTableView::moveCursor(action, modifiers);
}

// The focus event names the new row by number so the list interface resolves it through child().
void ListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (QAccessible::isActive() && current.isValid()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
    QAbstractItemView::currentChanged(current, previous);
}

void ListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (QAccessible::isActive()) {
        // Only the first index each selection lists is announced: a range selection of several
        // rows is told as one row added.
        const QModelIndex added = selected.indexes().value(0);
        if (added.isValid()) {
            QAccessibleEvent event(this, QAccessible::SelectionAdd);
            event.setChild(added.row());
            QAccessible::updateAccessibility(&event);
        }
        const QModelIndex removed = deselected.indexes().value(0);
        if (removed.isValid()) {
            QAccessibleEvent event(this, QAccessible::SelectionRemove);
            event.setChild(removed.row());
            QAccessible::updateAccessibility(&event);
        }
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}

void ListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // One box ticked or unticked (a click, Space, a screen reader's toggle)
    // is told as the state change it is; Check All repaints and is read anew.
    if (QAccessible::isActive() && topLeft.isValid() && topLeft.row() == bottomRight.row() &&
        (roles.isEmpty() || roles.contains(Qt::CheckStateRole))) {
        // The event carries the row's own interface with only the checked flag set, which says
        // which state changed, not its new value.
        if (QAccessibleInterface* row = RowInterface(this, topLeft.row())) {
            QAccessible::State changed;
            changed.checked = true;
            QAccessibleStateChangeEvent event(row, changed);
            QAccessible::updateAccessibility(&event);
        }
    }
    QTableView::dataChanged(topLeft, bottomRight, roles);
}

} // namespace hm
