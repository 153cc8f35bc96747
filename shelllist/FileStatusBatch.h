#pragma once
// The file status of many items at once. A status query is one system call, and a list reads
// one per row; on a large folder those calls are most of a fill's time, so they run side by
// side. Only the status query itself (GetFileAttributesExW, which keeps no shared state) runs
// off the calling thread; paths are found on it.

#include <functional>
#include <string>
#include <vector>

#include "platform/framework/File.h"
#include "shell/ShellItemInfo.h"

struct ItemStatus {
    bool hasPath = false;
    bool hasStatus = false;
    CFileStatus status;
};

// The path of the item (SHGetPathFromIDListW on its absolute list) and its status, for each
// record; a null record has neither. `meanwhile` runs on the calling thread while the status
// queries are under way.
void ReadItemStatuses(const ShellItemInfo* const* records, size_t count,
                      std::vector<ItemStatus>& statuses,
                      const std::function<void()>& meanwhile = {});
