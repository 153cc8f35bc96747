/*
 * Keeps a set of wide strings that are compared either exactly or with case folded, and answers
 * membership quickly. Folded texts lie end to end in one buffer, and an open-addressed table holds
 * a tag and a start offset for each. Adding grows the table first, then appends the text and marks
 * its hash in a bit filter. A lookup tries that filter first, then the entry after the last one
 * found, and only then the table.
 */
#include "platform/framework/NameStringSet.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/framework/Exceptions.h"
#include "platform/framework/String.h"

namespace {

// Null counts as the empty string, which can itself be an entry.
std::u16string_view ViewOf(LPCWSTR text) {
    return text ? std::u16string_view(text) : std::u16string_view();
}

bool SameUnits(std::u16string_view one, std::u16string_view other) {
    return one.size() == other.size() &&
           std::memcmp(one.data(), other.data(), one.size() * sizeof(WCHAR)) == 0;
}

// The lowest bit is forced on so that no tag is 0, the mark of a free slot. The tag comes from the
// hash's upper half because the lower bits already choose the slot.
std::uint32_t TagOf(std::uint64_t hash) {
    return static_cast<std::uint32_t>(hash >> 32) | 1u;
}

} // namespace

std::uint64_t NameStringSet::Fold(std::u16string_view text, std::u16string& folded) const {
    // FNV-1a over the folded code units, then a full mix: FNV's low bits, which pick the slot,
    // depend only on the units' low bits, and names of one folder differ in few of those.
    folded.resize(text.size());
    std::uint64_t hash = 14695981039346656037ull;
    const bool fold = matching == NameMatching::FoldAToZ;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const WCHAR character = fold ? FoldNoCase(text[index]) : text[index];
        folded[index] = character;
        hash ^= character;
        hash *= 1099511628211ull;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    return hash ^ (hash >> 33);
}

// Two units before the text hold its length, low half first: 70000 is stored as 4464 and 1.
std::u16string_view NameStringSet::Entry(std::uint32_t start) const {
    const std::size_t length = texts[start] | static_cast<std::size_t>(texts[start + 1]) << 16;
    return std::u16string_view(texts.data() + start + 2, length);
}

// Gives the slot of the match, or the free slot where the text would go. The table must have a
// power of two of slots, at least one of them free, or the loop would not end.
std::size_t NameStringSet::Find(std::u16string_view folded, std::uint64_t hash) const {
    const std::size_t mask = table.size() - 1;
    const std::uint32_t tag = TagOf(hash);
    for (std::size_t index = static_cast<std::size_t>(hash) & mask;; index = (index + 1) & mask) {
        const Slot& slot = table[index];
        if (slot.tag == 0)
            return index;
        if (slot.tag == tag && SameUnits(Entry(slot.start), folded))
            return index;
    }
}

bool NameStringSet::InFilter(std::uint64_t hash) const {
    const std::size_t bits = filter.size() * 64 - 1;
    // An odd step keeps the three probed bits distinct, since the number of bits is a power of
    // two.
    const std::uint64_t step = (hash >> 32) | 1;
    for (int probe = 0; probe < 3; ++probe, hash += step) {
        const std::size_t bit = static_cast<std::size_t>(hash) & bits;
        if (!(filter[bit / 64] & (std::uint64_t{1} << (bit % 64))))
            return false;
    }
    return true;
}

void NameStringSet::AddToFilter(std::uint64_t hash) {
    const std::size_t bits = filter.size() * 64 - 1;
    const std::uint64_t step = (hash >> 32) | 1;
    for (int probe = 0; probe < 3; ++probe, hash += step) {
        const std::size_t bit = static_cast<std::size_t>(hash) & bits;
        filter[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
}

void NameStringSet::Grow(std::size_t capacity) {
    std::vector<Slot> old = std::move(table);
    table.assign(capacity, Slot{});
    // Eight filter bits per slot, so 16 slots get two words.
    filter.assign(capacity / 8, 0);
    const std::size_t mask = capacity - 1;
    std::u16string folded;
    for (const Slot& slot : old) {
        if (slot.tag == 0)
            continue;
        // Slots don't keep the full hash, so it is computed again from the stored text; folding
        // that a second time changes nothing.
        const std::uint64_t hash = Fold(Entry(slot.start), folded);
        std::size_t index = static_cast<std::size_t>(hash) & mask;
        while (table[index].tag != 0)
            index = (index + 1) & mask;
        table[index] = slot;
        AddToFilter(hash);
    }
}

void NameStringSet::Reserve(std::size_t entries, std::size_t units) {
    texts.reserve(units + 2 * entries);
    // At most half the slots are taken, so a probe ends soon.
    const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, entries * 2));
    if (capacity > table.size())
        Grow(capacity);
}

void NameStringSet::Add(LPCWSTR text) {
    thread_local std::u16string folded;
    const std::uint64_t hash = Fold(ViewOf(text), folded);
    // Growing comes before Find, whose slot reference it would invalidate. With 16 slots the ninth
    // entry needs 18, so the table goes to 32.
    if (table.size() < (count + 1) * 2)
        Grow(std::bit_ceil(std::max<std::size_t>(16, (count + 1) * 2)));
    Slot& slot = table[Find(folded, hash)];
    if (slot.tag != 0)
        return;
    // Slots hold 32-bit offsets. The check precedes any change to the slot, so a refused text
    // leaves the entries as they were.
    if (texts.size() + folded.size() + 2 > UINT32_MAX)
        ThrowInvalidArgException();
    slot = Slot{TagOf(hash), static_cast<std::uint32_t>(texts.size())};
    texts += static_cast<WCHAR>(folded.size() & 0xFFFF);
    texts += static_cast<WCHAR>(folded.size() >> 16);
    texts += folded;
    AddToFilter(hash);
    ++count;
}

bool NameStringSet::Contains(LPCWSTR text) const {
    if (count == 0)
        return false;
    thread_local std::u16string folded;
    const std::uint64_t hash = Fold(ViewOf(text), folded);
    if (!InFilter(hash))
        return false;
    const auto found = [&](std::size_t start) {
        nextEntry = start + 2 + Entry(static_cast<std::uint32_t>(start)).size();
        return true;
    };
    // Lookups in the order of insertion match here without probing the table.
    if (nextEntry < texts.size() && SameUnits(Entry(static_cast<std::uint32_t>(nextEntry)), folded))
        return found(nextEntry);
    const Slot& slot = table[Find(folded, hash)];
    return slot.tag != 0 && found(slot.start);
}

void NameStringSet::Clear() {
    table.clear();
    filter.clear();
    texts.clear();
    count = 0;
    nextEntry = 0;
}

void NameStringSet::Reset(NameMatching newMatching) {
    // Entries were folded under the old rule, so they can't outlive it.
    Clear();
    matching = newMatching;
}
