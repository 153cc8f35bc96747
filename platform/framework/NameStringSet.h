#pragma once
// A set of names in which two names are one as its NameMatching compares them: exactly, or, with
// FoldAToZ, when WideCompareNoCase finds them equal (they differ at most in the case of the
// letters A to Z). A lookup answers what comparing the name with every entry in turn would
// answer, in time that does not grow with the entries.
// Strings are taken up to their first NUL, as the comparison reads them.
//
// A fill looks up every item of a folder that may hold 100,000, and a miss in memory costs more
// than the rest of a lookup, so the set keeps its entries' folded texts packed in one buffer in
// the order they were added, its table in 8-byte slots, and a small bit filter in front:
// - most strings that are not in the set are answered by the filter alone;
// - a string equal to the entry after the one last found is answered from that entry, which
//   lies next in the buffer, so names looked up in the order the set was written (a folder's
//   project set is written in the list's name order) are found without a table probe;
// - anything else takes one probe of the table, and the entry's text.
// Lookups make no allocation; adding allocates only as the buffers grow. One thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shellapi/NameMatching.h"
#include "platform/win/BaseTypes.h"

class NameStringSet {
public:
    explicit NameStringSet(NameMatching matching = NameMatching::Exact) : matching(matching) {}

    NameMatching Matching() const { return matching; }
    // Room for `count` entries of `units` code units in all, so that adding them grows nothing.
    void Reserve(std::size_t count, std::size_t units = 0);
    // A null pointer is the empty string.
    void Add(LPCWSTR text);
    bool Contains(LPCWSTR text) const;
    std::size_t Size() const { return count; }
    void Clear();
    // Empties the set and gives it another matching.
    void Reset(NameMatching newMatching);

private:
    struct Slot {
        // The hash's high half with the low bit set; 0 marks a free slot.
        std::uint32_t tag = 0;
        // Where the entry's length stands in `texts`.
        std::uint32_t start = 0;
    };

    // The text as the matching sees it, into `folded`, and its hash.
    std::uint64_t Fold(std::u16string_view text, std::u16string& folded) const;
    std::u16string_view Entry(std::uint32_t start) const;
    // The index of the slot that holds the folded text, or of the free slot where it would go.
    std::size_t Find(std::u16string_view folded, std::uint64_t hash) const;
    void Grow(std::size_t capacity);
    // Whether all three of the hash's bits are set in the filter.
    bool InFilter(std::uint64_t hash) const;
    void AddToFilter(std::uint64_t hash);

    NameMatching matching;
    std::vector<Slot> table;
    // Every entry's folded text, one after another, each after its length in two units (low
    // half first), so that a comparison reads one place.
    std::u16string texts;
    std::size_t count = 0;
    // Eight bits per slot of the table, three of them set per entry.
    std::vector<std::uint64_t> filter;
    // Where the entry after the last one found starts in `texts`.
    mutable std::size_t nextEntry = 0;
};
