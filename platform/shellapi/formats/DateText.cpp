#include <memory>

#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/formats/DateTimePattern.h"
#include "platform/shellapi/formats/FormatSupport.h"

namespace {

// The user's short date and time pattern with four-digit years, taken apart again only when the
// locale changes.
const DateTimePattern& CurrentShortDateTimePattern() {
    struct Cache {
        QLocale locale;
        std::unique_ptr<DateTimePattern> pattern;
    };
    // Kept to the end of the process, past the Qt objects it copies from.
    static Cache* cache = new Cache{QLocale(), nullptr};
    const QLocale current;
    if (!cache->pattern || current != cache->locale) {
        cache->locale = current;
        cache->pattern = std::make_unique<DateTimePattern>(
            current, WithFourDigitYears(current.dateTimeFormat(QLocale::ShortFormat)));
    }
    return *cache->pattern;
}

} // namespace

// The locale argument and the flags are not read: the text is always the user's short date and
// time (years in four digits), to the nearest second.
HRESULT VarBstrFromDate(DATE date, LCID /*locale*/, ULONG /*flags*/, BSTR* text) {
    if (!text)
        return E_POINTER;
    *text = nullptr;
    CivilDateTime parts;
    if (!SplitAutomationDate(date, true, &parts))
        return DISP_E_TYPEMISMATCH;
    // One buffer per thread, only ever grown: no allocation per date.
    thread_local std::u16string buffer;
    const DateTimePattern& pattern = CurrentShortDateTimePattern();
    if (buffer.size() < pattern.LongestText())
        buffer.resize(pattern.LongestText());
    const char16_t* end = pattern.Put(parts, buffer.data());
    *text = SysAllocStringLen(buffer.data(), static_cast<unsigned>(end - buffer.data()));
    return *text ? S_OK : E_OUTOFMEMORY;
}
