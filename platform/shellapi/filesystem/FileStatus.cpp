#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/filesystem/CallerPermissions.h"
#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/filesystem/FileSystemAccess.h"
#include "platform/shellapi/namespace/ItemIdFormat.h"
#include "platform/shellapi/namespace/ItemProperties.h"

namespace {

FILETIME FileTimeOfTicks(std::int64_t ticks) {
    const auto bits = static_cast<std::uint64_t>(ticks);
    return {static_cast<DWORD>(bits & 0xFFFFFFFF), static_cast<DWORD>(bits >> 32)};
}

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

namespace {

void CopyFileName(std::u16string_view name, WIN32_FIND_DATAW* data) {
    const size_t length = name.size() < MAX_PATH - 1 ? name.size() : MAX_PATH - 1;
    std::char_traits<WCHAR>::copy(data->cFileName, name.data(), length);
    data->cFileName[length] = 0;
}

// The find data of a listed entry from the status its enumeration captured, bit for bit what
// GetFileAttributesExW reports (see above).
void FindDataFromCapture(const ItemRecord& record, const CapturedStatus& status,
                         WIN32_FIND_DATAW* data) {
    DWORD attributes = 0;
    const bool folder = record.IsFolder();
    const bool device = !folder && record.special != SpecialFile::None;
    if (record.Has(ItemFlag::Link))
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    if (folder)
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if (device)
        attributes |= FILE_ATTRIBUTE_DEVICE;
    if (record.name.size() > 1 && record.name[0] == '.')
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (status.bits & StatusBit::ReadOnly)
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (attributes == 0)
        attributes = FILE_ATTRIBUTE_NORMAL;
    data->dwFileAttributes = attributes;
    const std::uint64_t size = folder || device ? 0 : status.size;
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
    data->ftLastWriteTime = FileTimeOfTicks(status.lastWrite);
    data->ftLastAccessTime = data->ftLastWriteTime;
    data->ftCreationTime = data->ftLastWriteTime;
    data->dwReserved0 = 0;
    data->dwReserved1 = 0;
}

// The parsing name of a child: a path for file-system items, a "computer:///"-style name else.
std::u16string ParsingNameOfChild(IShellFolder* folder, PCUITEMID_CHILD child) {
    STRRET name{};
    if (FAILED(folder->GetDisplayNameOf(child, SHGDN_FORPARSING, &name)))
        return {};
    if (name.uType == STRRET_WSTR) {
        std::u16string text = name.pOleStr ? std::u16string(name.pOleStr) : std::u16string();
        CoTaskMemFree(name.pOleStr);
        return text;
    }
    std::vector<WCHAR> buffer(32768);
    if (FAILED(StrRetToBufW(&name, child, buffer.data(), static_cast<UINT>(buffer.size()))))
        return {};
    return std::u16string(buffer.data());
}

} // namespace

HRESULT SHGetDataFromIDListW(IShellFolder* folder, PCUITEMID_CHILD child, int format, void* data,
                             int size) {
    if (!folder || !data || IsEmptyList(child) || format != SHGDFIL_FINDDATA ||
        size < static_cast<int>(sizeof(WIN32_FIND_DATAW)))
        return E_INVALIDARG;
    auto* findData = static_cast<WIN32_FIND_DATAW*>(data);
    ItemRecord record;
    const bool entry =
        ReadRecordQuickly(LastRecord(child), &record) && record.kind == ItemKind::Entry;
    CapturedStatus status;
    if (entry && ReadCapturedStatus(record, &status)) {
        // Every field written, and zeros past the name, as in a cleared structure: clearing
        // the whole first would write most of it twice.
        FindDataFromCapture(record, status, findData);
        const size_t length = PutWideFromFileName(record.name, findData->cFileName, MAX_PATH);
        auto* const end = reinterpret_cast<unsigned char*>(findData + 1);
        auto* const past = reinterpret_cast<unsigned char*>(findData->cFileName + length + 1);
        std::memset(past, 0, static_cast<size_t>(end - past));
        return S_OK;
    }
    *findData = WIN32_FIND_DATAW{};
    const bool trashed = !entry && record.raw && record.kind == ItemKind::TrashEntry;
    // A trashed item reads as the file it is now, in its trash folder's files/.
    const std::u16string path =
        trashed ? WideFromFileName(
                      JoinPath(record.trashDirectory, "files/" + std::string(record.trashFileName)))
                : ParsingNameOfChild(folder, child);
    if (path.empty() || path[0] != u'/')
        return E_FAIL;
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes))
        return HRESULT_FROM_WIN32(GetLastError());
    findData->dwFileAttributes = attributes.dwFileAttributes;
    findData->ftCreationTime = attributes.ftCreationTime;
    findData->ftLastAccessTime = attributes.ftLastAccessTime;
    findData->ftLastWriteTime = attributes.ftLastWriteTime;
    findData->nFileSizeHigh = attributes.nFileSizeHigh;
    findData->nFileSizeLow = attributes.nFileSizeLow;
    if (entry || trashed) {
        PutWideFromFileName(record.name, findData->cFileName, MAX_PATH);
    } else {
        // Home or a drive: the last component of the path ("/" for the root).
        const size_t end = path.find_last_not_of(u'/');
        const size_t start = end == std::u16string::npos ? 0 : path.rfind(u'/', end) + 1;
        CopyFileName(end == std::u16string::npos
                         ? std::u16string_view(u"/")
                         : std::u16string_view(path).substr(start, end + 1 - start),
                     findData);
    }
    return S_OK;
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
