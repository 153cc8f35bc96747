#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/formats/FormatSupport.h"

// A BSTR is preceded by its length in bytes and ends with a NUL that the length does not count,
// so that it reads as a plain wide string too. The blocks come from their own counted heap.
namespace {

using LengthPrefix = std::uint32_t;
// On a line of its own: the interface thread counts every string, and a neighbour read by
// other threads would make each count a transfer of the line between CPUs.
alignas(64) std::atomic<long> liveStrings{0};

LengthPrefix* PrefixOf(BSTR text) {
    return reinterpret_cast<LengthPrefix*>(reinterpret_cast<char*>(text) - sizeof(LengthPrefix));
}

} // namespace

BSTR SysAllocStringLen(LPCWSTR text, unsigned length) {
    if (length > (0xFFFFFFFFu - sizeof(LengthPrefix)) / sizeof(WCHAR) - 1)
        return nullptr;
    const size_t bytes = static_cast<size_t>(length) * sizeof(WCHAR);
    auto* block = static_cast<char*>(std::malloc(sizeof(LengthPrefix) + bytes + sizeof(WCHAR)));
    if (!block)
        return nullptr;
    const auto prefix = static_cast<LengthPrefix>(bytes);
    std::memcpy(block, &prefix, sizeof prefix);
    auto* string = reinterpret_cast<BSTR>(block + sizeof(LengthPrefix));
    if (text)
        std::memcpy(string, text, bytes);
    else
        std::memset(string, 0, bytes);
    string[length] = u'\0';
    ++liveStrings;
    return string;
}

BSTR SysAllocString(LPCWSTR text) {
    if (!text)
        return nullptr;
    return SysAllocStringLen(text, static_cast<unsigned>(std::char_traits<WCHAR>::length(text)));
}

void SysFreeString(BSTR text) {
    if (!text)
        return;
    --liveStrings;
    std::free(PrefixOf(text));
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
