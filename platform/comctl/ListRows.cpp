/*
 * Stores a list's rows in a gap array and their texts in packed blocks inside shared pages.
 * SetText first tries to lengthen the row's block where it lies; failing that, it composes a new
 * block in scratch, releases the old one and allocates room for the new. Released blocks are taken
 * back at once or counted as dead, and the dead count decides when all blocks are copied to fresh
 * pages. A ListCellText points straight into a block, so it must not be kept across a text change,
 * an erase or a clear.
 */
#include "platform/comctl/ListRows.h"

#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A row's block: a 32-bit word (the text count above two flags: bit 0 two-byte units, bit 1
// 32-bit ends), the end offset of each text in units (16 bits while the texts' units fit),
// then the units one after another, without terminators. Blocks start on 4-byte boundaries.

static_assert(std::is_trivially_copyable_v<ListRow>, "the gap moves rows as bytes");

namespace {

constexpr std::uint32_t kWideUnits = 1;
constexpr std::uint32_t kWideEnds = 2;
constexpr std::size_t kHeaderBytes = 4;
constexpr std::size_t kPageBytes = 16 * 1024;
// A block larger than this gets a page of its own.
constexpr std::size_t kOwnPageBytes = kPageBytes / 4;

std::uint32_t ReadWord(const std::byte* at) {
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

void WriteWord(std::byte* at, std::uint32_t word) {
    std::memcpy(at, &word, sizeof word);
}

// Reads a block's header once and finds its parts from it; a null block counts as zero texts. End
// and Text need an index below count. For the narrow texts "ab", "" and "cde" the header is 3 << 2
// = 12, the ends are 2, 2 and 5, and the units start at byte 4 + 3 * 2 = 10.
struct Layout {
    std::uint32_t count = 0;
    bool wide = false;
    bool wideEnds = false;
    const std::byte* block = nullptr;

    explicit Layout(const std::byte* of) : block(of) {
        if (!block)
            return;
        const std::uint32_t header = ReadWord(block);
        count = header >> 2;
        wide = header & kWideUnits;
        wideEnds = header & kWideEnds;
    }

    std::size_t End(std::uint32_t index) const {
        if (wideEnds)
            return ReadWord(block + kHeaderBytes + 4 * index);
        std::uint16_t end;
        std::memcpy(&end, block + kHeaderBytes + 2 * index, sizeof end);
        return end;
    }
    std::size_t Start(std::uint32_t index) const { return index == 0 ? 0 : End(index - 1); }
    std::size_t Units() const { return count == 0 ? 0 : End(count - 1); }
    std::size_t UnitBytes() const { return wide ? 2 : 1; }
    const std::byte* UnitsBase() const { return block + kHeaderBytes + count * (wideEnds ? 4 : 2); }
    ListCellText Text(std::uint32_t index) const {
        const std::size_t start = Start(index);
        return {UnitsBase() + start * UnitBytes(), End(index) - start, wide};
    }
};

// A block does not store its size, so Release and compaction compute it again from the header and
// ends. Allocation must use the same rounding, or the byte counts and the test for a page's last
// block go wrong. Three narrow texts with 5 units take 4 + 6 + 5 = 15 bytes, rounded to 16.
std::size_t RoundedBlockBytes(std::uint32_t count, bool wideEnds, std::size_t units, bool wide) {
    const std::size_t bytes = kHeaderBytes + count * (wideEnds ? 4 : 2) + units * (wide ? 2 : 1);
    return (bytes + 3) & ~std::size_t{3};
}

std::size_t RoundedBlockBytes(const Layout& layout) {
    return RoundedBlockBytes(layout.count, layout.wideEnds, layout.Units(), layout.wide);
}

bool HasWideUnit(const char16_t* units, std::size_t count) {
    // The OR of all units exceeds 0xFF exactly when at least one of them does, so one comparison
    // at the end is enough.
    char16_t all = 0;
    for (std::size_t index = 0; index < count; ++index)
        all |= units[index];
    return all > 0xFF;
}

// Copies each unit's low byte; false when some unit needs two bytes (what was copied is then of
// no use). The last eight (or four) units go as one, overlapping the ones before: no unit loop.
bool NarrowInto(unsigned char* out, const char16_t* units, std::size_t count) {
#if defined(__SSE2__)
    if (count >= 4) {
        __m128i all = _mm_setzero_si128();
        if (count >= 8) {
            auto narrowEight = [&](std::size_t at) {
                const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
                all = _mm_or_si128(all, eight);
                // Packing keeps values up to 0xFF and clamps others; a clamped unit still shows in
                // the high bytes gathered in `all`.
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + at),
                                 _mm_packus_epi16(eight, eight));
            };
            std::size_t at = 0;
            for (; at + 8 <= count; at += 8)
                narrowEight(at);
            // With 11 units the loop narrows 0 to 7 and this call narrows 3 to 10. Units 3 to 7
            // are written twice with the same bytes.
            if (at < count)
                narrowEight(count - 8);
        } else {
            auto narrowFour = [&](std::size_t at) {
                const __m128i four = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(units + at));
                all = _mm_or_si128(all, four);
                const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(four, four));
                std::memcpy(out + at, &bytes, sizeof bytes);
            };
            narrowFour(0);
            narrowFour(count - 4);
        }
        // Succeeds when all high bytes are zero. After the four-unit path the upper half of `all`
        // is zero as well, so it does not disturb the test.
        const __m128i highBytes = _mm_and_si128(all, _mm_set1_epi16(static_cast<short>(0xFF00)));
        return _mm_movemask_epi8(_mm_cmpeq_epi8(highBytes, _mm_setzero_si128())) == 0xFFFF;
    }
