#include "shelllist/ItemStatus.h"

#include <cstring>
#include <string>

#include "platform/framework/File.h"
#include "platform/shellapi/ShellApi.h"

namespace {

// One record, then the terminator: what a folder's child list is.
bool IsChildList(LPCITEMIDLIST list) {
    if (!list)
        return false;
    USHORT first = 0;
    std::memcpy(&first, list, sizeof first);
    if (first == 0)
        return false;
    USHORT following = 0;
    std::memcpy(&following, reinterpret_cast<const BYTE*>(list) + first, sizeof following);
    return following == 0;
}

} // namespace

ItemStatus ReadItemStatus(const ShellItemInfo* record) {
    ItemStatus item;
    // A row's item: its folder answers from what its listing read, with no further query.
    if (record->parentFolder && IsChildList(record->relativeIdList)) {
        // Written whole by a call that succeeds, and read only then.
        WIN32_FIND_DATAW data;
        const HRESULT result =
            SHGetDataFromIDListW(record->parentFolder, record->relativeIdList, SHGDFIL_FINDDATA,
                                 &data, static_cast<int>(sizeof data));
        if (FAILED(result))
            return item;
        item.hasPath = item.hasStatus = true;
        item.attribute = data.dwFileAttributes;
        item.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        item.modificationTime = SecondsSince1970(data.ftLastWriteTime);
        return item;
    }
    std::u16string path;
    item.hasPath = SHGetPathFromIDListW(record->fullIdList, &path) != FALSE;
    CFileStatus status;
    if (item.hasPath && CFile::GetStatus(path.c_str(), status)) {
        item.hasStatus = true;
        item.attribute = status.attribute;
        item.size = status.size;
        item.modificationTime = status.modificationTime;
    }
    return item;
}
