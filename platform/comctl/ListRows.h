#pragma once
// The rows of a list view as plain data. A list may hold a folder of 100,000 files, so a row is
// small: its sub-item texts share one heap block, and the rows sit in a deque, where inserting
// at either end (the shell inserts every row at the top) costs the same for every row.

#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/win/BaseTypes.h"

// The texts of one row's sub-items in a single block: a count, the end offset of each text,
// then the texts' units one after another, without terminators.
class ListCellTexts {
public:
    ListCellTexts() = default;
    ~ListCellTexts();
    ListCellTexts(ListCellTexts&& other) noexcept : block(other.block) { other.block = nullptr; }
    ListCellTexts& operator=(ListCellTexts&& other) noexcept;
    ListCellTexts(const ListCellTexts&) = delete;
    ListCellTexts& operator=(const ListCellTexts&) = delete;

    // Empty for a sub-item that has no text.
    std::u16string_view Text(int subItem) const;
    void SetText(int subItem, std::u16string_view text);
    // Bytes of the heap block, for measurements.
    size_t BlockBytes() const;

private:
    uint32_t Count() const { return block ? block[0] : 0; }

    uint32_t* block = nullptr;
};

struct ListRow {
    LPARAM param = 0;
    int image = 0;
    UINT state = 0;
    ListCellTexts texts;
};

using ListRowStore = std::deque<ListRow>;
