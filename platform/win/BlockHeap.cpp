/*
 * Hands out small blocks from slabs split into equal slots, one list of slabs per size class, and
 * sends larger ones to malloc. A 16-byte header ahead of each block carries a mark, and that mark,
 * not the size, decides whether the block is released to its slab or to malloc. One spin lock
 * guards the slab lists, the free slots and the pooled count; it is not held across malloc and
 * free, so other threads don't spin through those calls.
 */
#include "platform/win/BlockHeap.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

// Slabs are just under 16 KiB so that malloc hands out exactly 16 KiB (its own header included)
// from the heap, where its usage counts see them, never from a separate mapping.
struct alignas(std::max_align_t) BlockHeap::Slab {
    Slab* previous;
    Slab* next;
    Header* freeSlots;
    std::uint32_t used;    // slots handed out
    // Also the index of the next unwritten slot, so a new slab needs no pass to link its slots.
    std::uint32_t touched; // slots ever handed out; the rest has never been written
    std::uint32_t capacity;
    std::uint32_t classIndex;
};

namespace {

constexpr std::uint64_t freedMark = 0x46524545444D454Dull;
constexpr size_t slabBytes = 16384 - 16;

// The slot bytes of each class (see ClassOf).
constexpr std::uint32_t slotTable[] = {32,  48,  64,  80,  96,  112, 128, 144, 160, 176, 192, 208,
                                       224, 240, 256, 288, 320, 352, 384, 416, 448, 480, 512};

template <typename T>
T* After(void* at, size_t bytes) {
    return reinterpret_cast<T*>(static_cast<char*>(at) + bytes);
}

} // namespace

void BlockHeap::SpinLock::Contend() {
    // Waits on plain loads, which leave the cache line shared, and tries the exchange again once
    // the lock looks free; another thread may still win it, hence the outer loop.
    do {
        while (held.load(std::memory_order_relaxed))
            std::this_thread::yield();
    } while (held.exchange(true, std::memory_order_acquire));
}

const BlockHeap::Header* BlockHeap::LiveHeaderOf(const void* block) const {
    if (!block)
        return nullptr;
    const auto* header = static_cast<const Header*>(block) - 1;
    return header->mark == largeMark || header->mark == pooledMark ? header : nullptr;
}

bool BlockHeap::IsLive(const void* block) const {
    return LiveHeaderOf(block) != nullptr;
}

size_t BlockHeap::SizeOf(const void* block) const {
    const Header* header = LiveHeaderOf(block);
    if (!header)
        return 0;
    return header->mark == largeMark ? header->word : header->word & 0xFFFFFFFFu;
}

void* BlockHeap::AllocateLarge(size_t bytes) {
    // Without this test the sum would wrap and malloc would return a block far smaller than asked.
    if (bytes > SIZE_MAX - headerBytes)
        return nullptr;
    void* memory = std::malloc(headerBytes + bytes);
    if (!memory)
        return nullptr;
    auto* header = new (memory) Header{bytes, largeMark};
    largeLive.fetch_add(1, std::memory_order_relaxed);
    return header + 1;
}

BlockHeap::Slab* BlockHeap::AddSlab(SizeClass& sizeClass, unsigned classIndex) {
    static_assert(sizeof(Header) == headerBytes);
    static_assert(sizeof slotTable / sizeof slotTable[0] == classCount);
    static_assert(ClassOf(0) == 0 && ClassOf(16) == 0 && ClassOf(17) == 1);
    static_assert(slotTable[ClassOf(240)] == 256 && slotTable[ClassOf(241)] == 288);
    static_assert(slotTable[ClassOf(largestPooledBlock)] == 512);
    static_assert(slotTable[ClassOf(64)] == 80 && slotTable[ClassOf(65)] == 96);
    // Made outside the lock; whichever slab heads the list afterwards serves.
    lock.Unlock();
    void* memory = std::malloc(slabBytes);
    if (!memory)
        return nullptr;
    auto* slab = static_cast<Slab*>(memory);
    slab->previous = nullptr;
    slab->freeSlots = nullptr;
    slab->used = 0;
    slab->touched = 0;
    // On a 64-bit build the slab head takes 48 bytes, which leaves 16320: 510 slots of 32 bytes,
    // or 31 of 512 with the rest unused.
    slab->capacity = static_cast<std::uint32_t>((slabBytes - sizeof(Slab)) / slotTable[classIndex]);
    slab->classIndex = classIndex;
    lock.Lock();
    slab->next = sizeClass.available;
    if (slab->next)
        slab->next->previous = slab;
    sizeClass.available = slab;
    ++sizeClass.emptySlabs;
    return sizeClass.available;
}

