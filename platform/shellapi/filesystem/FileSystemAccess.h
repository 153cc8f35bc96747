#pragma once
// The namespace's only road to the file system: POSIX calls on byte paths (open, openat,
// fstatat, readdir), never Qt's directory classes, which drop or mangle names that are not
// UTF-8. Paths of any length work: past PATH_MAX they are opened one component at a time.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shellapi/filesystem/EntryFacts.h"

// Owns a file descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int Get() const { return fd; }
    bool Valid() const { return fd >= 0; }
    int Release();

private:
    int fd = -1;
};

// "dir/name", with "/" not doubled.
std::string JoinPath(std::string_view directory, std::string_view name);
// The pieces between slashes, empty ones dropped.
std::vector<std::string_view> SplitPath(std::string_view path);
// An absolute path with "//", "." and ".." resolved lexically; empty for a relative path.
std::string NormalizeAbsolutePath(std::string_view path);

// Opens a directory for reading (O_DIRECTORY; never blocks on a FIFO). `searchOnly` opens it
// with O_PATH, which needs no read permission. Returns -1 with errno set.
int OpenDirectory(const std::string& path, bool searchOnly = false);

// The errno of a failed look-up as an HRESULT; ENOENT is "file not found" for the last
// component and "path not found" on the way there.
HRESULT HresultFromErrno(int error, bool lastComponent = true);

// The facts of an entry (EntryFacts.h). `dType` is a DT_* value; DT_UNKNOWN asks fstatat.
// Returns false when the entry is gone.
bool ClassifyEntry(int directoryFd, const char* name, unsigned char dType, EntryFacts* facts);

// What an enumeration learns of one entry: its facts and its status as the file status query
// reports it (links followed; a broken link's own), read relative to the open directory with
// fstatat, twice for a link. Nothing is opened.
enum class CaptureResult {
    Captured,   // facts and status
    Uncaptured, // the status could not be read (no search right): facts from d_type alone
    Gone,       // removed since readdir saw it
};
CaptureResult CaptureEntry(int directoryFd, const char* name, unsigned char dType,
                           EntryFacts* facts, CapturedStatus* status);

// FILETIME ticks (100 ns since 1601) of a Unix time (`nanoseconds` 0 to 999,999,999). File systems
// such as tmpfs keep any 64-bit time, and a wrapped or clamped value would show and sort as
// another date: before 1601 the ticks are INT64_MIN (a file time with its top bit set, which is
// no date and sorts before every one), after what a FILETIME holds the last tick (in the year
// 30828, no valid date, after every one).
inline std::int64_t FileTimeTicksOf(std::int64_t seconds, std::int64_t nanoseconds) {
    constexpr std::int64_t ticksPerSecond = 10'000'000;
    constexpr std::int64_t unixEpochInFileTimeSeconds = 11'644'473'600;
    constexpr std::int64_t lastTick = INT64_MAX;
    constexpr std::int64_t lastSecond = lastTick / ticksPerSecond - unixEpochInFileTimeSeconds;
    if (seconds < -unixEpochInFileTimeSeconds)
        return INT64_MIN;
    if (seconds > lastSecond)
        return lastTick;
    const std::int64_t whole = (seconds + unixEpochInFileTimeSeconds) * ticksPerSecond;
    const std::int64_t fraction = nanoseconds / 100;
    return fraction > lastTick - whole ? lastTick : whole + fraction;
}

// The FILETIME of such ticks (its two 32-bit halves).
inline FILETIME FileTimeOfTicks(std::int64_t ticks) {
    const auto bits = static_cast<std::uint64_t>(ticks);
    return {static_cast<DWORD>(bits & 0xFFFFFFFF), static_cast<DWORD>(bits >> 32)};
}

// Whether a directory holds at least one subdirectory, cheaply. Where the file system counts
// subdirectories in the link count (ext4, xfs, tmpfs: 2 + one per subdirectory) the count
// answers: above 2 has one, exactly 2 has none. Links to directories are not counted there, so a
// folder whose only sub-folders are links reads as having none; the expand button is advisory
// and expanding shows the truth. Where the count says nothing (below 2; btrfs gives 1) a scan
// stops at the first folder (links to folders count) and gives up after a bounded number of
// entries. `status` is the directory's own, links followed.
bool DirectoryHasSubfolder(const std::string& path, const struct stat& status);
bool DirectoryHasSubfolder(const std::string& path);
// The scan alone, for a folder whose link count says nothing.
bool ScanForSubfolder(const std::string& path);

// stat(2), links followed, for any path length. Returns false with errno set.
bool StatPath(const std::string& path, struct stat* status);

// access(2) for any path length; true when the access is allowed.
bool PathAccessible(const std::string& path, int mode);

// The one reader of the files the program reads for its own settings (user dirs, MIME globs,
// icon theme index files, sysfs flags, mount tables, share definitions, trash info, folders'
// .hidden): the whole file's bytes, or empty when it cannot be read. Any of them may be a FIFO,
// a device or huge in a hostile home folder, so only regular files of at most `limit` bytes are
// read (a larger one is refused, not cut), and the file is opened without blocking and never as
// a terminal.
inline constexpr size_t settingsFileLimit = 8u << 20;
std::string ReadSmallFile(const std::string& path, size_t limit = settingsFileLimit);
// The same for `name` relative to the open directory `directoryFd` (which may be an O_PATH
// descriptor), so that a folder's own files are read from the folder being looked at.
std::string ReadSmallFileAt(int directoryFd, const char* name, size_t limit = settingsFileLimit);
// Whether nothing is at `path`, or a regular file is (links followed): what Qt's own readers of
// theme and MIME files may open without blocking.
bool AbsentOrRegularFile(const std::string& path);
// "%20" and the like decoded; malformed escapes stay as they are.
std::string PercentDecode(std::string_view text);