#endif
    char16_t all = 0;
    for (std::size_t at = 0; at < count; ++at) {
        all |= units[at];
        out[at] = static_cast<unsigned char>(units[at]);
    }
    return all <= 0xFF;
}

// Appends a text's units at `out` in the block's unit width.
void PutUnits(std::byte* out, bool wide, const ListCellText& text) {
    if (text.IsWide() && wide) {
        std::memcpy(out, text.Wide(), text.size() * 2);
    } else if (text.IsWide()) {
        // The units that needed two bytes have gone from the row.
        auto* narrow = reinterpret_cast<unsigned char*>(out);
        for (std::size_t index = 0; index < text.size(); ++index)
            narrow[index] = static_cast<unsigned char>(text.Wide()[index]);
    } else if (wide) {
        for (std::size_t index = 0; index < text.size(); ++index) {
            // The cast to unsigned char comes first: where char is signed, 0xE9 would otherwise
            // widen to 0xFFE9 instead of 0x00E9.
            const char16_t unit = static_cast<unsigned char>(text.Narrow()[index]);
            std::memcpy(out + 2 * index, &unit, 2);
        }
    } else {
        std::memcpy(out, text.Narrow(), text.size());
    }
}

void PutUnits(std::byte* out, bool wide, std::u16string_view text) {
    if (wide) {
        std::memcpy(out, text.data(), text.size() * 2);
        return;
    }
    // The block is narrow only when the text is.
    NarrowInto(reinterpret_cast<unsigned char*>(out), text.data(), text.size());
}

} // namespace

void ListCellText::CopyTo(char16_t* out, std::size_t count) const {
    count = std::min(count, length);
    if (wide) {
        std::copy_n(Wide(), count, out);
        return;
    }
    const auto* narrow = reinterpret_cast<const unsigned char*>(Narrow());
    for (std::size_t index = 0; index < count; ++index)
        out[index] = narrow[index];
}

std::u16string ListCellText::ToString() const {
    std::u16string text(length, u'\0');
    CopyTo(text.data(), length);
    return text;
}

ListCellText ListCellTexts::Text(int subItem) const {
    const Layout layout(block);
    if (subItem < 0 || static_cast<std::uint32_t>(subItem) >= layout.count)
        return {};
    return layout.Text(static_cast<std::uint32_t>(subItem));
}

