#include <memory>

#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/formats/LocaleNumberText.h"

namespace {

// The number layout of the user's locale, made again only when the locale changes.
const LocaleNumberText& CurrentNumberText() {
    struct Cache {
        QLocale locale;
        std::unique_ptr<LocaleNumberText> numbers;
    };
    // Kept to the end of the process, past the Qt objects it copies from.
    static Cache* cache = new Cache{QLocale(), nullptr};
    const QLocale current;
    if (!cache->numbers || current != cache->locale) {
        cache->locale = current;
        cache->numbers = std::make_unique<LocaleNumberText>(current);
    }
    return *cache->numbers;
}

} // namespace

// Kilobytes rounded up, so that only an empty file shows "0 KB". Sizes are never negative; a
// negative count shows as 0.
LPWSTR StrFormatKBSizeW(std::int64_t bytes, LPWSTR buffer, UINT bufferLength) {
    if (!buffer || bufferLength == 0)
        return nullptr;
    const std::uint64_t size = bytes > 0 ? static_cast<std::uint64_t>(bytes) : 0;
    const std::uint64_t kilobytes = size / 1024 + (size % 1024 != 0 ? 1 : 0);
    static constexpr char16_t unit[] = u" KB";
    constexpr size_t unitLength = 3;
    const LocaleNumberText& numbers = CurrentNumberText();
    // The whole text in place when it fits; only a cut needs the text first.
    if (bufferLength - 1 >= unitLength) {
        const size_t length =
            numbers.WriteGrouped(kilobytes, buffer, bufferLength - 1 - unitLength);
        if (length != std::u16string::npos) {
            for (size_t at = 0; at <= unitLength; ++at)
                buffer[length + at] = unit[at];
            return buffer;
        }
    }
    // One buffer per thread: most sizes are past the short-string room.
    thread_local std::u16string text;
    text.clear();
    numbers.AppendGrouped(kilobytes, text);
    text += unit;
    size_t length = std::min<size_t>(text.size(), bufferLength - 1);
    // A cut never leaves half of a surrogate pair.
    if (length < text.size() && length > 0 && text[length - 1] >= 0xD800 &&
        text[length - 1] <= 0xDBFF)
        --length;
    std::char_traits<WCHAR>::copy(buffer, text.data(), length);
    buffer[length] = u'\0';
    return buffer;
}
