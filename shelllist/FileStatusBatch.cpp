/*
 * Reads the file status of a batch of shell items, first resolving each path on the calling thread
 * and then splitting the status queries into contiguous ranges, one per worker. A small batch is
 * read on the caller before the callback runs.
 */
#include "shelllist/FileStatusBatch.h"

#include <algorithm>
#include <thread>

#include "platform/shellapi/ShellApi.h"

namespace {

// Below this many items the threads would cost more than they save.
constexpr size_t minimumItemsPerThread = 256;
constexpr unsigned maximumThreads = 8;

// With 8 processors, 600 items give 600 / 256 = 2 threads; fewer than 512 give at most 1, which
// the caller treats as serial.
unsigned ThreadsFor(size_t count) {
    const unsigned available = std::max(1u, std::thread::hardware_concurrency());
    const size_t useful = count / minimumItemsPerThread;
    return static_cast<unsigned>(std::min<size_t>({available, maximumThreads, useful}));
}

void ReadRange(const std::vector<std::u16string>& paths, std::vector<ItemStatus>& statuses,
               size_t first, size_t last) {
    for (size_t index = first; index < last; ++index) {
        ItemStatus& item = statuses[index];
        if (item.hasPath)
            item.hasStatus = CFile::GetStatus(paths[index].c_str(), item.status) != FALSE;
    }
}

} // namespace

void ReadItemStatuses(const ShellItemInfo* const* records, size_t count,
                      std::vector<ItemStatus>& statuses, const std::function<void()>& meanwhile) {
    statuses.assign(count, ItemStatus{});
    std::vector<std::u16string> paths(count);
    for (size_t index = 0; index < count; ++index)
        statuses[index].hasPath =
            records[index] && SHGetPathFromIDListW(records[index]->fullIdList, &paths[index]);

    const unsigned threads = ThreadsFor(count);
    if (threads <= 1) {
        ReadRange(paths, statuses, 0, count);
        if (meanwhile)
            meanwhile();
        return;
    }
    // Declared after the paths, so leaving the function, even by an exception, joins the workers
    // before the strings they read are destroyed.
    std::vector<std::jthread> workers;
    workers.reserve(threads);
    // Rounded up so no item is left over: 1000 items over 3 threads make shares of 334, 334 and
    // 332.
    const size_t share = (count + threads - 1) / threads;
    for (unsigned part = 0; part < threads; ++part) {
        const size_t first = std::min(count, part * share);
        const size_t last = std::min(count, first + share);
        workers.emplace_back(
            [&paths, &statuses, first, last] { ReadRange(paths, statuses, first, last); });
    }
    if (meanwhile)
        meanwhile();
}
