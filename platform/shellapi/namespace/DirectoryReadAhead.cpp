#include "platform/shellapi/namespace/DirectoryReadAhead.h"

#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>

#include "platform/shellapi/filesystem/DirectoryEntries.h"
#include "platform/shellapi/filesystem/HiddenNames.h"
#include "platform/shellapi/formats/NameCollation.h"
#include "platform/shellapi/formats/NameSortKey.h"
#include "platform/shellapi/formats/NaturalOrder.h"
#include "platform/shellapi/namespace/ItemIdFormat.h"

size_t StatusWorkerCount() {
    if (const char* text = std::getenv("QUILLMERE_STATUS_THREADS")) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && value >= 0)
            return static_cast<size_t>(value < 64 ? value : 64);
    }
    // The CPUs this process may run on (taskset, a container's CPU set), not the machine's: on
    // one CPU the workers would only take turns with the interface thread.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return 0;
    const int cpus = CPU_COUNT(&allowed);
    if (cpus < 2)
        return 0;
    return cpus - 1 < 4 ? static_cast<size_t>(cpus - 1) : 4;
}

namespace {

std::atomic<size_t> statusReadsOfProcess{0};

// Of what readdir's d_type tells, what ReadSmallFile may find to be a regular file.
bool MayBeRegularFile(unsigned char dType) {
    return dType == DT_REG || dType == DT_LNK || dType == DT_UNKNOWN;
}

} // namespace

size_t EnumeratedStatusReads() {
    return statusReadsOfProcess.load(std::memory_order_relaxed);
}

DirectoryReadAhead::DirectoryReadAhead(DIR* directory, SHCONTF flags, bool byAdmission)
    : directoryFd(::dirfd(directory)), flags(flags), byAdmission(byAdmission) {
    ReadNames(directory);
    if (hiddenListSeen && !entries.empty())
        ApplyHiddenList();
    SortByName();
    const size_t count = entries.size();
    statusOrder = std::make_unique<std::uint32_t[]>(count);
    const size_t chunks = (count + chunkSize - 1) / chunkSize;
    chunkReady = std::make_unique<std::atomic<int>[]>(chunks);
    for (size_t chunk = 0; chunk < chunks; ++chunk)
        chunkReady[chunk].store(0, std::memory_order_relaxed);
    if (!byAdmission) {
        for (size_t index = 0; index < count; ++index)
            statusOrder[index] = static_cast<std::uint32_t>(index);
        nextCandidate = count;
        candidatesEnded = true;
        Publish(count, true);
    }
    if (count >= threadedMinimum)
        StartWorkers(StatusWorkerCount());
}

DirectoryReadAhead::~DirectoryReadAhead() {
    cancel.store(true, std::memory_order_relaxed);
    // Wakes the workers that wait for verdicts.
    published.fetch_or(finalBit, std::memory_order_release);
    published.notify_all();
    for (std::thread& worker : workers)
        worker.join();
}

void DirectoryReadAhead::Publish(size_t count, bool final) {
    statusCount = count;
    if (final) {
        candidatesEnded = true;
        chunkCount = (count + chunkSize - 1) / chunkSize;
    }
    published.store(final ? count | finalBit : count, std::memory_order_release);
    published.notify_all();
}

bool DirectoryReadAhead::NextCandidate(ITEMIDLIST** list, int* error) {
    *error = 0;
    Decide(false);
    const bool wantFolders = (flags & SHCONTF_FOLDERS) != 0;
    const bool wantOthers = (flags & SHCONTF_NONFOLDERS) != 0;
    while (!candidatesEnded && nextCandidate < entries.size()) {
        const size_t index = nextCandidate++;
        Pending& pending = entries[index];
        const char* name = names.data() + pending.nameOffset;
        if (!ClassifyEntry(directoryFd, name, pending.dType, &pending.facts))
            continue; // gone
        const bool folder = (pending.facts.flags & ItemFlag::Folder) != 0;
        if (folder ? !wantFolders : !wantOthers)
            continue;
        *list = MakeEntryList(std::string_view(name, pending.nameLength), ItemFlagsOf(pending),
                              pending.facts.special);
        if (!*list) {
            *error = ENOMEM;
            return true;
        }
        undecided = index;
        return true;
    }
    if (!candidatesEnded) {
        EndCandidates();
        *error = readError;
    }
    return false;
}

void DirectoryReadAhead::Decide(bool admitted) {
    if (undecided == SIZE_MAX)
        return;
    const size_t index = undecided;
    undecided = SIZE_MAX;
    if (!admitted)
        return;
    statusOrder[statusCount] = static_cast<std::uint32_t>(index);
    // A chunk goes to the workers once it is whole.
    if ((statusCount + 1) % chunkSize == 0)
        Publish(statusCount + 1, false);
    else
        ++statusCount;
}

