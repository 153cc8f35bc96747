/*
 * Keeps the program's icons and strings in two maps keyed by id, filled by the Register functions
 * and read by the Find functions. Strings are stored in English and translated on each lookup;
 * LoadStringW builds on that lookup.
 */
#include <map>
#include <string>

#include "platform/win/LanguageTables.h"
#include "platform/win/ResourceApi.h"
#include "platform/win/ResourceRegistry.h"
#include "platform/win/WindowObject.h"

namespace {

std::map<WORD, const char* const*>& IconResources() {
    static std::map<WORD, const char* const*> icons;
    return icons;
}

std::map<UINT, std::u16string>& StringResources() {
    static std::map<UINT, std::u16string> strings;
    return strings;
}

} // namespace

// Stores just the pointer, so the rows must outlive the registration. Null removes the id, and a
// second registration replaces the first.
void RegisterIconResource(WORD id, const char* const* xpmRows) {
    if (xpmRows)
        IconResources()[id] = xpmRows;
    else
        IconResources().erase(id);
}

const char* const* FindIconResource(WORD id) {
    auto found = IconResources().find(id);
    return found == IconResources().end() ? nullptr : found->second;
}

// Unlike icon rows, the text is copied, so the caller's buffer may go afterwards.
void RegisterStringResource(UINT id, LPCWSTR text) {
    if (text)
        StringResources()[id] = text;
    else
        StringResources().erase(id);
}

LPCWSTR FindStringResource(UINT id) {
    auto found = StringResources().find(id);
    return found == StringResources().end() ? nullptr : TranslateText(found->second.c_str());
}

int LoadStringW(HINSTANCE /*instance*/, UINT id, LPWSTR buffer, int bufferLength) {
    LPCWSTR text = FindStringResource(id);
    if (!text) {
        // A missing string still leaves a terminated, empty buffer for callers that ignore the
        // result.
        if (buffer && bufferLength > 0)
            buffer[0] = u'\0';
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    return CopyWideText(text, buffer, bufferLength);
}

std::vector<UINT> StringResourceIds() {
    std::vector<UINT> ids;
    for (const auto& [id, text] : StringResources())
        ids.push_back(id);
    return ids;
}
