// StrRetToBufW: every STRRET kind into a caller's buffer. Narrow names (STRRET_OFFSET,
// STRRET_CSTR) are file-name bytes, so they convert as file names do.

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/win/WideText.h"

HRESULT StrRetToBufW(STRRET* name, PCUITEMID_CHILD list, LPWSTR buffer, UINT bufferLength) {
    if (!name)
        return E_INVALIDARG;
    std::u16string text;
    HRESULT result = S_OK;
    switch (name->uType) {
    case STRRET_WSTR:
        if (name->pOleStr) {
            text = name->pOleStr;
            // The string is the receiver's to free, whatever happens to the copy.
            CoTaskMemFree(name->pOleStr);
            name->pOleStr = nullptr;
        }
        break;
    case STRRET_OFFSET:
        if (!list) {
            result = E_INVALIDARG;
            break;
        }
        text = WideFromFileName(reinterpret_cast<const char*>(list) + name->uOffset);
        break;
    case STRRET_CSTR:
        text = WideFromFileName(std::string_view(name->cStr, strnlen(name->cStr, MAX_PATH)));
        break;
    default:
        result = E_INVALIDARG;
        break;
    }
    if (!buffer || bufferLength == 0)
        return FAILED(result) ? result : E_INVALIDARG;
    if (FAILED(result)) {
        buffer[0] = 0;
        return result;
    }
    CopyWideText(text, buffer, static_cast<int>(std::min<UINT>(bufferLength, INT_MAX)));
    return S_OK;
}
