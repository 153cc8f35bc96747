#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/shellapi/FormatSupport.h"
#include "platform/shellapi/ShellApi.h"

// A BSTR is preceded by its length in bytes and ends with a NUL that the length does not count,
// so that it reads as a plain wide string too. The blocks come from their own counted heap.
//
// Before the length sits the block's room. Most strings are short and freed soon after (a row's
// date text): blocks of the one short size are kept per thread and used again, so that such a
// string costs no heap call. Under the address sanitizer every block goes back to the heap, so
// that a use after free is still caught.
namespace {

using LengthPrefix = std::uint32_t;
using RoomPrefix = std::uint32_t;
constexpr size_t HeaderBytes = sizeof(RoomPrefix) + sizeof(LengthPrefix);
// Units of text (without the NUL) a short block holds.
constexpr unsigned ShortRoom = 63;
std::atomic<long> liveStrings{0};

#if defined(__SANITIZE_ADDRESS__)
constexpr unsigned KeptShortBlocks = 0;
#else
constexpr unsigned KeptShortBlocks = 8;
#endif

struct ShortBlocks {
    char* blocks[KeptShortBlocks + 1];
    unsigned count;
};
// Trivially destroyed, so that strings freed while the thread ends (after the keeper below is
// gone) find out that they go straight back to the heap.
thread_local ShortBlocks shortBlocks{{}, 0};
thread_local bool shortBlocksGone = false;

struct ShortBlockKeeper {
    ~ShortBlockKeeper() {
        shortBlocksGone = true;
        for (unsigned i = 0; i < shortBlocks.count; ++i)
            std::free(shortBlocks.blocks[i]);
        shortBlocks.count = 0;
    }
};

void KeepOrFree(char* block) {
    if (KeptShortBlocks > 0 && !shortBlocksGone && shortBlocks.count < KeptShortBlocks) {
        // Made once per thread, on the first short block kept; it frees them as the thread ends.
        thread_local ShortBlockKeeper keeper;
        (void)keeper;
        shortBlocks.blocks[shortBlocks.count++] = block;
        return;
    }
    std::free(block);
}

// A block with room for `room` units and the NUL; short requests get a short block.
char* NewBlock(unsigned length) {
    const unsigned room = length <= ShortRoom ? ShortRoom : length;
    char* block = nullptr;
    if (room == ShortRoom && shortBlocks.count > 0)
        block = shortBlocks.blocks[--shortBlocks.count];
    else
        block = static_cast<char*>(
            std::malloc(HeaderBytes + static_cast<size_t>(room) * sizeof(WCHAR) + sizeof(WCHAR)));
    if (!block)
        return nullptr;
    const RoomPrefix roomPrefix = room;
    std::memcpy(block, &roomPrefix, sizeof roomPrefix);
    return block;
}

BSTR StringOf(char* block, unsigned length) {
    const auto prefix = static_cast<LengthPrefix>(static_cast<size_t>(length) * sizeof(WCHAR));
    std::memcpy(block + sizeof(RoomPrefix), &prefix, sizeof prefix);
    auto* string = reinterpret_cast<BSTR>(block + HeaderBytes);
    string[length] = u'\0';
    ++liveStrings;
    return string;
}

char* BlockOf(BSTR text) {
    return reinterpret_cast<char*>(text) - HeaderBytes;
}

LengthPrefix* PrefixOf(BSTR text) {
    return reinterpret_cast<LengthPrefix*>(reinterpret_cast<char*>(text) - sizeof(LengthPrefix));
}

} // namespace

BSTR SysAllocStringLen(LPCWSTR text, unsigned length) {
    if (length > (0xFFFFFFFFu - sizeof(LengthPrefix)) / sizeof(WCHAR) - 1)
        return nullptr;
    char* block = NewBlock(length);
    if (!block)
        return nullptr;
    auto* string = reinterpret_cast<BSTR>(block + HeaderBytes);
    const size_t bytes = static_cast<size_t>(length) * sizeof(WCHAR);
    if (text)
        std::memcpy(string, text, bytes);
    else
        std::memset(string, 0, bytes);
    return StringOf(block, length);
}

BSTR SysAllocString(LPCWSTR text) {
    if (!text)
        return nullptr;
    // A short text is copied while its end is looked for; a longer one is measured first.
    char* block = NewBlock(0);
    if (!block)
        return nullptr;
    auto* string = reinterpret_cast<BSTR>(block + HeaderBytes);
    for (unsigned length = 0; length < ShortRoom; ++length) {
        if (text[length] == u'\0')
            return StringOf(block, length);
        string[length] = text[length];
    }
    if (text[ShortRoom] == u'\0')
        return StringOf(block, ShortRoom);
    KeepOrFree(block);
    return SysAllocStringLen(text, static_cast<unsigned>(std::char_traits<WCHAR>::length(text)));
}

void SysFreeString(BSTR text) {
    if (!text)
        return;
    --liveStrings;
    char* block = BlockOf(text);
    RoomPrefix room;
    std::memcpy(&room, block, sizeof room);
    if (room == ShortRoom)
        KeepOrFree(block);
    else
        std::free(block);
}

unsigned SysStringLen(BSTR text) {
    if (!text)
        return 0;
    LengthPrefix bytes;
    std::memcpy(&bytes, PrefixOf(text), sizeof bytes);
    return bytes / sizeof(WCHAR);
}

long LiveAutomationStrings() {
    return liveStrings.load();
}
