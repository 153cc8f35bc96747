#pragma once
// What every benchmark shares: the baseline it is measured against and the timing rule.

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/win/BaseTypes.h"

// The baseline: a plain readdir and fstatat pass over a folder, skipping dot names. Returns the
// entries seen, so the compiler keeps the work.
long PlainListing(const std::string& folder);

// The same pass with the status reads spread as an enumeration spreads them: the names read
// first, then chunks of 64 taken in turn by `workers` threads and the calling thread. The
// baseline for a listing that reads ahead on as many threads.
long ThreadedPlainListing(const std::string& folder, size_t workers);

// Creates and removes a file in `folder`, as any change there would: a listing that kept the
// folder's entries must read it afresh. A timed first show of a folder calls it first, so that
// it measures what selecting a folder costs, not re-reading one just read.
void ChangeFolderEntries(const std::string& folder);

// Runs `program` with `arguments` (no shell: any byte may be in them), its output to
// /dev/null; false when it cannot start or does not exit with 0.
bool RunQuietly(const char* program, const std::vector<std::string>& arguments);

// Pins the calling thread (and the threads it starts later) to its first allowed CPU and
// returns the mask it had, for RestoreCpus.
cpu_set_t PinToOneCpu();
void RestoreCpus(const cpu_set_t& mask);

// A new temporary root holding "files": `count` files with numbered names of mixed stems and
// extensions, sizes and modification times spread per file, then `folders` subfolders; and
// "empty", an empty folder that a list shows between timed shows.
// Returns the root; the caller removes it.
std::string MakeFileFolder(int count, int folders);

// What a benchmark over a generated file folder does before Qt starts: the offscreen platform
// unless one is set, the read-ahead setting printed, the folder made (as MakeFileFolder) and
// HOME pointed at its root, so that nothing of this machine's home is read. Returns the root.
// With QUILLMERE_BENCH_ROOT naming a root that MakeFileFolder made before (a folder of a million
// files takes minutes to make), that one is used as it is, and kept.
std::string SetUpFileBenchmark(int count, int folders);
// Removes the root of SetUpFileBenchmark unless it was given.
void RemoveFileBenchmark(const std::string& root);

// Says how many threads read statuses ahead of the enumerations (QUILLMERE_STATUS_THREADS; 0 runs
// everything on the calling thread), so that a figure is read with its setting.
void PrintStatusThreadSetting();

// A list sort's comparison in a fixed order unrelated to any column (by a hash of the rows'
// record addresses): each timed sort starts from it, so that no sort profits from the order an
// earlier one left.
int ScrambledOrder(LPARAM first, LPARAM second, LPARAM);

using BenchClock = std::chrono::steady_clock;

inline double SecondsSince(BenchClock::time_point start) {
    return std::chrono::duration<double>(BenchClock::now() - start).count();
}

// The best of `runs` timings of `work`, in seconds: the least disturbed run.
template <typename Work>
double BestSeconds(int runs, Work work) {
    double best = 1e30;
    for (int run = 0; run < runs; ++run) {
        const auto start = BenchClock::now();
        work();
        best = std::min(best, SecondsSince(start));
    }
    return best;
}

// Unless `condition` holds, says what is wrong (with `value`) and ends the process with exit
// code 1: a benchmark checks what it measured before it prints a figure, as a listing that
// shows less would otherwise look fast.
void Require(bool condition, const char* what, long long value = 0);
// The folder a failed Require removes first (MakeFileFolder names its own).
void RemoveWhenRequireFails(const std::string& root);
