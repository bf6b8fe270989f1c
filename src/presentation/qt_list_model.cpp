/*
 * Adapts ListModel to Qt's item model: the constructor registers this object as the list's
 * observer and the destructor unregisters it. Each observer call maps to the matching begin/end
 * pair or to dataChanged. Reads go straight to the list by 0-based row. Check edits go through
 * ListModel::SetChecked, whose ItemsChanged call emits dataChanged. The header text lives only
 * here.
 */
#include "presentation/qt_list_model.h"

#include "platform/qt/utf8_text.h"

namespace hm {

// The list must outlive this adapter, and any earlier observer of the list is replaced.
QtListModel::QtListModel(ListModel& list, bool checkable, QObject* parent)
    : QAbstractListModel(parent), list_(list), checkable_(checkable)
{
    list_.SetObserver(this);
}

QtListModel::~QtListModel()
{
    list_.SetObserver(nullptr);
}

void QtListModel::SetHeaderText(const QString& text)
{
    if (text == header_)
        return;
    header_ = text;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

int QtListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return static_cast<int>(list_.Count());
}

QVariant QtListModel::data(const QModelIndex& index, int role) const
{
    // Rows outside the list's current count and any column but 0 give an empty QVariant.
    if (!index.isValid() || index.column() != 0 || index.row() < 0 ||
        static_cast<std::size_t>(index.row()) >= list_.Count())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // The display and the tooltip both show the same converted text.
        return DisplayText(list_.TextAt(row));
    case Qt::CheckStateRole:
        if (checkable_)
            return list_.CheckedAt(row) ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool QtListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!checkable_ || role != Qt::CheckStateRole || !index.isValid() || index.row() < 0 ||
        static_cast<std::size_t>(index.row()) >= list_.Count())
        return false;
    // Any state but Unchecked, PartiallyChecked included, counts as checked; the row becomes a
    // 1-based position.
    const bool checked = value.toInt() != Qt::Unchecked;
    list_.SetChecked(static_cast<std::size_t>(index.row()) + 1, checked); // dataChanged via the observer
    return true;
}

Qt::ItemFlags QtListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // No edit flag: only the check box can change, and only when the adapter is checkable.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (checkable_)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant QtListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return header_;
    return QAbstractListModel::headerData(section, orientation, role);
}

bool QtListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    // Only column 0's horizontal header can be set, by EditRole or DisplayRole.
    if (section != 0 || orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    SetHeaderText(value.toString());
    return true;
}

void QtListModel::ItemsAboutToBeAppended(std::size_t first, std::size_t last)
{
    // The list's 0-based size_t rows are narrowed to int for Qt.
    beginInsertRows(QModelIndex(), static_cast<int>(first), static_cast<int>(last));
}

void QtListModel::ItemsAppended()
{
    endInsertRows();
}

void QtListModel::ItemsAboutToBeRemoved(std::size_t first, std::size_t last)
{
    beginRemoveRows(QModelIndex(), static_cast<int>(first), static_cast<int>(last));
}

void QtListModel::ItemsRemoved()
{
    endRemoveRows();
}

void QtListModel::ItemsChanged(std::size_t first, std::size_t last)
{
    // Only CheckStateRole is named, because the list sends ItemsChanged only from SetChecked and
    // SetAllChecked.
    emit dataChanged(index(static_cast<int>(first)), index(static_cast<int>(last)),
                     {Qt::CheckStateRole});
}

void QtListModel::AboutToReset()
{
    beginResetModel();
}

void QtListModel::Reset()
{
    endResetModel();
}

} // namespace hm
