/*
 * Gathers typed characters into a prefix and searches the rows for it once round, starting near
 * the focused row. The prefix is dropped when the pause was too long, and the time of each
 * character starts the interval anew.
 */
#include "platform/comctl/ListTypeAhead.h"

#include <algorithm>

bool ListTypeAhead::Continues(std::int64_t now, std::int64_t interval) const {
    return !prefix.empty() && now - lastTyped <= interval;
}

int ListTypeAhead::Type(char16_t typed, std::int64_t now, std::int64_t interval, int focused,
                        int rowCount, const RowMatch& matches) {
    if (!Continues(now, interval))
        prefix.clear();
    lastTyped = now;
    prefix += typed;
    if (rowCount <= 0)
        return -1;
    const bool oneLetter =
        std::all_of(prefix.begin(), prefix.end(), [&](char16_t unit) { return unit == prefix[0]; });
    const std::u16string_view wanted =
        oneLetter ? std::u16string_view(prefix).substr(0, 1) : std::u16string_view(prefix);
    // A longer prefix may still match the focused row; one letter moves on past it.
    int start = oneLetter ? focused + 1 : focused;
    // With 5 rows and row 4 focused, one letter would start at 5 and so wraps to 0.
    if (start < 0 || start >= rowCount)
        start = 0;
    for (int step = 0; step < rowCount; ++step) {
        const int row = (start + step) % rowCount;
        if (matches(row, wanted))
            return row;
    }
    return -1;
}