void ListRowStore::Insert(std::size_t position, LPARAM param, int image, UINT state) {
    position = std::min(position, size());
    // An empty gap means there is no free slot; Grow then leaves the new gap at the position
    // already.
    if (gapBegin == gapEnd)
        Grow(position);
    else
        MoveGapTo(position);
    // The new row takes the gap's last slot, so the gap stays before it: the next row inserted
    // at the same place moves nothing.
    ListRow& row = rowSlots[--gapEnd];
    // The slot may still hold the bytes of a moved or erased row, block pointer included. Without
    // this reset two rows could share one block.
    row = ListRow{};
    row.param = param;
    row.image = image;
    row.state = state;
}

void ListRowStore::Erase(std::size_t row) {
    // Once the gap starts at the row, the row lies in slot gapEnd, and raising gapEnd swallows it.
    // Compaction comes last because it walks the rows: the erased row must be out of reach by
    // then, as its block has been released.
    Release((*this)[row].texts.block);
    MoveGapTo(row);
    ++gapEnd;
    CompactIfWasteful();
}

void ListRowStore::Clear() {
    rowSlots.clear();
    rowSlots.shrink_to_fit();
    gapBegin = gapEnd = 0;
    // Freeing the pages frees all blocks together, so the rows are not released one by one and
    // both byte counts start again from zero.
    pages.clear();
    liveBytes = 0;
    deadBytes = 0;
}

// Only the rows between the old and the new place move, to the other side of the gap. With the gap
// at slots [5, 8) and position 3, the rows in slots 3 and 4 go to 6 and 7, and the gap becomes [3,
// 6). The ranges may overlap, hence memmove.
void ListRowStore::MoveGapTo(std::size_t position) {
    if (position < gapBegin) {
        const std::size_t count = gapBegin - position;
        std::memmove(&rowSlots[gapEnd - count], &rowSlots[position], count * sizeof(ListRow));
        gapBegin -= count;
        gapEnd -= count;
        movedRows += count;
    } else if (position > gapBegin) {
        const std::size_t count = position - gapBegin;
        std::memmove(&rowSlots[gapBegin], &rowSlots[gapEnd], count * sizeof(ListRow));
        gapBegin += count;
        gapEnd += count;
        movedRows += count;
    }
}

// Doubling keeps the copying cost per inserted row constant on average. With 100 rows and position
// 30 the array becomes 200 slots: rows 0 to 29 keep their slots, and row 30 goes to slot 130.
void ListRowStore::Grow(std::size_t position) {
    const std::size_t count = size();
    const std::size_t capacity = std::max<std::size_t>(64, 2 * count);
    std::vector<ListRow> grown(capacity);
    const std::size_t gap = capacity - count;
    // Rows are read through the old gap, so gapBegin and gapEnd may change only after this loop.
    for (std::size_t row = 0; row < count; ++row)
        grown[row < position ? row : row + gap] = (*this)[row];
    rowSlots.swap(grown);
    movedRows += count;
    gapBegin = position;
    gapEnd = position + gap;
}

