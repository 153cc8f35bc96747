#pragma once
// Internal to platform/comctl: the Qt model of a list view. It reads ListViewControl and holds no
// data of its own; the control announces its changes through the calls below.

#include <QAbstractTableModel>

class ListViewControl;

class ListModel : public QAbstractTableModel {
public:
    ListModel(ListViewControl* control, QObject* parent);

    void Detach();

    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void RowsInserting(int first, int last) { beginInsertRows(QModelIndex(), first, last); }
    void RowsInserted() { endInsertRows(); }
    void RowsRemoving(int first, int last) { beginRemoveRows(QModelIndex(), first, last); }
    void RowsRemoved() { endRemoveRows(); }
    void Resetting() { beginResetModel(); }
    void Reset() { endResetModel(); }
    void RowChanged(int row);
    void CellChanged(int row, int column);
    void HeadersChanged(int first, int last);

private:
    ListViewControl* control;
};
