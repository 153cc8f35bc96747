#pragma once
// The rows of a list view as plain data. A list may hold a folder of 100,000 files, so a row is
// small and cheap to fill: its sub-item texts share one block, the blocks of all rows lie packed
// in a few large pages the store owns (no heap block per row, and emptying the list frees a page
// at a time), and the rows sit in a deque, where inserting at either end (the shell inserts every
// row at the top) costs the same for every row.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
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

    // The count is kept, and the top row (where the shell puts each new one) reached directly:
    // the deque works both out by division.
    std::size_t size() const { return rowCount; }
    bool empty() const { return rowCount == 0; }
    ListRow& operator[](std::size_t row) { return row == 0 ? rows.front() : rows[row]; }
    const ListRow& operator[](std::size_t row) const { return row == 0 ? rows.front() : rows[row]; }
    auto begin() { return rows.begin(); }
    auto end() { return rows.end(); }
    auto begin() const { return rows.begin(); }
    auto end() const { return rows.end(); }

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
        ordered.reserve(rows.size());
        for (std::size_t position = 0; position < rows.size(); ++position)
            ordered.push_back(rows[rowAt(position)]);
        std::copy(ordered.begin(), ordered.end(), rows.begin());
    }

    // Bytes the texts hold in the pages (for measurements and tests): live, and given up by
    // changed or deleted rows and not yet reclaimed.
    std::size_t LiveTextBytes() const { return liveBytes; }
    std::size_t DeadTextBytes() const { return deadBytes; }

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

    std::deque<ListRow> rows;
    std::size_t rowCount = 0;
    // The last page takes new blocks; earlier pages are full, or hold one oversized block.
    std::vector<Page> pages;
    std::size_t liveBytes = 0;
    std::size_t deadBytes = 0;
    // Where SetText composes a row's new block.
    std::vector<std::byte> scratch;
};
