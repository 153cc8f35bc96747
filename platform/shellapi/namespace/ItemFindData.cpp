// The find data of a child item: from the status its enumeration captured when it has one, else
// from the file-system path the item stands for.
#include <cstring>
#include <string>
#include <vector>

#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/filesystem/FileSystemAccess.h"
#include "platform/shellapi/namespace/ItemIdFormat.h"
#include "platform/shellapi/namespace/ItemProperties.h"

namespace {

void CopyFileName(std::u16string_view name, WIN32_FIND_DATAW* data) {
    const size_t length = name.size() < MAX_PATH - 1 ? name.size() : MAX_PATH - 1;
    std::char_traits<WCHAR>::copy(data->cFileName, name.data(), length);
    data->cFileName[length] = 0;
}

// The find data of a listed entry from the status its enumeration captured, bit for bit what
// GetFileAttributesExW reports (filesystem/FileStatus.cpp).
void FindDataFromCapture(const ItemRecord& record, const CapturedStatus& status,
                         WIN32_FIND_DATAW* data) {
    DWORD attributes = 0;
    const bool folder = record.IsFolder();
    const bool device = !folder && record.special != SpecialFile::None;
    if (record.Has(ItemFlag::Link))
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    if (folder)
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if (device)
        attributes |= FILE_ATTRIBUTE_DEVICE;
    if (record.name.size() > 1 && record.name[0] == '.')
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (status.bits & StatusBit::ReadOnly)
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (attributes == 0)
        attributes = FILE_ATTRIBUTE_NORMAL;
    data->dwFileAttributes = attributes;
    const std::uint64_t size = folder || device ? 0 : status.size;
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
    data->ftLastWriteTime = FileTimeOfTicks(status.lastWrite);
    data->ftLastAccessTime = data->ftLastWriteTime;
    data->ftCreationTime = data->ftLastWriteTime;
    data->dwReserved0 = 0;
    data->dwReserved1 = 0;
}

// The parsing name of a child: a path for file-system items, a "computer:///"-style name else.
std::u16string ParsingNameOfChild(IShellFolder* folder, PCUITEMID_CHILD child) {
    STRRET name{};
    if (FAILED(folder->GetDisplayNameOf(child, SHGDN_FORPARSING, &name)))
        return {};
    if (name.uType == STRRET_WSTR) {
        std::u16string text = name.pOleStr ? std::u16string(name.pOleStr) : std::u16string();
        CoTaskMemFree(name.pOleStr);
        return text;
    }
    std::vector<WCHAR> buffer(32768);
    if (FAILED(StrRetToBufW(&name, child, buffer.data(), static_cast<UINT>(buffer.size()))))
        return {};
    return std::u16string(buffer.data());
}

} // namespace

HRESULT SHGetDataFromIDListW(IShellFolder* folder, PCUITEMID_CHILD child, int format, void* data,
                             int size) {
    if (!folder || !data || IsEmptyList(child) || format != SHGDFIL_FINDDATA ||
        size < static_cast<int>(sizeof(WIN32_FIND_DATAW)))
        return E_INVALIDARG;
    auto* findData = static_cast<WIN32_FIND_DATAW*>(data);
    ItemRecord record;
    const bool entry =
        ReadRecordQuickly(LastRecord(child), &record) && record.kind == ItemKind::Entry;
    CapturedStatus status;
    if (entry && ReadCapturedStatus(record, &status)) {
        // Every field written, and zeros past the name, as in a cleared structure: clearing
        // the whole first would write most of it twice.
        FindDataFromCapture(record, status, findData);
        const size_t length = PutWideFromFileName(record.name, findData->cFileName, MAX_PATH);
        auto* const end = reinterpret_cast<unsigned char*>(findData + 1);
        auto* const past = reinterpret_cast<unsigned char*>(findData->cFileName + length + 1);
        std::memset(past, 0, static_cast<size_t>(end - past));
        return S_OK;
    }
    *findData = WIN32_FIND_DATAW{};
    const bool trashed = !entry && record.raw && record.kind == ItemKind::TrashEntry;
    // A trashed item reads as the file it is now, in its trash folder's files/.
    const std::u16string path =
        trashed ? WideFromFileName(
                      JoinPath(record.trashDirectory, "files/" + std::string(record.trashFileName)))
                : ParsingNameOfChild(folder, child);
    if (path.empty() || path[0] != u'/')
        return E_FAIL;
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes))
        return HRESULT_FROM_WIN32(GetLastError());
    findData->dwFileAttributes = attributes.dwFileAttributes;
    findData->ftCreationTime = attributes.ftCreationTime;
    findData->ftLastAccessTime = attributes.ftLastAccessTime;
    findData->ftLastWriteTime = attributes.ftLastWriteTime;
    findData->nFileSizeHigh = attributes.nFileSizeHigh;
    findData->nFileSizeLow = attributes.nFileSizeLow;
    if (entry || trashed) {
        PutWideFromFileName(record.name, findData->cFileName, MAX_PATH);
    } else {
        // Home or a drive: the last component of the path ("/" for the root).
        const size_t end = path.find_last_not_of(u'/');
        const size_t start = end == std::u16string::npos ? 0 : path.rfind(u'/', end) + 1;
        CopyFileName(end == std::u16string::npos
                         ? std::u16string_view(u"/")
                         : std::u16string_view(path).substr(start, end + 1 - start),
                     findData);
    }
    return S_OK;
}
