/*
 * Turns platform text pointers into owned strings and fills callers' fixed buffers.
 */
#include "platform/win/WideText.h"

#include <algorithm>

std::u16string WideString(LPCWSTR text) {
    return text ? std::u16string(text) : std::u16string();
}

int CopyWideText(std::u16string_view text, LPWSTR buffer, int bufferLength) {
    if (!buffer || bufferLength <= 0)
        return 0;
    // One unit is reserved for the terminator: five units into a buffer of 4 copy 3.
    const int count = std::min(static_cast<int>(text.size()), bufferLength - 1);
    std::copy_n(text.data(), count, buffer);
    buffer[count] = u'\0';
    return count;
}
