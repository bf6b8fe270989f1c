#pragma once

#include "presentation/list_model.h"

#include <QAbstractListModel>
#include <QString>

namespace hm {

// Shows an hm::ListModel in a Qt view. The list stays the one place the items
// live; this adapter follows its changes, turns clicks on check boxes into
// SetChecked, and carries the one column's header text.
class QtListModel final : public QAbstractListModel, private ListModel::Observer {
    Q_OBJECT
public:
    QtListModel(ListModel& list, bool checkable, QObject* parent = nullptr);
    ~QtListModel() override;

    ListModel& List() { return list_; }
    const ListModel& List() const { return list_; }

    // The column header, shown at once.
    void SetHeaderText(const QString& text);
    QString HeaderText() const { return header_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

private:
    void ItemsAboutToBeAppended(std::size_t first, std::size_t last) override;
    void ItemsAppended() override;
    void ItemsAboutToBeRemoved(std::size_t first, std::size_t last) override;
    void ItemsRemoved() override;
    void ItemsChanged(std::size_t first, std::size_t last) override;
    void AboutToReset() override;
    void Reset() override;

    ListModel& list_;
    bool checkable_;
    QString header_;
};

} // namespace hm
