#pragma once
// The namespace's only road to the file system: POSIX calls on byte paths (open, openat,
// fstatat, readdir), never Qt's directory classes, which drop or mangle names that are not
// UTF-8. Paths of any length work: past PATH_MAX they are opened one component at a time.

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/shellapi/ItemIdFormat.h"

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

// What a directory entry is, from d_type where it says enough, else from fstatat. Links are
// followed to see whether they name a folder; nothing is ever opened.
struct EntryFacts {
    BYTE flags = 0;
    SpecialFile special = SpecialFile::None;
};
// `dType` is a DT_* value; DT_UNKNOWN asks fstatat. Returns false when the entry is gone.
bool ClassifyEntry(int directoryFd, const char* name, unsigned char dType, EntryFacts* facts);
std::string MakeEntryRecordFor(std::string_view name, const EntryFacts& facts);

// Whether a directory holds at least one subdirectory, cheaply. Where the file system counts
// subdirectories in the link count (ext4, xfs, tmpfs: 2 + one per subdirectory) the count
// answers: above 2 has one, exactly 2 has none. Links to directories are not counted there, so a
// folder whose only sub-folders are links reads as having none; the expand button is advisory
// and expanding shows the truth. Where the count says nothing (below 2; btrfs gives 1) a scan
// stops at the first folder (links to folders count) and gives up after a bounded number of
// entries. `status` is the directory's own, links followed.
bool DirectoryHasSubfolder(const std::string& path, const struct stat& status);
bool DirectoryHasSubfolder(const std::string& path);

// stat(2), links followed, for any path length. Returns false with errno set.
bool StatPath(const std::string& path, struct stat* status);

// access(2) for any path length; true when the access is allowed.
bool PathAccessible(const std::string& path, int mode);

// A whole (small) file's bytes; empty when it cannot be read.
std::string ReadSmallFile(const std::string& path);
// "%20" and the like decoded; malformed escapes stay as they are.
std::string PercentDecode(std::string_view text);
