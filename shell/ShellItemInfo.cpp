/*
 * Allocates and frees the records that describe shell items, and reads item names from shell
 * folders. A record owns its two id lists and one reference to its parent folder, and
 * FreeShellItemInfo gives all of them back. Names arrive in one of several STRRET forms, which
 * ShellItemNameOf turns into a CString.
 */
#include "shell/ShellItemInfo.h"

#include <cstring>

#include "platform/framework/Exceptions.h"
#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/win/MemoryApi.h"
#include "shell/ShellManager.h"

// Zero-filled, so a record freed before it was filled in has a null parentFolder and the release
// is skipped.
ShellItemInfo* AllocateShellItemInfo(SIZE_T size) {
    return static_cast<ShellItemInfo*>(GlobalAlloc(GMEM_ZEROINIT, size));
}

void FreeShellItemInfo(ShellItemInfo* record) {
    if (!record)
        return;
    // Checked before anything is released, so the record is still whole when this throws.
    if (!ShellManagerInstance)
        ThrowInvalidArgException();
    ShellManagerInstance->FreeIdList(record->fullIdList);
    ShellManagerInstance->FreeIdList(record->relativeIdList);
    if (record->parentFolder) {
        record->parentFolder->Release();
        record->parentFolder = nullptr;
    }
    GlobalFree(record);
}

namespace {

// Narrow names are in the thread's code page, which is UTF-8 here; bytes that are not valid
// UTF-8 keep their identity as escaped units.
CString WideFromNarrow(const char* text, size_t maximum) {
    return CString(WideFromFileName(std::string_view(text, strnlen(text, maximum))));
}

CString NameFromStrRet(STRRET& name, IMalloc* allocator, LPCITEMIDLIST relativeIdList) {
    switch (name.uType) {
    case STRRET_WSTR: {
        CString text(name.pOleStr ? name.pOleStr : u"");
        allocator->Free(name.pOleStr);
        return text;
    }
    case STRRET_OFFSET:
        // The name lies inside the id list, uOffset bytes from its start, so without a list there
        // is nothing to read.
        if (!relativeIdList)
            return CString();
        return WideFromNarrow(reinterpret_cast<const char*>(relativeIdList) + name.uOffset,
                              SIZE_MAX / 2);
    case STRRET_CSTR:
        // Bounded by the array's size, so a name that fills it without a terminator is not read
        // past its end.
        return WideFromNarrow(name.cStr, sizeof(name.cStr));
    default:
        return CString();
    }
}

} // namespace

BOOL ShellItemNameOf(IShellFolder* folder, LPCITEMIDLIST relativeIdList, SHGDNF flags,
                     CString& name) {
    if (!folder)
        ThrowInvalidArgException();
    // Emptied before the first call that can fail, so a FALSE result leaves no earlier item's name
    // behind.
    name.Empty();
    IMalloc* allocator = nullptr;
    if (SHGetMalloc(&allocator) != S_OK || !allocator)
        return FALSE;
    STRRET text{};
    const bool named = SUCCEEDED(folder->GetDisplayNameOf(relativeIdList, flags, &text));
    if (named && text.uType == STRRET_WSTR) {
        // Into the caller's string, whose room a caller naming many items keeps.
        name.AsU16String().assign(text.pOleStr ? text.pOleStr : u"");
        allocator->Free(text.pOleStr);
    } else if (named) {
        name = NameFromStrRet(text, allocator, relativeIdList);
    }
    allocator->Release();
    return named ? TRUE : FALSE;
}

CString ShellItemDisplayName(IShellFolder* folder, LPCITEMIDLIST relativeIdList, BOOL parsingName) {
    CString name;
    ShellItemNameOf(folder, relativeIdList, parsingName ? SHGDN_FORPARSING : SHGDN_NORMAL, name);
    // The first call's result is not needed: a failure and an empty parsing name both leave the
    // string empty, and both fall back to the normal name.
    if (parsingName && name.IsEmpty())
        ShellItemNameOf(folder, relativeIdList, SHGDN_NORMAL, name);
    return name;
}
