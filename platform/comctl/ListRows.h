#pragma once
// The rows of a list view as plain data. A list may hold a folder of 100,000 files, so a row is
// small and cheap to fill: its sub-item texts share one block, the blocks of all rows lie packed
// in a few large pages the store owns (no heap block per row, and emptying the list frees a page
// at a time), and the rows sit in one array around a gap. Rows go in and out at the gap, which
// moves to where the change is: inserting every row at the top (as the shell does) and deleting
// rows one after another from the front towards the end (as a move of the selected rows does)
// each cost the distance the gap travels, so a whole pass costs one walk over the rows.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/BaseTypes.h"

// One sub-item's text as the row keeps it: one byte per unit when every unit of the row's texts
// fits in one (Latin-1), two otherwise.
class ListCellText {
public:
    ListCellText() = default;
    ListCellText(const void* units, std::size_t length, bool wide)
        : units(units), length(length), wide(wide) {}

    std::size_t size() const { return length; }
    bool empty() const { return length == 0; }
    bool IsWide() const { return wide; }
    // The units, as Latin-1 bytes when not wide, else as UTF-16.
    const char* Narrow() const { return static_cast<const char*>(units); }
    const char16_t* Wide() const { return static_cast<const char16_t*>(units); }
    // Copies the first `count` units (at most size()).
    void CopyTo(char16_t* out, std::size_t count) const;
    std::u16string ToString() const;

private:
    const void* units = nullptr;
    std::size_t length = 0;
    bool wide = false;
};

// A row's view of its texts' block in the store; the store alone changes it.
class ListCellTexts {
public:
    // Empty for a sub-item that has no text.
    ListCellText Text(int subItem) const;

private:
    friend class ListRowStore;
    std::byte* block = nullptr;
};

struct ListRow {
    LPARAM param = 0;
    int image = 0;
    UINT state = 0;
    ListCellTexts texts;
};

class ListRowStore {
public:
    ListRowStore() = default;
    ListRowStore(const ListRowStore&) = delete;
    ListRowStore& operator=(const ListRowStore&) = delete;

    template <typename Store, typename Row>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ListRow;
        using difference_type = std::ptrdiff_t;
        using pointer = Row*;
        using reference = Row&;

        Iterator(Store* store, std::size_t row) : store(store), row(row) {}
        Row& operator*() const { return (*store)[row]; }
        Row* operator->() const { return &(*store)[row]; }
        Iterator& operator++() {
            ++row;
            return *this;
        }
        bool operator==(const Iterator& other) const { return row == other.row; }

    private:
        Store* store;
        std::size_t row;
    };

    std::size_t size() const { return rowSlots.size() - (gapEnd - gapBegin); }
    bool empty() const { return size() == 0; }
    ListRow& operator[](std::size_t row) { return rowSlots[SlotOf(row)]; }
    const ListRow& operator[](std::size_t row) const { return rowSlots[SlotOf(row)]; }
    auto begin() { return Iterator<ListRowStore, ListRow>(this, 0); }
    auto end() { return Iterator<ListRowStore, ListRow>(this, size()); }
    auto begin() const { return Iterator<const ListRowStore, const ListRow>(this, 0); }
    auto end() const { return Iterator<const ListRowStore, const ListRow>(this, size()); }

    // A row with its param, image and state; its texts start empty.
    void Insert(std::size_t position, LPARAM param, int image, UINT state);
    void Erase(std::size_t row);
    void Clear();
    // Empty texts past the last non-empty one take no room.
    void SetText(std::size_t row, int subItem, std::u16string_view text);
    // Puts the rows in a new order: rowAt(i) is the row that goes to position i, each row once.
    template <typename RowAt>
    void Reorder(RowAt rowAt) {
        std::vector<ListRow> ordered;
        ordered.reserve(size());
        for (std::size_t position = 0; position < size(); ++position)
            ordered.push_back((*this)[rowAt(position)]);
        rowSlots.swap(ordered);
        gapBegin = gapEnd = rowSlots.size();
    }

    // Bytes the texts hold in the pages (for measurements and tests): live, and given up by
    // changed or deleted rows and not yet reclaimed.
    std::size_t LiveTextBytes() const { return liveBytes; }
    std::size_t DeadTextBytes() const { return deadBytes; }
    // Rows copied from one slot to another so far, by the gap's moves and the array's growth.
    std::size_t MovedRows() const { return movedRows; }

private:
    struct Page {
        std::unique_ptr<std::byte[]> memory;
        std::size_t capacity = 0;
        std::size_t used = 0;
    };

    // The common fill: the row's next text, when its block ends the current page (or it has
    // none yet) and every unit fits in a byte, grows the block where it lies. False when not.
    bool AppendInPlace(ListRow& row, std::uint32_t index, std::u16string_view text);
    // Any other change: the row's block made anew.
    void RebuildText(std::size_t row, std::uint32_t index, std::u16string_view text);
    std::byte* Allocate(std::size_t bytes);
    // Gives a block up; the last block of the current page is reclaimed at once.
    void Release(std::byte* block);
    // Copies every row's block into fresh pages once more bytes are dead than live.
    void CompactIfWasteful();
    std::byte* AllocateIn(std::vector<Page>& target, std::size_t bytes);

    std::size_t SlotOf(std::size_t row) const {
        return row < gapBegin ? row : row + gapEnd - gapBegin;
    }
    // Moves the gap so that it starts before the row at `position`.
    void MoveGapTo(std::size_t position);
    // Makes the array larger, with the gap at `position`.
    void Grow(std::size_t position);

    // The rows in order, with the unused rowSlots [gapBegin, gapEnd) among them.
    std::vector<ListRow> rowSlots;
    std::size_t gapBegin = 0;
    std::size_t gapEnd = 0;
    std::size_t movedRows = 0;
    // The last page takes new blocks; earlier pages are full, or hold one oversized block.
    std::vector<Page> pages;
    std::size_t liveBytes = 0;
    std::size_t deadBytes = 0;
    // Where SetText composes a row's new block.
    std::vector<std::byte> scratch;
};
