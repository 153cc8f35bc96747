#pragma once
// The entries of an open directory with their captured status, in the folders' CompareIDs(0)
// order (folders first, then the natural order of names; see IShellFolder::EnumObjects). All
// names are read and put in that order first; the status calls (the costly part: one or two
// system calls per entry) are then made in chunks on a few worker threads ahead of the
// consumer, which takes any chunk that no worker has claimed yet itself, so it never waits idle
// and works with no workers at all. Workers write only the entries of the chunks they claimed
// and hand each chunk over with a release store; they are stopped and joined when the object
// goes.

#include <dirent.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/shellapi/filesystem/FileSystemAccess.h"

class DirectoryReadAhead {
public:
    // Reads all of `directory`'s names that `flags` (SHCONTF) can want, from its start, through
    // ReadDirectoryEntries (which hands out the kept entries of an unchanged large directory);
    // `directory` stays the caller's and must outlive this object. Hidden entries (see
    // HiddenNames.h) need SHCONTF_INCLUDEHIDDEN and then carry ItemFlag::Hidden; the folder's
    // ".hidden" file is read at most once, here, and only when readdir shows one. Without
    // `byAdmission` every entry's status is read ahead from the start; with it only the entries
    // admitted through NextCandidate and Decide (see IAdmissionEnumIDList), as the verdicts come.
    DirectoryReadAhead(DIR* directory, SHCONTF flags, bool byAdmission = false);
    ~DirectoryReadAhead();
    DirectoryReadAhead(const DirectoryReadAhead&) = delete;
    DirectoryReadAhead& operator=(const DirectoryReadAhead&) = delete;

    // By admission: the next entry that `flags` wants, as a one-record list without the status
    // block (its kind from d_type, or for a link or an entry of unknown kind from a look at what
    // it names); false at the end, with `*error` the errno of a failed directory read there,
    // else 0. True with a null list and `*error` ENOMEM when the allocator refuses. The entry
    // waits for Decide; asking for the next one refuses it.
    bool NextCandidate(ITEMIDLIST** list, int* error);
    void Decide(bool admitted);
    // Ends the candidates early (after a failure): what was admitted is all there is.
    void EndCandidates();

    // The next entry whose status is read (every entry, or by admission each admitted one once
    // the candidates have ended), as a one-record list (task-allocator memory, with the status
    // block when the status was read), written straight from the read-ahead; false at the end,
    // with `*error` the errno of a failed directory read there (by admission NextCandidate
    // reports it), else 0. True with a null list and `*error` ENOMEM when the allocator
    // refuses; the entry is then consumed.
    bool NextList(ITEMIDLIST** list, int* error);

    // Worker threads started for this directory.
    size_t WorkerCount() const { return workers.size(); }

    static constexpr size_t chunkSize = 64;
    // Below this many names no thread is started.
    static constexpr size_t threadedMinimum = 256;

private:
    enum class Outcome : std::uint8_t { Pending, Captured, Uncaptured, Skipped };
    // Held for every name until the enumeration ends: packed into 48 bytes.
    struct Pending {
        std::int64_t lastWrite = 0;
        std::uint64_t size = 0;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::uint32_t nameOffset = 0;
        std::uint16_t nameLength = 0;
        unsigned char dType = DT_UNKNOWN;
        Outcome outcome = Outcome::Pending;
        EntryFacts facts;
        BYTE bits = 0;
        bool listedHidden = false; // named by the folder's ".hidden"
    };
    static_assert(sizeof(Pending) <= 48);

    // Reads the names, leaving out what `flags` does not want: "." and "..", and without
    // SHCONTF_INCLUDEHIDDEN dot and backup names.
    void ReadNames(DIR* directory);
    // Leaves out (without SHCONTF_INCLUDEHIDDEN) or marks hidden the entries that the folder's
    // ".hidden" file lists.
    void ApplyHiddenList();
    // Puts the entries and their names in name order; leaves them as read if a name has no key.
    // A large directory's order is remembered process-wide (one directory's names, ranks and
    // order, until a larger-than-small sort of other names replaces it), so that reading the
    // same names again costs a comparison instead of a sort.
    void SortByName();
    // The entries' indexes in name order, by their keys (`ranks`: each entry's rank byte);
    // false if a name has no key.
    bool SortKeysOf(const std::string& ranks, std::vector<std::uint32_t>* sortedEntries) const;
    bool RanksAsFolder(const Pending& pending) const;
    void StartWorkers(size_t wanted);
    void WorkerLoop();
    // Reads the status of the entries at positions [chunk * chunkSize, end) of `statusOrder`
    // and publishes the chunk.
    void ReadChunk(size_t chunk, size_t end);
    void AwaitChunk(size_t chunk);
    // Makes the first `count` positions of `statusOrder` known to the workers; `final` when no
    // more will come.
    void Publish(size_t count, bool final);
    BYTE ItemFlagsOf(const Pending& pending) const {
        return pending.listedHidden ? pending.facts.flags | ItemFlag::Hidden : pending.facts.flags;
    }

    // Set before the workers start; they only read it, once or more per entry.
    int directoryFd;
    SHCONTF flags;
    bool byAdmission;
    std::string names; // every name followed by a NUL, for the status calls
    std::vector<Pending> entries;
    // The entries whose status is read, in order: every entry, or the admitted ones as they
    // are decided. Never reallocated, so workers read the published part while it grows.
    std::unique_ptr<std::uint32_t[]> statusOrder;
    std::unique_ptr<std::atomic<int>[]> chunkReady;

    // The consumer's own, written once or more per entry, on cache lines that no worker reads:
    // sharing one with the fields above, each write would take it from every worker, and the
    // consumer would wait for it back at the next.
    alignas(64) int readError = 0;
    bool hiddenListSeen = false; // readdir showed a ".hidden" that may be a file
    size_t statusCount = 0;      // positions filled (the consumer's own count)
    size_t nextCandidate = 0;    // by admission: the next entry to offer
    size_t undecided = SIZE_MAX;
    bool candidatesEnded = false;
    size_t nextPosition = 0; // the next position of `statusOrder` to hand out
    size_t readyEnd = 0;     // positions below this are published
    size_t chunkCount = 0;   // chunks of the published positions, once final

    // Shared with the workers, apart from both. The positions published to them, with
    // `finalBit` once no more will come.
    static constexpr size_t finalBit = size_t{1} << (sizeof(size_t) * 8 - 1);
    alignas(64) std::atomic<size_t> published{0};
    std::atomic<size_t> nextChunk{0};
    std::atomic<bool> cancel{false};
    alignas(64) std::vector<std::thread> workers;
};

// The entries whose status the enumerations of this process have read, for tests and
// benchmarks that check what a listing costs.
size_t EnumeratedStatusReads();

// Workers per threaded directory: QUILLMERE_STATUS_THREADS=<n> when set (0: none), else
// min(4, CPUs the process may use - 1), by its affinity mask.
size_t StatusWorkerCount();