// Each failure returns before the row, its block or the counts change, so the caller can go on to
// RebuildText. An empty text is left to RebuildText, which knows when trailing texts must be
// dropped.
bool ListRowStore::AppendInPlace(ListRow& row, std::uint32_t index, std::u16string_view text) {
    if (text.empty() || pages.empty())
        return false;
    Page& page = pages.back();
    std::byte* const memory = page.memory.get();
    std::byte* block = row.texts.block;
    std::uint32_t count = 0;
    std::size_t units = 0;
    std::size_t oldBytes = 0;
    if (block) {
        const std::uint32_t header = ReadWord(block);
        if (header & (kWideUnits | kWideEnds))
            return false;
        count = header >> 2;
        if (count > 0) {
            std::uint16_t end;
            std::memcpy(&end, block + kHeaderBytes + 2 * (count - 1), sizeof end);
            units = end;
        }
        oldBytes = RoundedBlockBytes(count, false, units, false);
        // The block can grow only if it ends exactly where the page's used part ends; otherwise it
        // would run into the next block.
        if (page.used < oldBytes || memory + (page.used - oldBytes) != block)
            return false;
    } else {
        block = memory + page.used;
    }
    // Only the text right after the last stored one can be appended: a row with two texts takes
    // sub-item 2 here, and a row without a block takes sub-item 0.
    if (index != count)
        return false;
    // The block may grow up to the page's end, and no further than a block that keeps to the
    // shared pages (so its ends stay 16-bit); both limits are multiples of 4, as block sizes are.
    const auto offset = static_cast<std::size_t>(block - memory);
    const std::size_t limit = std::min(kOwnPageBytes, page.capacity - offset);
    const std::size_t fixedBytes = kHeaderBytes + 2 * (count + 1) + units;
    // The first test also keeps the subtraction in the second from wrapping below zero.
    if (fixedBytes >= limit || text.size() > limit - fixedBytes)
        return false;
    // The new text goes past where the old units will lie; until the header changes, the bytes
    // written belong to no block.
    auto* out = reinterpret_cast<unsigned char*>(block + fixedBytes);
    if (!NarrowInto(out, text.data(), text.size()))
        return false;
    // The old units move up two bytes to make room for one more end, and must move before that end
    // overwrites their first bytes. Adding "cde" to a block holding "ab": "cde" goes to byte 10,
    // "ab" moves from byte 6 to 8, the end 5 is written at byte 6, and the block grows from 8 to
    // 16 bytes.
    std::byte* oldUnits = block + kHeaderBytes + 2 * count;
    if (units > 0)
        std::memmove(oldUnits + 2, oldUnits, units);
    const auto end = static_cast<std::uint16_t>(units + text.size());
    std::memcpy(oldUnits, &end, sizeof end);
    WriteWord(block, (count + 1) << 2);
    const std::size_t newBytes = (fixedBytes + text.size() + 3) & ~std::size_t{3};
    page.used = offset + newBytes;
    liveBytes += newBytes - oldBytes;
    row.texts.block = block;
    return true;
}

void ListRowStore::SetText(std::size_t rowIndex, int subItem, std::u16string_view text) {
    if (subItem < 0)
        return;
    if (!AppendInPlace((*this)[rowIndex], static_cast<std::uint32_t>(subItem), text))
        RebuildText(rowIndex, static_cast<std::uint32_t>(subItem), text);
}

void ListRowStore::RebuildText(std::size_t rowIndex, std::uint32_t index,
                               std::u16string_view text) {
    ListRow& row = (*this)[rowIndex];
    const Layout old(row.texts.block);
    // The sub-item already reads as empty, so there is nothing to store.
    if (index >= old.count && text.empty())
        return;
    auto lengthOf = [&](std::uint32_t at) {
        return at == index ? text.size() : at < old.count ? old.End(at) - old.Start(at) : 0;
    };
    // Trailing empty texts are cut off, including ones that were empty before: clearing the last
    // of "a", "", "b" leaves a count of 1.
    std::uint32_t count = std::max(old.count, index + 1);
    while (count > 0 && lengthOf(count - 1) == 0)
        --count;
    if (count == 0) {
        Release(row.texts.block);
        row.texts.block = nullptr;
        CompactIfWasteful();
        return;
    }
    const std::size_t replaced = index < old.count ? old.End(index) - old.Start(index) : 0;
    const std::size_t units = old.Units() - replaced + text.size();
    // The width is worked out afresh without the replaced text, so a row goes back to one byte per
    // unit when its last wide text is replaced. The kept texts need a look only if the old block
    // was wide.
    bool wide = HasWideUnit(text.data(), text.size());
    for (std::uint32_t at = 0; !wide && old.wide && at < old.count; ++at) {
        const ListCellText kept = old.Text(at);
        wide = at != index && HasWideUnit(kept.Wide(), kept.size());
    }
    const bool wideEnds = units > 0xFFFF;
    const std::size_t bytes = RoundedBlockBytes(count, wideEnds, units, wide);
    if (scratch.size() < bytes)
        scratch.resize(bytes);
    // The block is built in scratch because the kept texts are still read from the old block,
    // whose place the new one may take.
    std::byte* out = scratch.data();
    WriteWord(out, (count << 2) | (wide ? kWideUnits : 0) | (wideEnds ? kWideEnds : 0));
    std::byte* unitsOut = out + kHeaderBytes + count * (wideEnds ? 4 : 2);
    const std::size_t unitBytes = wide ? 2 : 1;
    std::size_t end = 0;
    // A sub-item between the old count and the new text takes neither branch and repeats the
    // previous end, which makes it empty. Setting sub-item 2 on a row with one text does this for
    // sub-item 1.
    for (std::uint32_t at = 0; at < count; ++at) {
        if (at == index) {
            PutUnits(unitsOut + end * unitBytes, wide, text);
            end += text.size();
        } else if (at < old.count) {
            const ListCellText kept = old.Text(at);
            PutUnits(unitsOut + end * unitBytes, wide, kept);
            end += kept.size();
        }
        if (wideEnds) {
            WriteWord(out + kHeaderBytes + 4 * at, static_cast<std::uint32_t>(end));
        } else {
            const auto shortEnd = static_cast<std::uint16_t>(end);
            std::memcpy(out + kHeaderBytes + 2 * at, &shortEnd, sizeof shortEnd);
        }
    }
    // The old block goes first: when it ends the current page, the new one takes its place.
    Release(row.texts.block);
    // `old` must not be read after the release, which frees the page of an oversized block.
    row.texts.block = Allocate(bytes);
    std::memcpy(row.texts.block, out, bytes);
    // One very long text should not keep its buffer for the life of the list.
    if (scratch.size() > kOwnPageBytes)
        std::vector<std::byte>().swap(scratch);
    CompactIfWasteful();
}

