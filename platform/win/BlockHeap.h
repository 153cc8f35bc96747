#pragma once
// Counted memory blocks for the process-wide allocators (global memory, the shell's task
// allocator). Every block carries a header with its size and a live mark, so a stray or freed
// pointer is refused instead of corrupting memory, and the live blocks are counted for the tests.
//
// Small blocks (item records, item lists, short strings: the bulk of a folder listing) come from
// slabs carved into size classes, which costs a fraction of the general heap and no heap header
// per block; larger ones come from malloc. A slab goes back to malloc as soon as it is empty
// (bar one spare per class), so the pool holds no memory beyond the blocks alive. Any thread may
// allocate and free. Built for AddressSanitizer, every block comes from malloc, so that the
// sanitizer watches each one.

#include <atomic>
#include <cstddef>
#include <cstdint>

class BlockHeap {
public:
    // `mark` tells this heap's live blocks from those of other heaps (and from anything else).
    // Constant-initialised, so a heap at namespace scope is ready before any constructor runs.
    explicit constexpr BlockHeap(std::uint64_t mark) : largeMark(mark), pooledMark(~mark) {}
    // Trivial: slabs are never handed back at exit, as destructors may still free blocks then.
    ~BlockHeap() = default;
    BlockHeap(const BlockHeap&) = delete;
    BlockHeap& operator=(const BlockHeap&) = delete;

    // A block of `bytes` (uninitialised), or null when memory runs out.
    void* Allocate(size_t bytes) {
        if (pooling && bytes <= largestPooledBlock)
            return AllocatePooled(bytes, ClassOf(bytes));
        return AllocateLarge(bytes);
    }
    // A block with the first min(old, new) bytes of `block`; null (the block unchanged) when
    // memory runs out or `block` is not a live block of this heap.
    void* Reallocate(void* block, size_t bytes);
    // False (nothing done) when `block` is not a live block of this heap.
    bool Free(void* block) {
        if (!block)
            return false;
        auto* header = static_cast<Header*>(block) - 1;
        if (header->mark == pooledMark) {
            FreePooled(header);
            return true;
        }
        return FreeLarge(header);
    }
    bool IsLive(const void* block) const;
    // The bytes asked for the block; 0 when it is not live.
    size_t SizeOf(const void* block) const;

    long LiveBlocks() const {
        return largeLive.load(std::memory_order_relaxed) +
               pooledLive.load(std::memory_order_relaxed);
    }

    // False under AddressSanitizer: every block is then the sanitizer's, and touching a freed
    // one (a second free included) is reported rather than refused.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool pooling = false;
#elif defined(__has_feature)
    static constexpr bool pooling = !__has_feature(address_sanitizer);
#else
    static constexpr bool pooling = true;
#endif
    // The largest block served from slabs; larger ones come from malloc.
    static constexpr size_t largestPooledBlock = 496;

private:
    // In front of every block. A large block keeps its size in `word`; a pooled one its size
    // (low 32 bits), its slot in the slab (bits 32-47) and its size class (bits 48-55), from
    // which the slab is found. A free slot keeps those bits; the link to the slab's next free
    // slot is in its body.
    struct alignas(std::max_align_t) Header {
        std::uint64_t word;
        std::uint64_t mark;
    };
    struct Slab;
    struct SizeClass {
        Slab* available = nullptr; // slabs with a free slot, linked through previous/next
        unsigned emptySlabs = 0;   // of those; one stays for the next allocations
    };
    class SpinLock {
    public:
        void Lock() {
            if (held.exchange(true, std::memory_order_acquire))
                Contend();
        }
        void Unlock() { held.store(false, std::memory_order_release); }

    private:
        void Contend();
        std::atomic<bool> held{false};
    };

    static constexpr unsigned classCount = 23;
    static constexpr size_t headerBytes = 16;

    // Slots (header included) of 32 to 256 bytes in steps of 16, then to 512 in steps of 32.
    static constexpr unsigned ClassOf(size_t bytes) {
        const size_t needed = bytes + headerBytes;
        if (needed <= 32)
            return 0;
        if (needed <= 256)
            return static_cast<unsigned>((needed - 17) / 16);
        return static_cast<unsigned>(15 + (needed - 257) / 32);
    }

    void* AllocatePooled(size_t bytes, unsigned classIndex);
    // Called and returning with the lock held; null (the lock released) when memory runs out.
    Slab* AddSlab(SizeClass& sizeClass, unsigned classIndex);
    void* AllocateLarge(size_t bytes);
    void FreePooled(Header* header);
    bool FreeLarge(Header* header);
    const Header* LiveHeaderOf(const void* block) const;

    const std::uint64_t largeMark;
    const std::uint64_t pooledMark;
    std::atomic<long> largeLive{0};
    std::atomic<long> pooledLive{0}; // written under `lock`
    SpinLock lock;
    SizeClass classes[classCount];
};
