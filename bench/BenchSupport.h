#pragma once
// What every benchmark shares: the baseline it is measured against and the timing rule.

#include <algorithm>
#include <chrono>
#include <string>

// The baseline: a plain readdir and fstatat pass over a folder, skipping dot names. Returns the
// entries seen, so the compiler keeps the work.
long PlainListing(const std::string& folder);

// A new temporary root holding "files": `count` files with numbered names of mixed stems and
// extensions, sizes and modification times spread per file, then `folders` subfolders.
// Returns the root; the caller removes it.
std::string MakeFileFolder(int count, int folders);

// What a benchmark over a generated file folder does before Qt starts: the offscreen platform
// unless one is set, the read-ahead setting printed, the folder made (as MakeFileFolder) and
// HOME pointed at its root, so that nothing of this machine's home is read. Returns the root.
std::string SetUpFileBenchmark(int count, int folders);

// Says how many threads read statuses ahead of the enumerations (QUILLMERE_STATUS_THREADS; 0 runs
// everything on the calling thread), so that a figure is read with its setting.
void PrintStatusThreadSetting();

// The best of `runs` timings of `work`, in seconds: the least disturbed run.
template <typename Work>
double BestSeconds(int runs, Work work) {
    double best = 1e30;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}