void DirectoryReadAhead::EndCandidates() {
    if (candidatesEnded)
        return;
    Decide(false);
    Publish(statusCount, true);
}

void DirectoryReadAhead::ReadNames(DIR* directory) {
    const bool wantFolders = (flags & SHCONTF_FOLDERS) != 0;
    const bool wantOthers = (flags & SHCONTF_NONFOLDERS) != 0;
    const bool wantHidden = (flags & SHCONTF_INCLUDEHIDDEN) != 0;
    // Past the first few growth steps, which copy every name and entry read so far.
    names.reserve(8192);
    entries.reserve(256);
    readError = ReadDirectoryEntries(directory, [&](std::string_view name, unsigned char dType) {
        if (name[0] == '.') {
            if (name.size() == 1 || name == "..")
                return;
            if (!hiddenListSeen && name == hiddenNamesFileName)
                hiddenListSeen = MayBeRegularFile(dType);
            if (!wantHidden)
                return;
        }
        // Entries that d_type already rules out need no status.
        switch (dType) {
        case DT_DIR:
            if (!wantFolders)
                return;
            break;
        case DT_REG:
        case DT_FIFO:
        case DT_SOCK:
        case DT_CHR:
        case DT_BLK:
            if (!wantOthers)
                return;
            break;
        default:
            break;
        }
        if (name.back() == '~' && !wantHidden)
            return; // a backup name
        Pending& pending = entries.emplace_back();
        pending.nameOffset = static_cast<std::uint32_t>(names.size());
        pending.nameLength = static_cast<std::uint16_t>(name.size());
        pending.dType = dType;
        names.append(name.data(), name.size());
        names.push_back('\0');
    });
}

// Read once, and only when readdir has shown a ".hidden" that may be a file: most folders have
// none, and they pay nothing.
void DirectoryReadAhead::ApplyHiddenList() {
    const HiddenNameList listed(directoryFd);
    if (listed.Empty())
        return;
    const auto isListed = [&](const Pending& pending) {
        return listed.Contains(
            std::string_view(names.data() + pending.nameOffset, pending.nameLength));
    };
    // The names of dropped entries stay in `names` until the sort, which copies only the kept.
    if (!(flags & SHCONTF_INCLUDEHIDDEN)) {
        std::erase_if(entries, isListed);
        return;
    }
    for (Pending& pending : entries)
        pending.listedHidden = isListed(pending);
}

namespace {

// An entry's place in the name sort: its key's prefix, which decides most comparisons.
struct NameOrder {
    NameSortKeyPrefix prefix;
    std::uint32_t entry;
};

// The order of the last large sort, kept with what it was made from: the order is a function of
// the names, their ranks and the collation alone, so an enumeration that reads the same names
// with the same ranks (the two lists of a split folder, a transfer's second pass, a refresh)
// takes it without making a key. One directory's worth at most.
class NameOrderMemo {
public:
    // Below this many entries a sort costs too little to keep.
    static constexpr size_t minimum = 1024;

    // True, with `order` (entry indexes in name order), when the last remembered sort was of
    // exactly these names and ranks in this collation.
    bool Recall(const char* names, const std::vector<std::uint32_t>& offsets,
                const std::vector<std::uint16_t>& lengths, const std::string& ranks,
                const NameCollation* collation, std::vector<std::uint32_t>* order) {
        const std::lock_guard<std::mutex> hold(lock);
        if (collation != rememberedCollation || ranks != rememberedRanks)
            return false;
        size_t at = 0;
        for (size_t index = 0; index < offsets.size(); ++index) {
            const size_t length = lengths[index];
            if (rememberedNames.size() - at < length + 1 ||
                std::memcmp(rememberedNames.data() + at, names + offsets[index], length) != 0 ||
                rememberedNames[at + length] != '\0')
                return false;
            at += length + 1;
        }
        if (at != rememberedNames.size())
            return false;
        *order = rememberedOrder;
        return true;
    }

    void Remember(const char* names, const std::vector<std::uint32_t>& offsets,
                  const std::vector<std::uint16_t>& lengths, std::string ranks,
                  const NameCollation* collation, const std::vector<std::uint32_t>& order) {
        std::string kept;
        size_t total = 0;
        for (const std::uint16_t length : lengths)
            total += length + 1u;
        kept.reserve(total);
        for (size_t index = 0; index < offsets.size(); ++index)
            kept.append(names + offsets[index], lengths[index] + 1u);
        const std::lock_guard<std::mutex> hold(lock);
        rememberedNames.swap(kept);
        rememberedRanks.swap(ranks);
        rememberedCollation = collation;
        rememberedOrder = order;
    }

private:
    std::mutex lock;
    std::string rememberedNames; // in entry order, each followed by a NUL
    std::string rememberedRanks;
    const NameCollation* rememberedCollation = nullptr;
    std::vector<std::uint32_t> rememberedOrder;
};

NameOrderMemo& LastNameOrder() {
    // Kept to the end of the process: enumerations may run while static objects go.
    static NameOrderMemo* memo = new NameOrderMemo;
    return *memo;
}

} // namespace