void* BlockHeap::AllocatePooled(size_t bytes, unsigned classIndex) {
    SizeClass& sizeClass = classes[classIndex];
    lock.Lock();
    Slab* slab = sizeClass.available;
    if (!slab) [[unlikely]] {
        slab = AddSlab(sizeClass, classIndex);
        if (!slab)
            return nullptr;
    }
    Header* header = slab->freeSlots;
    if (header) {
        // A freed slot keeps its slot and class bits; the link to the next one is in its body.
        std::memcpy(&slab->freeSlots, header + 1, sizeof(Header*));
        header->word = (header->word & ~std::uint64_t{0xFFFFFFFF}) | bytes;
    } else {
        const std::uint64_t slot = slab->touched++;
        header = After<Header>(slab + 1, slot * slotTable[classIndex]);
        // 100 bytes need 116 with the header, which is class 6 with 128-byte slots; the fourth
        // slot of a slab then holds 100 | 3 << 32 | 6 << 48.
        header->word = bytes | slot << 32 | static_cast<std::uint64_t>(classIndex) << 48;
    }
    header->mark = pooledMark;
    if (slab->used++ == 0)
        --sizeClass.emptySlabs;
    if (slab->used == slab->capacity) [[unlikely]] {
        // Full: off the list until a slot comes free.
        sizeClass.available = slab->next;
        if (slab->next)
            slab->next->previous = nullptr;
        slab->next = nullptr;
    }
    // A plain load and store will do, as writers hold the lock; the atomic is for LiveBlocks,
    // which reads without it.
    pooledLive.store(pooledLive.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    lock.Unlock();
    return header + 1;
}

void BlockHeap::FreePooled(Header* header) {
    const unsigned classIndex = static_cast<unsigned>(header->word >> 48) & 0xFF;
    const size_t slot = static_cast<size_t>(header->word >> 32) & 0xFFFF;
    SizeClass& sizeClass = classes[classIndex];
    // Stepping back by slot times slot size reaches slot 0, and the slab head lies just before
    // that. Slot 3 of class 6 is 384 bytes past slot 0.
    auto* slab =
        reinterpret_cast<Slab*>(reinterpret_cast<char*>(header) - slot * slotTable[classIndex]) - 1;
    Slab* released = nullptr;
    lock.Lock();
    // From here a second Free of this block finds neither live mark and is refused, until the slot
    // is handed out again.
    header->mark = freedMark;
    std::memcpy(header + 1, &slab->freeSlots, sizeof(Header*));
    slab->freeSlots = header;
    if (slab->used == slab->capacity) [[unlikely]] {
        // Back on the list, at the head, so that allocations keep to few slabs.
        slab->previous = nullptr;
        slab->next = sizeClass.available;
        if (slab->next)
            slab->next->previous = slab;
        sizeClass.available = slab;
    }
    if (--slab->used == 0) [[unlikely]] {
        // With a spare already kept for this class, the slab is unlinked here and freed once the
        // lock is released. Otherwise it stays listed as the spare, so that alternating one
        // allocation and one free doesn't call malloc each time.
        if (sizeClass.emptySlabs > 0) {
            if (slab->previous)
                slab->previous->next = slab->next;
            else
                sizeClass.available = slab->next;
            if (slab->next)
                slab->next->previous = slab->previous;
            released = slab;
        } else {
            ++sizeClass.emptySlabs;
        }
    }
    pooledLive.store(pooledLive.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    lock.Unlock();
    if (released)
        std::free(released);
}

bool BlockHeap::FreeLarge(Header* header) {
    if (header->mark != largeMark)
        return false;
    header->mark = freedMark;
    largeLive.fetch_sub(1, std::memory_order_relaxed);
    std::free(header);
    return true;
}

void* BlockHeap::Reallocate(void* block, size_t bytes) {
    const Header* live = LiveHeaderOf(block);
    if (!live)
        return nullptr;
    auto* header = const_cast<Header*>(live);
    if (header->mark == largeMark) {
        if (bytes > SIZE_MAX - headerBytes)
            return nullptr;
        // A large block stays with malloc however small it becomes. The mark moves with the
        // contents, and the live count stays the same.
        void* moved = std::realloc(header, headerBytes + bytes);
        if (!moved)
            return nullptr;
        auto* movedHeader = static_cast<Header*>(moved);
        movedHeader->word = bytes;
        return movedHeader + 1;
    }
    const unsigned classIndex = static_cast<unsigned>(header->word >> 48) & 0xFF;
    // Sizes from 97 to 112 bytes share class 6, so growing from 100 to 112 just rewrites the size
    // bits, while 113 needs a move.
    if (bytes <= largestPooledBlock && ClassOf(bytes) == classIndex) {
        header->word = (header->word & ~std::uint64_t{0xFFFFFFFF}) | bytes;
        return block;
    }
    void* moved = Allocate(bytes);
    if (!moved)
        return nullptr;
    const size_t kept = header->word & 0xFFFFFFFF;
    // Must come before FreePooled, which writes its free link over the first bytes of the old
    // body.
    std::memcpy(moved, block, kept < bytes ? kept : bytes);
    FreePooled(header);
    return moved;
}
