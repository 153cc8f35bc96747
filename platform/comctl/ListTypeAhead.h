#pragma once
// Internal to platform/comctl: a list view's type-ahead. Characters typed within the interval of
// each other gather into a prefix, and the search finds the first row from the focused one whose
// text starts with it. A first character, or the same character typed again and again, moves on
// to the next such row after the focused one, so that repeating a letter walks the rows that
// start with it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class ListTypeAhead {
public:
    // Whether a row's text starts with the prefix (the comparison's case rule is the caller's).
    using RowMatch = std::function<bool(int row, std::u16string_view prefix)>;

    // The row that the typed character leads to, or -1 when none matches (the typed text is
    // kept, so that the next character extends it). Times are in milliseconds; `focused` is -1
    // without a focused row.
    int Type(char16_t typed, std::int64_t now, std::int64_t interval, int focused, int rowCount,
             const RowMatch& matches);
    // Whether a character would continue the text typed so far rather than start anew.
    bool Continues(std::int64_t now, std::int64_t interval) const;

private:
    std::u16string prefix;
    std::int64_t lastTyped = 0;
};