// The order of CompareIDs by name: the rank of CompareEntryFlags, then the names' natural order.
// d_type gives the rank before any status; only a link or an entry of unknown kind needs a look
// at what it names, as the status capture decides it (a folder when it leads to a directory).
bool DirectoryReadAhead::RanksAsFolder(const Pending& pending) const {
    if (pending.dType == DT_DIR)
        return true;
    if (pending.dType != DT_LNK && pending.dType != DT_UNKNOWN)
        return false;
    struct stat target;
    return ::fstatat(directoryFd, names.data() + pending.nameOffset, &target, 0) == 0 &&
           S_ISDIR(target.st_mode);
}

bool DirectoryReadAhead::SortKeysOf(const std::string& ranks,
                                    std::vector<std::uint32_t>* sortedEntries) const {
    const size_t count = entries.size();
    if (count > UINT32_MAX)
        return false; // more than the indexes hold
    // Each entry's key (rank byte, natural sort key) in entry order, so that key i ends where
    // key i + 1 starts. An ASCII name's key takes about three bytes per byte; the builder wants
    // some room past the key while it works.
    std::string keys;
    keys.reserve(3 * names.size() + 2048);
    std::vector<std::uint32_t> keyStarts(count + 1);
    std::vector<NameOrder> order(count);
    for (size_t index = 0; index < count; ++index) {
        const Pending& pending = entries[index];
        const size_t start = keys.size();
        keyStarts[index] = static_cast<std::uint32_t>(start);
        keys.push_back(ranks[index]);
        const std::string_view name(names.data() + pending.nameOffset, pending.nameLength);
        if (!AppendNaturalSortKey(name, &keys) || keys.size() > UINT32_MAX)
            return false; // no such file name: a NUL byte, or keys past 4 GiB
        order[index] = NameOrder{
            PrefixOfNameSortKey(std::string_view(keys.data() + start, keys.size() - start)),
            static_cast<std::uint32_t>(index)};
    }
    keyStarts[count] = static_cast<std::uint32_t>(keys.size());
    std::sort(order.begin(), order.end(), [&](const NameOrder& a, const NameOrder& b) {
        if (a.prefix.high != b.prefix.high)
            return a.prefix.high < b.prefix.high;
        if (a.prefix.low != b.prefix.low)
            return a.prefix.low < b.prefix.low;
        const char* all = keys.data();
        const std::string_view one(all + keyStarts[a.entry],
                                   keyStarts[a.entry + 1] - keyStarts[a.entry]);
        const std::string_view two(all + keyStarts[b.entry],
                                   keyStarts[b.entry + 1] - keyStarts[b.entry]);
        return CompareNameSortKeys(one, two) < 0;
    });
    sortedEntries->resize(count);
    for (size_t at = 0; at < count; ++at)
        (*sortedEntries)[at] = order[at].entry;
    return true;
}

void DirectoryReadAhead::SortByName() {
    const size_t count = entries.size();
    if (count < 2)
        return;
    std::string ranks(count, '\1');
    for (size_t index = 0; index < count; ++index)
        if (RanksAsFolder(entries[index]))
            ranks[index] = '\0';
    const NameCollation* collation = NameCollation::Active();
    std::vector<std::uint32_t> order;
    const bool memorable = count >= NameOrderMemo::minimum;
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint16_t> lengths;
    if (memorable) {
        offsets.reserve(count);
        lengths.reserve(count);
        for (const Pending& pending : entries) {
            offsets.push_back(pending.nameOffset);
            lengths.push_back(pending.nameLength);
        }
    }
    if (!memorable ||
        !LastNameOrder().Recall(names.data(), offsets, lengths, ranks, collation, &order)) {
        if (!SortKeysOf(ranks, &order))
            return; // left as read
        // An order made while the collation changed belongs to neither.
        if (memorable && NameCollation::Active() == collation)
            LastNameOrder().Remember(names.data(), offsets, lengths, ranks, collation, order);
    }
    // The names move too, so that the status calls and the consumer read them front to back.
    std::string sortedNames;
    sortedNames.reserve(names.size());
    std::vector<Pending> sorted;
    sorted.reserve(count);
    for (const std::uint32_t entry : order) {
        Pending& moved = sorted.emplace_back(entries[entry]);
        const std::uint32_t offset = static_cast<std::uint32_t>(sortedNames.size());
        sortedNames.append(names.data() + moved.nameOffset, moved.nameLength + 1u);
        moved.nameOffset = offset;
    }
    names.swap(sortedNames);
    entries.swap(sorted);
}

