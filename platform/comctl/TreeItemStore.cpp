/*
 * Keeps the tree in a table of slots, where an item knows its parent and its row and a parent
 * lists its children in order. An item is made with Allocate, joined to the tree with Link, and
 * leaves through Unlink and then Free, which offers the slot for reuse. Handles pair the slot with
 * a generation that rises at each reuse, so Resolve can refuse old ones. The walking methods find
 * neighbours in display order from parent, row and the expanded bit, without a separate list of
 * visible rows.
 */
#include "platform/comctl/TreeItemStore.h"

#include <algorithm>

namespace {

// Generations stay below the special handles' range (TVI_ROOT and friends).
constexpr std::uint32_t kLastGeneration = 0x7FFFFFFF;

} // namespace

TreeItemStore::TreeItemStore() {
    // Slot 0 becomes the hidden root. It is marked expanded and is not included in liveCount.
    items.emplace_back();
    items[kRoot].alive = true;
    items[kRoot].generation = 1;
    items[kRoot].state = TVIS_EXPANDED;
}

// The low 32 bits are the slot and the high 32 the generation: 0x0000000300000005 is slot 5 in
// generation 3. Null has slot 0, which is the root and refused. This packing needs 64-bit
// pointers.
TreeItemStore::Slot TreeItemStore::Resolve(HTREEITEM handle) const {
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    const auto slot = static_cast<Slot>(value & 0xFFFFFFFFu);
    const auto generation = static_cast<std::uint32_t>(value >> 32);
    if (slot == kRoot || slot >= items.size())
        return kNone;
    const Item& item = items[slot];
    return item.alive && item.generation == generation ? slot : kNone;
}

HTREEITEM TreeItemStore::HandleOf(Slot slot) const {
    if (slot == kRoot || !IsLive(slot))
        return nullptr;
    const std::uintptr_t value = (static_cast<std::uintptr_t>(items[slot].generation) << 32) | slot;
    return reinterpret_cast<HTREEITEM>(value);
}

TreeItemStore::Slot TreeItemStore::Allocate() {
    Slot slot;
    if (!freeSlots.empty()) {
        slot = freeSlots.back();
        freeSlots.pop_back();
    } else {
        slot = static_cast<Slot>(items.size());
        items.emplace_back();
    }
    Item& item = items[slot];
    item.alive = true;
    // A fresh record starts at 0, so the first handle of a slot carries generation 1.
    item.generation++;
    ++liveCount;
    return slot;
}

void TreeItemStore::Link(Slot slot, Slot parent, std::uint32_t row) {
    std::vector<Slot>& siblings = items[parent].children;
    row = std::min<std::uint32_t>(row, static_cast<std::uint32_t>(siblings.size()));
    items[slot].parent = parent;
    if (row == siblings.size()) {
        // Fills append: no sibling moves.
        siblings.push_back(slot);
        items[slot].row = row;
        return;
    }
    siblings.insert(siblings.begin() + row, slot);
    // Starts at the inserted item itself, which gets its row here along with the siblings pushed
    // back behind it.
    for (auto index = static_cast<std::size_t>(row); index < siblings.size(); ++index)
        items[siblings[index]].row = static_cast<std::uint32_t>(index);
}

void TreeItemStore::Unlink(Slot slot) {
    Item& item = items[slot];
    if (item.parent == kNone)
        return;
    std::vector<Slot>& siblings = items[item.parent].children;
    // Removing the last child leaves the loop below nothing to renumber, which is why bulk
    // deletion works from the end.
    siblings.erase(siblings.begin() + item.row);
    for (auto index = static_cast<std::size_t>(item.row); index < siblings.size(); ++index)
        items[siblings[index]].row = static_cast<std::uint32_t>(index);
    item.parent = kNone;
    item.row = 0;
}

void TreeItemStore::Free(Slot slot) {
    Item& item = items[slot];
    const std::uint32_t generation = item.generation;
    // The record is emptied but keeps its generation. The next Allocate raises it, say from 3 to
    // 4, and handles made with 3 stop resolving.
    item = Item();
    item.generation = generation;
    --liveCount;
    // A slot whose generations are used up is retired rather than reused.
    if (generation < kLastGeneration)
        freeSlots.push_back(slot);
}

void TreeItemStore::Reorder(Slot parent, std::vector<Slot> order) {
    // Rows are written first, as the order is moved away afterwards. A list that is not a
    // permutation would leave rows and children disagreeing.
    for (std::size_t index = 0; index < order.size(); ++index)
        items[order[index]].row = static_cast<std::uint32_t>(index);
    items[parent].children = std::move(order);
}

// A count given by the owner wins over the real children: 1 shows a button on an item still empty,
// so it can be filled on expansion, and 0 hides it even when children exist.
bool TreeItemStore::HasButton(Slot slot) const {
    const Item& item = items[slot];
    if (item.cChildren == kChildrenAuto)
        return !item.children.empty();
    return item.cChildren != 0;
}

int TreeItemStore::ReportedChildren(Slot slot) const {
    const Item& item = items[slot];
    if (item.cChildren == kChildrenAuto)
        return item.children.empty() ? 0 : 1;
    return item.cChildren;
}

bool TreeItemStore::IsExpanded(Slot slot) const {
    return (items[slot].state & TVIS_EXPANDED) != 0;
}

int TreeItemStore::Depth(Slot slot) const {
    // Starting at -1 makes a top-level item 0 after one step and its child 1.
    int depth = -1;
    for (Slot at = slot; at != kRoot && at != kNone; at = items[at].parent)
        ++depth;
    return depth;
}

bool TreeItemStore::IsShown(Slot slot) const {
    for (Slot at = items[slot].parent; at != kRoot; at = items[at].parent)
        if (at == kNone || !IsExpanded(at))
            return false;
    return true;
}

// Goes into an open item first, else climbs until some ancestor has a next sibling. With A open
// over A1 and A2, followed by B, the order is A, A1, A2, B; from A2 the climb reaches A and then
// B. The item must be linked.
TreeItemStore::Slot TreeItemStore::NextShown(Slot slot) const {
    const Item& item = items[slot];
    if (IsExpanded(slot) && !item.children.empty())
        return item.children.front();
    for (Slot at = slot; at != kRoot && at != kNone; at = items[at].parent) {
        const std::vector<Slot>& siblings = items[items[at].parent].children;
        if (items[at].row + 1 < siblings.size())
            return siblings[items[at].row + 1];
    }
    return kNone;
}

// A first child is preceded by its parent. Otherwise the answer is the deepest last open
// descendant of the previous sibling, so B in the tree above is preceded by A2.
TreeItemStore::Slot TreeItemStore::PreviousShown(Slot slot) const {
    const Item& item = items[slot];
    if (item.row == 0)
        return item.parent == kRoot ? kNone : item.parent;
    Slot at = items[item.parent].children[item.row - 1];
    while (IsExpanded(at) && !items[at].children.empty())
        at = items[at].children.back();
    return at;
}

TreeItemStore::Slot TreeItemStore::LastShown() const {
    Slot at = kRoot;
    while ((at == kRoot || IsExpanded(at)) && !items[at].children.empty())
        at = items[at].children.back();
    return at == kRoot ? kNone : at;
}
