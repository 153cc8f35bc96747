#pragma once
// The file-system status of a shell item as the Size and Modified cells and their comparisons
// read it: the status its folder's listing captured, or a fresh query where there is none.

#include <cstdint>

#include "platform/win/BaseTypes.h"
#include "shell/ShellItemInfo.h"

struct ItemStatus {
    bool hasPath = false;   // the item is a file-system item
    bool hasStatus = false; // and its status was read
    DWORD attribute = 0;    // FILE_ATTRIBUTE_ bits
    std::uint64_t size = 0;
    std::int64_t modificationTime = 0; // whole seconds since 1970-01-01 UTC
};

ItemStatus ReadItemStatus(const ShellItemInfo* record);