void DirectoryReadAhead::StartWorkers(size_t wanted) {
    // More workers than chunks would only sit idle.
    wanted = std::min(wanted, (entries.size() + chunkSize - 1) / chunkSize);
    workers.reserve(wanted);
    for (size_t index = 0; index < wanted; ++index) {
        try {
            workers.emplace_back(&DirectoryReadAhead::WorkerLoop, this);
        } catch (const std::system_error&) {
            break; // the consumer reads whatever no worker takes
        }
    }
}

void DirectoryReadAhead::WorkerLoop() {
    const size_t chunks = (entries.size() + chunkSize - 1) / chunkSize;
    while (!cancel.load(std::memory_order_relaxed)) {
        const size_t chunk = nextChunk.fetch_add(1, std::memory_order_relaxed);
        if (chunk >= chunks)
            return;
        // By admission a claimed chunk may still wait for its verdicts.
        size_t state = published.load(std::memory_order_acquire);
        while (!(state & finalBit) && state < (chunk + 1) * chunkSize) {
            published.wait(state, std::memory_order_acquire);
            state = published.load(std::memory_order_acquire);
        }
        const size_t count = state & ~finalBit;
        if (chunk * chunkSize >= count)
            return; // past the last admitted entry, as every later chunk is
        ReadChunk(chunk, std::min(count, (chunk + 1) * chunkSize));
    }
}

void DirectoryReadAhead::ReadChunk(size_t chunk, size_t end) {
    const bool wantFolders = (flags & SHCONTF_FOLDERS) != 0;
    const bool wantOthers = (flags & SHCONTF_NONFOLDERS) != 0;
    const size_t begin = chunk * chunkSize;
    for (size_t position = begin; position < end; ++position) {
        if (cancel.load(std::memory_order_relaxed))
            return; // nobody waits for it any more
        Pending& pending = entries[statusOrder[position]];
        const char* name = names.data() + pending.nameOffset;
        CapturedStatus status;
        switch (CaptureEntry(directoryFd, name, pending.dType, &pending.facts, &status)) {
        case CaptureResult::Captured:
            pending.outcome = Outcome::Captured;
            pending.lastWrite = status.lastWrite;
            pending.size = status.size;
            pending.bits = status.bits;
            pending.device = status.device;
            pending.inode = status.inode;
            break;
        case CaptureResult::Uncaptured:
            pending.outcome = Outcome::Uncaptured;
            break;
        case CaptureResult::Gone:
            pending.outcome = Outcome::Skipped;
            continue;
        }
        const bool folder = (pending.facts.flags & ItemFlag::Folder) != 0;
        if (folder ? !wantFolders : !wantOthers)
            pending.outcome = Outcome::Skipped;
    }
    statusReadsOfProcess.fetch_add(end - begin, std::memory_order_relaxed);
    chunkReady[chunk].store(1, std::memory_order_release);
    chunkReady[chunk].notify_all();
}

void DirectoryReadAhead::AwaitChunk(size_t chunk) {
    while (chunkReady[chunk].load(std::memory_order_acquire) == 0) {
        // Rather than wait, read a chunk no worker has claimed yet.
        if (nextChunk.load(std::memory_order_relaxed) < chunkCount) {
            const size_t claimed = nextChunk.fetch_add(1, std::memory_order_relaxed);
            if (claimed < chunkCount) {
                ReadChunk(claimed, std::min(statusCount, (claimed + 1) * chunkSize));
                continue;
            }
        }
        chunkReady[chunk].wait(0, std::memory_order_acquire);
    }
}

bool DirectoryReadAhead::NextList(ITEMIDLIST** list, int* error) {
    *error = 0;
    if (!candidatesEnded)
        return false;
    const size_t count = statusCount;
    while (nextPosition < count) {
        const size_t position = nextPosition++;
        if (position >= readyEnd) {
            // A chunk is published whole: wait once per chunk, not once per entry.
            const size_t chunk = position / chunkSize;
            AwaitChunk(chunk);
            readyEnd = std::min(count, (chunk + 1) * chunkSize);
        }
        const Pending& pending = entries[statusOrder[position]];
        if (pending.outcome == Outcome::Skipped)
            continue;
        const std::string_view name(names.data() + pending.nameOffset, pending.nameLength);
        if (pending.outcome == Outcome::Captured) {
            const CapturedStatus status{pending.size, pending.lastWrite, pending.bits,
                                        pending.device, pending.inode};
            *list = MakeEntryList(name, ItemFlagsOf(pending), pending.facts.special, &status);
        } else {
            *list = MakeEntryList(name, ItemFlagsOf(pending), pending.facts.special);
        }
        if (!*list)
            *error = ENOMEM;
        return true;
    }
    // By admission NextCandidate has reported the read error.
    if (!byAdmission)
        *error = readError;
    return false;
}
