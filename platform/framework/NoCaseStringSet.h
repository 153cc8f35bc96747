#pragma once
// A set of wide strings in which two strings are one when WideCompareNoCase finds them equal:
// they differ at most in the case of the letters A to Z. A lookup answers what comparing the
// string with every entry in turn would answer, in time that does not grow with the entries.
// Strings are taken up to their first NUL, as the comparison reads them.
//
// A fill looks up every item of a folder that may hold 100,000, so the set keeps its entries'
// folded texts packed in one buffer and its table in 8-byte slots: a lookup meets about two
// cache lines and makes no allocation, and adding an entry allocates only as the buffers grow.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/BaseTypes.h"

class NoCaseStringSet {
public:
    // Room for `count` entries of `units` code units in all, so that adding them grows nothing.
    void Reserve(std::size_t count, std::size_t units = 0);
    // A null pointer is the empty string.
    void Add(LPCWSTR text);
    bool Contains(LPCWSTR text) const;
    std::size_t Size() const { return count; }
    void Clear();

private:
    struct Slot {
        // The hash's high half with the low bit set; 0 marks a free slot.
        std::uint32_t tag = 0;
        // Where the entry's length stands in `texts`.
        std::uint32_t start = 0;
    };

    // Folds the text into `folded` and returns its hash.
    static std::uint64_t Fold(std::u16string_view text, std::u16string& folded);
    std::u16string_view Entry(std::uint32_t start) const;
    // The index of the slot that holds the folded text, or of the free slot where it would go.
    std::size_t Find(std::u16string_view folded, std::uint64_t hash) const;
    void Grow(std::size_t capacity);

    std::vector<Slot> table;
    // Every entry's folded text, one after another, each after its length in two units (low
    // half first), so that a comparison reads one place.
    std::u16string texts;
    std::size_t count = 0;
};
