#pragma once
// The file-system path and status of a shell item, as the Size and Modified cells and their
// comparisons read them.

#include "platform/framework/File.h"
#include "shell/ShellItemInfo.h"

struct ItemStatus {
    bool hasPath = false;
    bool hasStatus = false;
    CFileStatus status;
};

// SHGetPathFromIDListW on the record's absolute list, then the status of that path.
ItemStatus ReadItemStatus(const ShellItemInfo* record);
