#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/filesystem/CallerPermissions.h"
#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/filesystem/FileSystemAccess.h"

namespace {

FILETIME FileTimeOf(const statx_timestamp& time) {
    return FileTimeOfTicks(FileTimeTicksOf(time.tv_sec, time.tv_nsec));
}

// The directory in which a path's last component is looked up, and that component. Paths longer
// than the kernel takes in one call are walked a directory at a time, so that no path is cut.
class PathLocation {
public:
    explicit PathLocation(const std::string& path) : path(path) {
        if (path.size() < PATH_MAX)
            return;
        const bool absolute = path.front() == '/';
        directory = ::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        walkError = directory < 0 ? errno : 0;
        size_t at = absolute ? 1 : 0;
        for (;;) {
            const size_t slash = path.find('/', at);
            if (slash == std::string::npos)
                break;
            if (slash > at && directory >= 0) {
                const std::string component = path.substr(at, slash - at);
                const int next =
                    ::openat(directory, component.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
                walkError = next < 0 ? errno : 0;
                ::close(directory);
                directory = next;
            }
            at = slash + 1;
        }
        name = at < path.size() ? path.substr(at) : ".";
        walked = true;
    }
    ~PathLocation() {
        if (directory >= 0)
            ::close(directory);
    }
    PathLocation(const PathLocation&) = delete;
    PathLocation& operator=(const PathLocation&) = delete;

    int Status(int flags, struct statx* status) const {
        if (walked && directory < 0) {
            errno = walkError;
            return -1;
        }
        return ::statx(walked ? directory : AT_FDCWD, walked ? name.c_str() : path.c_str(),
                       flags | AT_STATX_SYNC_AS_STAT,
                       STATX_TYPE | STATX_MODE | STATX_UID | STATX_GID | STATX_SIZE | STATX_ATIME |
                           STATX_MTIME | STATX_CTIME | STATX_BTIME,
                       status);
    }

private:
    const std::string& path;
    int directory = -1;
    std::string name;
    int walkError = 0;
    bool walked = false;
};

bool WritableByMode(const struct statx& status) {
    return ModeGrantsCallerWrite(status.stx_uid, status.stx_gid, status.stx_mode);
}

// A missing last component is a missing file; a missing folder on the way is a missing path.
DWORD ErrorOfMissing(const std::string& path) {
    const size_t slash = path.find_last_not_of('/') == std::string::npos
                             ? std::string::npos
                             : path.rfind('/', path.find_last_not_of('/'));
    if (slash == std::string::npos)
        return ERROR_FILE_NOT_FOUND;
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    struct statx status;
    PathLocation location(parent);
    if (location.Status(0, &status) == 0 && S_ISDIR(status.stx_mode))
        return ERROR_FILE_NOT_FOUND;
    return ERROR_PATH_NOT_FOUND;
}

DWORD ErrorOf(int error, const std::string& path) {
    switch (error) {
    case ENOENT:
        return ErrorOfMissing(path);
    case ENOTDIR:
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

bool IsHiddenName(const std::string& path) {
    const size_t end = path.find_last_not_of('/');
    if (end == std::string::npos)
        return false;
    const size_t slash = path.rfind('/', end);
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::string_view name(path.data() + start, end + 1 - start);
    return name.size() > 1 && name[0] == '.' && name != "..";
}

} // namespace

// Links are followed: the status is that of the file a link names, with
// FILE_ATTRIBUTE_REPARSE_POINT added. A link that names nothing (or a loop) reports the link
// itself, so that it is listed with its own date rather than failing. READONLY is what the
// permission bits say for the caller, as a permission column shows it: access control lists and
// read-only mounts are not seen. One status call per item (two for a link).
BOOL GetFileAttributesExW(LPCWSTR path, int infoLevel, WIN32_FILE_ATTRIBUTE_DATA* data) {
    if (!path || !data || infoLevel != GetFileExInfoStandard || !*path) {
        SetLastError(path && data && !*path ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // One buffer per thread, borrowed for the call: no allocation per item once it has grown.
    thread_local std::string buffer;
    std::string bytes = std::move(buffer);
    AssignFileNameFromTerminatedWide(&bytes, path);
    struct GiveBack {
        std::string& bytes;
        ~GiveBack() { buffer = std::move(bytes); }
    } giveBack{bytes};
    PathLocation location(bytes);
    struct statx status;
    if (location.Status(AT_SYMLINK_NOFOLLOW, &status) != 0) {
        SetLastError(ErrorOf(errno, bytes));
        return FALSE;
    }
    DWORD attributes = 0;
    bool broken = false;
    if (S_ISLNK(status.stx_mode)) {
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        struct statx target;
        if (location.Status(0, &target) == 0)
            status = target;
        else
            broken = true;
    }
    if (S_ISDIR(status.stx_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if (!S_ISREG(status.stx_mode) && !S_ISLNK(status.stx_mode))
        attributes |= FILE_ATTRIBUTE_DEVICE;
    if (IsHiddenName(bytes))
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (!broken && !WritableByMode(status))
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (attributes == 0)
        attributes = FILE_ATTRIBUTE_NORMAL;

    data->dwFileAttributes = attributes;
    const std::uint64_t size =
        S_ISREG(status.stx_mode) || S_ISLNK(status.stx_mode) ? status.stx_size : 0;
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
    data->ftLastWriteTime = FileTimeOf(status.stx_mtime);
    data->ftLastAccessTime = FileTimeOf(status.stx_atime);
    // Not every file system records a birth time; the status change time stands in for it.
    data->ftCreationTime =
        FileTimeOf((status.stx_mask & STATX_BTIME) ? status.stx_btime : status.stx_ctime);
    return TRUE;
}

// The root stands for the system's own folder: its icon query yields the system image lists.
UINT GetWindowsDirectoryW(LPWSTR buffer, UINT bufferLength) {
    static constexpr char16_t root[] = u"/";
    constexpr UINT length = 1;
    if (!buffer || bufferLength <= length)
        return length + 1;
    std::char_traits<WCHAR>::copy(buffer, root, length + 1);
    return length;
}

int WideAccess(LPCWSTR path, int mode) {
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    return PathAccessible(FileNameFromWide(path), mode) ? 0 : -1;
}

BOOL PathsNameSameFile(LPCWSTR first, LPCWSTR second) {
    if (!first || !second)
        return FALSE;
    struct stat firstStatus {};
    struct stat secondStatus {};
    return StatPath(FileNameFromWide(first), &firstStatus) &&
           StatPath(FileNameFromWide(second), &secondStatus) &&
           firstStatus.st_dev == secondStatus.st_dev && firstStatus.st_ino == secondStatus.st_ino;
}
