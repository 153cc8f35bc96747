/*
 * Presents the item store to Qt as a one-column model, with the slot number as each index's
 * internal id. Queries read the store directly, so a change has to be bracketed: the control calls
 * a Begin method, alters the store, then calls the matching End if Begin returned true. While the
 * model is held or suspended, Begin only marks it stale, and a later Flush replaces the skipped
 * signals with one reset. Indexes coming back from Qt are checked against the store before their
 * slot is used.
 */
#include "platform/comctl/TreeItemModel.h"

#include <QPixmap>

#include "platform/win/ImageListQt.h"

using Slot = TreeItemStore::Slot;

TreeItemModel::TreeItemModel(TreeItemStore* store, QObject* parent)
    : QAbstractItemModel(parent), store(store) {}

// The pointer is cleared inside a reset, so that Qt drops its indexes. From then on Emitting() is
// false and queries answer as for an empty tree.
void TreeItemModel::Detach() {
    beginResetModel();
    store = nullptr;
    dirty = false;
    endResetModel();
}

QModelIndex TreeItemModel::IndexOf(Slot slot) const {
    if (!store || slot == TreeItemStore::kRoot || !store->IsLive(slot))
        return {};
    return createIndex(static_cast<int>(store->At(slot).row), 0, static_cast<quintptr>(slot));
}

// An invalid index means the hidden root here, as Qt uses it for the top level. A stale index
// gives kNone instead, so callers must tell the two apart.
Slot TreeItemModel::SlotOf(const QModelIndex& index) const {
    if (!index.isValid())
        return TreeItemStore::kRoot;
    return LiveSlotOf(index);
}

Slot TreeItemModel::LiveSlotOf(const QModelIndex& index) const {
    // Qt may hold indexes from before a held change; they must not reach a dead slot.
    if (!store || !index.isValid() || index.model() != this)
        return TreeItemStore::kNone;
    const auto slot = static_cast<Slot>(index.internalId());
    if (slot == TreeItemStore::kRoot || !store->IsLive(slot))
        return TreeItemStore::kNone;
    return slot;
}

// Turning drawing on does not flush while a Hold is still open; the last Release does it then.
void TreeItemModel::SetSuspended(bool value) {
    suspended = value;
    if (Emitting())
        Flush();
}

void TreeItemModel::Hold() {
    ++holds;
}

// Holds nest: with two open, the first Release only counts down and the second flushes. A surplus
// Release is ignored.
void TreeItemModel::Release() {
    if (holds > 0 && --holds == 0 && Emitting())
        Flush();
}

void TreeItemModel::Flush() {
    if (!dirty)
        return;
    // Cleared before the reset, because slots connected to modelReset run inside endResetModel and
    // a stale mark they set must survive.
    dirty = false;
    beginResetModel();
    endResetModel();
}

// Must run before the store links the item, since Qt expects the old row count until the insertion
// has begun. On false the caller still changes the store, only without signals.
bool TreeItemModel::BeginInsert(Slot parent, int row) {
    if (!Emitting()) {
        MarkStale();
        return false;
    }
    beginInsertRows(IndexOf(parent), row, row);
    return true;
}

// Must run while the item is still linked, because its row and parent are read from the store.
bool TreeItemModel::BeginRemove(Slot slot) {
    if (!Emitting()) {
        MarkStale();
        return false;
    }
    const int row = static_cast<int>(store->At(slot).row);
    beginRemoveRows(IndexOf(store->At(slot).parent), row, row);
    return true;
}

bool TreeItemModel::BeginReorder(Slot parent) {
    if (!Emitting()) {
        MarkStale();
        return false;
    }
    const QModelIndex parentIndex = IndexOf(parent);
    emit layoutAboutToBeChanged({QPersistentModelIndex(parentIndex)},
                                QAbstractItemModel::VerticalSortHint);
    return true;
}

// Runs after the store has its new order. An old index still carries the slot, so IndexOf finds
// the new row: slot 7 moved from row 0 to row 2 turns (0, id 7) into (2, id 7). Indexes under
// other parents map to themselves.
void TreeItemModel::EndReorder(Slot parent) {
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        const Slot slot = LiveSlotOf(index);
        after.push_back(slot != TreeItemStore::kNone && store->At(slot).parent == parent
                            ? IndexOf(slot)
                            : index);
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({QPersistentModelIndex(IndexOf(parent))},
                       QAbstractItemModel::VerticalSortHint);
}

void TreeItemModel::ItemChanged(Slot slot) {
    if (!Emitting()) {
        MarkStale();
        return;
    }
    const QModelIndex index = IndexOf(slot);
    if (index.isValid())
        emit dataChanged(index, index);
}

void TreeItemModel::ButtonChanged() {
    if (!Emitting()) {
        MarkStale();
        return;
    }
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

QModelIndex TreeItemModel::index(int row, int column, const QModelIndex& parent) const {
    if (!store || column != 0 || row < 0)
        return {};
    const Slot parentSlot = SlotOf(parent);
    if (parentSlot == TreeItemStore::kNone)
        return {};
    const std::vector<Slot>& children = store->At(parentSlot).children;
    if (static_cast<std::size_t>(row) >= children.size())
        return {};
    return createIndex(row, 0, static_cast<quintptr>(children[static_cast<std::size_t>(row)]));
}

QModelIndex TreeItemModel::parent(const QModelIndex& child) const {
    const Slot slot = LiveSlotOf(child);
    if (slot == TreeItemStore::kNone)
        return {};
    // For a top-level item the parent is kRoot, which IndexOf turns into the invalid index that Qt
    // expects.
    return IndexOf(store->At(slot).parent);
}

int TreeItemModel::rowCount(const QModelIndex& parent) const {
    if (!store || parent.column() > 0)
        return 0;
    const Slot slot = SlotOf(parent);
    if (slot == TreeItemStore::kNone)
        return 0;
    return static_cast<int>(store->At(slot).children.size());
}

int TreeItemModel::columnCount(const QModelIndex& /*parent*/) const {
    return 1;
}

bool TreeItemModel::hasChildren(const QModelIndex& parent) const {
    if (!store)
        return false;
    const Slot slot = SlotOf(parent);
    if (slot == TreeItemStore::kNone)
        return false;
    // The root goes by its real children. Other items may claim a button before they have any, so
    // this can be true while rowCount is 0.
    if (slot == TreeItemStore::kRoot)
        return !store->At(slot).children.empty();
    return store->HasButton(slot);
}

QVariant TreeItemModel::data(const QModelIndex& index, int role) const {
    const Slot slot = LiveSlotOf(index);
    if (slot == TreeItemStore::kNone)
        return {};
    const TreeItemStore::Item& item = store->At(slot);
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdU16String(item.text);
    case Qt::DecorationRole: {
        if (!imageList)
            return {};
        const int image = slot == caret ? item.selectedImage : item.image;
        if (image < 0)
            return {};
        // The overlay number sits in bits 8 to 11 of the state: 0x0200 gives overlay 2.
        const int overlay = static_cast<int>((item.state & TVIS_OVERLAYMASK) >> 8);
        const QPixmap pixmap = ImageListPixmap(imageList, image, overlay);
        if (pixmap.isNull())
            return {};
        return pixmap;
    }
    default:
        return {};
    }
}

Qt::ItemFlags TreeItemModel::flags(const QModelIndex& index) const {
    if (LiveSlotOf(index) == TreeItemStore::kNone)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