std::byte* ListRowStore::AllocateIn(std::vector<Page>& target, std::size_t bytes) {
    if (bytes > kOwnPageBytes) {
        // Used equals capacity from the start, so no small block is ever placed in this page.
        Page own{std::make_unique_for_overwrite<std::byte[]>(bytes), bytes, bytes};
        std::byte* block = own.memory.get();
        // The last page keeps taking small blocks.
        target.insert(target.empty() ? target.end() : target.end() - 1, std::move(own));
        return block;
    }
    // What is left of the previous page, at most 4092 bytes, stays unused and is not counted as
    // dead.
    if (target.empty() || target.back().capacity - target.back().used < bytes)
        target.push_back({std::make_unique_for_overwrite<std::byte[]>(kPageBytes), kPageBytes, 0});
    Page& page = target.back();
    std::byte* block = page.memory.get() + page.used;
    page.used += bytes;
    return block;
}

std::byte* ListRowStore::Allocate(std::size_t bytes) {
    liveBytes += bytes;
    return AllocateIn(pages, bytes);
}

void ListRowStore::Release(std::byte* block) {
    if (!block)
        return;
    // The size comes from the block itself, so its header and ends must still be intact here.
    const std::size_t bytes = RoundedBlockBytes(Layout(block));
    liveBytes -= bytes;
    if (bytes > kOwnPageBytes) {
        const auto own = std::find_if(pages.begin(), pages.end(), [block](const Page& page) {
            return page.memory.get() == block;
        });
        if (own != pages.end()) {
            pages.erase(own);
            return;
        }
    }
    if (pages.empty())
        return;
    Page& current = pages.back();
    // Lowering `used` gives the room straight to the next block, so these bytes never count as
    // dead.
    if (current.used >= bytes && current.memory.get() + (current.used - bytes) == block) {
        current.used -= bytes;
        return;
    }
    deadBytes += bytes;
}

void ListRowStore::CompactIfWasteful() {
    // Both limits must be passed: 20000 dead bytes against 15000 live ones start a compaction,
    // against 30000 they do not. The first limit spares small lists, the second keeps the copying
    // in proportion to what is regained.
    if (deadBytes < kPageBytes || deadBytes <= liveBytes)
        return;
    std::vector<Page> fresh;
    // Each row must hold either null or a valid block by now, so callers settle the row they
    // change before they call. The old pages are freed only after the swap, when all blocks have
    // been copied.
    for (ListRow& row : *this) {
        if (!row.texts.block)
            continue;
        const std::size_t bytes = RoundedBlockBytes(Layout(row.texts.block));
        std::byte* moved = AllocateIn(fresh, bytes);
        std::memcpy(moved, row.texts.block, bytes);
        row.texts.block = moved;
    }
    pages.swap(fresh);
    deadBytes = 0;
}
