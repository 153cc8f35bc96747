#pragma once
// The Qt model of a tree view: it reads the control's TreeItemStore and holds no copy of it.
// Changes reach Qt as row signals while drawing is on; while the control holds them (WM_SETREDRAW
// FALSE, or a large change of its own) nothing is emitted and one reset follows at the end.

#include <QAbstractItemModel>

#include "platform/comctl/TreeItemStore.h"

class TreeItemModel : public QAbstractItemModel {
public:
    TreeItemModel(TreeItemStore* store, QObject* parent);

    // The store goes away: the model turns empty.
    void Detach();

    QModelIndex IndexOf(TreeItemStore::Slot slot) const;
    TreeItemStore::Slot SlotOf(const QModelIndex& index) const;

    void SetImageList(HIMAGELIST list) { imageList = list; }
    void SetCaret(TreeItemStore::Slot slot) { caret = slot; }

    // WM_SETREDRAW; turning it on flushes.
    void SetSuspended(bool suspended);
    bool IsSuspended() const { return suspended; }
    void Hold();
    void Release();
    bool Emitting() const { return store && !suspended && holds == 0; }
    // Whether Qt's view lags behind the store.
    bool IsStale() const { return dirty; }
    // Brings the view up to date with one reset, if it lags.
    void Flush();
    // A change that only the next flush shows (a caret or expansion change while held).
    void MarkStale() { dirty = true; }

    // Each Begin returns whether signals go out; the matching End is called only then.
    bool BeginInsert(TreeItemStore::Slot parent, int row);
    void EndInsert() { endInsertRows(); }
    bool BeginRemove(TreeItemStore::Slot slot);
    void EndRemove() { endRemoveRows(); }
    bool BeginReorder(TreeItemStore::Slot parent);
    // Moves the persistent indexes of the parent's children to their new rows.
    void EndReorder(TreeItemStore::Slot parent);
    void ItemChanged(TreeItemStore::Slot slot);
    // The expand button of an item came or went: the view lays out again.
    void ButtonChanged();

    QModelIndex index(int row, int column, const QModelIndex& parent) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    bool hasChildren(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    TreeItemStore::Slot LiveSlotOf(const QModelIndex& index) const;

    TreeItemStore* store;
    HIMAGELIST imageList = nullptr;
    TreeItemStore::Slot caret = TreeItemStore::kNone;
    int holds = 0;
    bool suspended = false;
    bool dirty = false;
};
