#include "shelllist/ItemStatus.h"

#include <string>

#include "platform/shellapi/ShellApi.h"

ItemStatus ReadItemStatus(const ShellItemInfo* record) {
    ItemStatus item;
    std::u16string path;
    item.hasPath = SHGetPathFromIDListW(record->fullIdList, &path) != FALSE;
    if (item.hasPath)
        item.hasStatus = CFile::GetStatus(path.c_str(), item.status) != FALSE;
    return item;
}
