#pragma once
// The tree view's items in plain C++: one record per item in a slot table, the children of each
// item in order, and handles that name a slot together with its generation, so that a deleted
// item's handle never names another item (slots are reused, generations are not).

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/comctl/ViewRecords.h"

class TreeItemStore {
public:
    using Slot = std::uint32_t;
    // The hidden root: its children are the top-level items.
    static constexpr Slot kRoot = 0;
    static constexpr Slot kNone = UINT32_MAX;
    // cChildren was never given: the expand button follows the real children.
    static constexpr int kChildrenAuto = INT_MIN;

    struct Item {
        std::u16string text;
        LPARAM lParam = 0;
        std::vector<Slot> children;
        Slot parent = kNone;
        std::uint32_t row = 0; // index in the parent's children
        std::uint32_t generation = 0;
        int image = 0;
        int selectedImage = 0;
        UINT state = 0; // TVIS_ bits; TVIS_SELECTED is the caret's and not stored
        int cChildren = kChildrenAuto;
        bool alive = false;
        bool deleteNotified = false;
    };

    TreeItemStore();

    // The slot of a live item's handle; kNone for null, special or stale handles.
    Slot Resolve(HTREEITEM handle) const;
    HTREEITEM HandleOf(Slot slot) const;
    bool IsLive(Slot slot) const { return slot < items.size() && items[slot].alive; }

    Item& At(Slot slot) { return items[slot]; }
    const Item& At(Slot slot) const { return items[slot]; }

    // A new live item, not yet linked. References to items may move.
    Slot Allocate();
    // Links an unlinked item into the parent's children at the row (clamped to the end).
    void Link(Slot slot, Slot parent, std::uint32_t row);
    void Unlink(Slot slot);
    // Frees an unlinked item without children; its handle turns stale.
    void Free(Slot slot);
    // Puts the parent's children in the given order (a permutation of them).
    void Reorder(Slot parent, std::vector<Slot> order);

    std::size_t LiveCount() const { return liveCount; }
    std::size_t SlotCount() const { return items.size(); }

    bool HasButton(Slot slot) const;
    int ReportedChildren(Slot slot) const;
    bool IsExpanded(Slot slot) const;
    // Depth below the hidden root (top-level items: 0).
    int Depth(Slot slot) const;
    // Whether every ancestor is expanded, so that the item shows.
    bool IsShown(Slot slot) const;
    // Items in display order over expanded items; kNone at either end.
    Slot NextShown(Slot slot) const;
    Slot PreviousShown(Slot slot) const;
    Slot LastShown() const;

private:
    std::vector<Item> items;
    std::vector<Slot> freeSlots;
    std::size_t liveCount = 0;
};
