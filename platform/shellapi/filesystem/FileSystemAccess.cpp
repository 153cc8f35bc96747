/*
 * Turns byte paths and directory entries into descriptors, status facts and small file contents
 * through POSIX calls. OpenDirectory, StatPath and PathAccessible hand the kernel a path shorter
 * than PATH_MAX whole; a longer one is opened piece by piece in OpenLongPath, and the two queries
 * then ask for the last component relative to its parent's descriptor. For a listing, CaptureEntry
 * reads facts and status together and falls back to ClassifyEntry, which relies on d_type where it
 * can. UniqueFd holds the descriptors in between, so early returns close them.
 */
#include "platform/shellapi/filesystem/FileSystemAccess.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>

#include "platform/shellapi/filesystem/CallerPermissions.h"
#include "platform/shellapi/filesystem/HiddenNames.h"

namespace {

// Entries looked at before a subfolder scan gives up.
constexpr int subfolderScanLimit = 2048;

// Opens a path longer than PATH_MAX: the longest prefix that fits, then the rest one
// component at a time, each step relative to the last.
int OpenLongPath(const std::string& path, int finalFlags) {
    std::vector<std::string_view> pieces = SplitPath(path);
    const bool absolute = !path.empty() && path[0] == '/';
    UniqueFd current(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!current.Valid())
        return -1;
    for (size_t index = 0; index < pieces.size(); ++index) {
        // The piece is a view into the middle of `path` with no terminator of its own, so it is
        // copied before openat takes it as a C string.
        const std::string piece(pieces[index]);
        const bool last = index + 1 == pieces.size();
        // Only the last piece gets the caller's flags. The folders before it are opened with
        // O_PATH, which needs search permission on the way but no read permission on the folders
        // themselves.
        const int flags = last ? finalFlags : (O_PATH | O_DIRECTORY | O_CLOEXEC);
        UniqueFd next(::openat(current.Get(), piece.c_str(), flags));
        if (!next.Valid())
            return -1;
        // The assignment closes the folder just left, so at most two descriptors are held however
        // deep the path goes.
        current = std::move(next);
    }
    if (pieces.empty()) {
        // "/" itself.
        return ::open(absolute ? "/" : ".", finalFlags);
    }
    return current.Release();
}

int OpenPath(const std::string& path, int flags) {
    // PATH_MAX counts the terminating zero, so a path of PATH_MAX - 1 bytes is the longest that
    // goes to the kernel in one call.
    if (path.size() < PATH_MAX)
        return ::open(path.c_str(), flags);
    return OpenLongPath(path, flags);
}

// Regular files, directories and links all come out as None, so callers test for a directory or a
// link themselves.
SpecialFile SpecialOfMode(mode_t mode) {
    if (S_ISFIFO(mode))
        return SpecialFile::Fifo;
    if (S_ISSOCK(mode))
        return SpecialFile::Socket;
    if (S_ISCHR(mode))
        return SpecialFile::CharacterDevice;
    if (S_ISBLK(mode))
        return SpecialFile::BlockDevice;
    return SpecialFile::None;
}

// Adds what a link leads to; the caller has already set the Link flag. Any failure to follow it,
// be it a missing target, a loop or a folder that may not be searched, counts as a broken link.
void FactsOfTarget(int directoryFd, const char* name, EntryFacts* facts) {
    struct stat target;
    if (::fstatat(directoryFd, name, &target, 0) != 0) {
        facts->flags |= ItemFlag::BrokenLink;
        return;
    }
    if (S_ISDIR(target.st_mode))
        facts->flags |= ItemFlag::Folder;
    else
        facts->special = SpecialOfMode(target.st_mode);
}

} // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    // Without this test, assigning an object to itself would close the descriptor and then keep
    // its number.
    if (this != &other) {
        if (fd >= 0)
            ::close(fd);
        fd = other.Release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd >= 0)
        ::close(fd);
}

int UniqueFd::Release() {
    const int released = fd;
    // From here on the caller has to close the descriptor; -1 keeps the destructor from closing it
    // a second time.
    fd = -1;
    return released;
}

std::string JoinPath(std::string_view directory, std::string_view name) {
    std::string path;
    path.reserve(directory.size() + name.size() + 1);
    path.append(directory);
    // An empty directory also gets the slash, so "" and "a" join to "/a".
    if (path.empty() || path.back() != '/')
        path += '/';
    path.append(name);
    return path;
}

std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> pieces;
    size_t at = 0;
    while (at < path.size()) {
        const size_t slash = path.find('/', at);
        const size_t end = slash == std::string_view::npos ? path.size() : slash;
        // Leading, doubled and trailing slashes give empty pieces: "/a//b" yields "a" and "b". The
        // pieces are views into the caller's text and must not outlive it.
        if (end > at)
            pieces.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return pieces;
}

std::string NormalizeAbsolutePath(std::string_view path) {
    if (path.empty() || path[0] != '/')
        return {};
    std::vector<std::string_view> kept;
    for (std::string_view piece : SplitPath(path)) {
        if (piece == ".")
            continue;
        if (piece == "..") {
            // At the root ".." has nothing to remove and is dropped, so "/../a" becomes "/a".
            // Links are not consulted: "/a/link/.." becomes "/a" wherever the link leads.
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(piece);
    }
    std::string normal;
    for (std::string_view piece : kept) {
        normal += '/';
        normal.append(piece);
    }
    return normal.empty() ? std::string("/") : normal;
}

int OpenDirectory(const std::string& path, bool searchOnly) {
    const int flags = searchOnly ? (O_PATH | O_DIRECTORY | O_CLOEXEC)
                                 : (O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    return OpenPath(path, flags);
}

HRESULT HresultFromErrno(int error, bool lastComponent) {
    switch (error) {
    // A failure that left no errno must still come out as a failure, not as a success code.
    case 0:
        return E_FAIL;
    case ENOENT:
        return HRESULT_FROM_WIN32(lastComponent ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    case ENOTDIR:
        return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    case EACCES:
    case EPERM:
        return E_ACCESSDENIED;
    case ENOMEM:
        return E_OUTOFMEMORY;
    case EINVAL:
    case ENAMETOOLONG:
        return E_INVALIDARG;
    default:
        return E_FAIL;
    }
}

// Takes the type from `dType` where that settles it, which saves a status call per entry. Only
// links, which must be followed, and unknown types cost an fstatat. False is returned only when
// the type is unknown and the status cannot be read.
bool ClassifyEntry(int directoryFd, const char* name, unsigned char dType, EntryFacts* facts) {
    *facts = EntryFacts{};
    if (IsHiddenByName(name))
        facts->flags |= ItemFlag::Hidden;
    switch (dType) {
    case DT_DIR:
        facts->flags |= ItemFlag::Folder;
        return true;
    case DT_REG:
        return true;
    case DT_FIFO:
        facts->special = SpecialFile::Fifo;
        return true;
    case DT_SOCK:
        facts->special = SpecialFile::Socket;
        return true;
    case DT_CHR:
        facts->special = SpecialFile::CharacterDevice;
        return true;
    case DT_BLK:
        facts->special = SpecialFile::BlockDevice;
        return true;
    case DT_LNK:
        facts->flags |= ItemFlag::Link;
        FactsOfTarget(directoryFd, name, facts);
        return true;
    // Some file systems give DT_UNKNOWN for their entries; the status below then decides.
    default:
        break;
    }
    struct stat status;
    // Links are not followed here, or a link would be taken for its target and lose its Link flag.
    if (::fstatat(directoryFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISLNK(status.st_mode)) {
        facts->flags |= ItemFlag::Link;
        FactsOfTarget(directoryFd, name, facts);
    } else if (S_ISDIR(status.st_mode)) {
        facts->flags |= ItemFlag::Folder;
    } else {
        facts->special = SpecialOfMode(status.st_mode);
    }
    return true;
}

CaptureResult CaptureEntry(int directoryFd, const char* name, unsigned char dType,
                           EntryFacts* facts, CapturedStatus* status) {
    struct stat own;
    if (::fstatat(directoryFd, name, &own, AT_SYMLINK_NOFOLLOW) != 0) {
        // ENOENT means the entry went away after it was listed. Other errors fall back to `dType`;
        // if that is unknown too, ClassifyEntry asks once more, and a second failure also counts
        // as Gone.
        if (errno == ENOENT)
            return CaptureResult::Gone;
        // A directory readable but not searchable: list what d_type says, as without a status.
        return ClassifyEntry(directoryFd, name, dType, facts) ? CaptureResult::Uncaptured
                                                              : CaptureResult::Gone;
    }
    *facts = EntryFacts{};
    if (IsHiddenByName(name))
        facts->flags |= ItemFlag::Hidden;
    // Size, time and permission bits come from what `followed` points to: the entry itself, or the
    // target once a link has been resolved. A broken link thus keeps its own size and date.
    const struct stat* followed = &own;
    struct stat target;
    bool broken = false;
    if (S_ISLNK(own.st_mode)) {
        facts->flags |= ItemFlag::Link;
        if (::fstatat(directoryFd, name, &target, 0) == 0) {
            followed = &target;
        } else {
            facts->flags |= ItemFlag::BrokenLink;
            broken = true;
        }
    }
    // With both subfolder bits clear the answer is unknown. A link count of 3 sets HasSubfolder, 2
    // sets NoSubfolder and 1 sets neither. A broken link gets no bits at all.
    BYTE bits = 0;
    if (!broken) {
        if (S_ISDIR(followed->st_mode)) {
            facts->flags |= ItemFlag::Folder;
            // Where the file system counts subdirectories in the link count (see
            // DirectoryHasSubfolder); below 2 it says nothing.
            if (followed->st_nlink > 2)
                bits |= StatusBit::HasSubfolder;
            else if (followed->st_nlink == 2)
                bits |= StatusBit::NoSubfolder;
        } else {
            facts->special = SpecialOfMode(followed->st_mode);
        }
        if (!ModeGrantsCallerWrite(followed->st_uid, followed->st_gid, followed->st_mode))
            bits |= StatusBit::ReadOnly;
    }
    // Folders and special files report no size (and records keep none for them).
    const bool sized = !(facts->flags & ItemFlag::Folder) && facts->special == SpecialFile::None;
    status->size = sized ? static_cast<std::uint64_t>(followed->st_size) : 0;
    status->lastWrite = FileTimeTicksOf(followed->st_mtim.tv_sec, followed->st_mtim.tv_nsec);
    status->bits = bits;
    // Device and inode are the entry's own even for a link, so a link and its target keep
    // different identities.
    status->device = static_cast<std::uint64_t>(own.st_dev);
    status->inode = static_cast<std::uint64_t>(own.st_ino);
    return CaptureResult::Captured;
}

bool StatPath(const std::string& path, struct stat* status) {
    if (path.size() < PATH_MAX)
        return ::stat(path.c_str(), status) == 0;
    const size_t slash = path.rfind('/');
    // With no slash, the whole text is one component of at least PATH_MAX bytes, which is longer
    // than a file name can be.
    if (slash == std::string::npos) {
        errno = ENAMETOOLONG;
        return false;
    }
    // For a slash at position 0 the parent is "/", so one byte is kept; zero bytes would give an
    // empty path.
    UniqueFd parent(OpenDirectory(path.substr(0, slash == 0 ? 1 : slash), true));
    if (!parent.Valid())
        return false;
    // After a trailing slash no name is left, and "." asks for the folder just opened.
    const char* name = slash + 1 < path.size() ? path.c_str() + slash + 1 : ".";
    return ::fstatat(parent.Get(), name, status, 0) == 0;
}

bool DirectoryHasSubfolder(const std::string& path, const struct stat& status) {
    if (!S_ISDIR(status.st_mode))
        return false;
    if (status.st_nlink >= 2)
        return status.st_nlink > 2;
    return ScanForSubfolder(path);
}

bool ScanForSubfolder(const std::string& path) {
    UniqueFd fd(OpenDirectory(path));
    if (!fd.Valid())
        return false;
    DIR* directory = ::fdopendir(fd.Get());
    if (!directory)
        return false;
    // The stream owns the descriptor once fdopendir has succeeded, and closedir closes it.
    // Releasing it earlier would leak it when fdopendir fails; keeping it would close it twice.
    fd.Release();
    bool found = false;
    int looked = 0;
    // When the limit is reached with nothing found, the answer is false, the same as for a folder
    // without subfolders.
    while (!found && looked < subfolderScanLimit) {
        const dirent* entry = ::readdir(directory);
        if (!entry)
            break;
        ++looked;
        const char* name = entry->d_name;
        // "." and ".." are directories themselves and would make every folder seem to have a
        // subfolder.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        if (entry->d_type == DT_DIR) {
            found = true;
        } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            // Following the link lets a link to a folder count, and settles entries whose type
            // readdir did not give.
            struct stat target;
            found = ::fstatat(::dirfd(directory), name, &target, 0) == 0 && S_ISDIR(target.st_mode);
        }
    }
    ::closedir(directory);
    return found;
}

bool DirectoryHasSubfolder(const std::string& path) {
    struct stat status;
    return StatPath(path, &status) && DirectoryHasSubfolder(path, status);
}

bool PathAccessible(const std::string& path, int mode) {
    if (path.size() < PATH_MAX)
        return ::access(path.c_str(), mode) == 0;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return false;
    UniqueFd parent(OpenDirectory(path.substr(0, slash == 0 ? 1 : slash), true));
    if (!parent.Valid())
        return false;
    // With flags of 0, faccessat checks the real user and group ids, as access does for short
    // paths.
    return ::faccessat(parent.Get(), path.c_str() + slash + 1, mode, 0) == 0;
}

std::string ReadSmallFile(const std::string& path, size_t limit) {
    return ReadSmallFileAt(AT_FDCWD, path.c_str(), limit);
}

std::string ReadSmallFileAt(int directoryFd, const char* name, size_t limit) {
    // Looked at before opening: opening some devices does something (a tape rewinds).
    struct stat status;
    if (::fstatat(directoryFd, name, &status, 0) != 0 || !S_ISREG(status.st_mode))
        return {};
    // If a FIFO has taken the name since the check, O_NONBLOCK lets the open return at once
    // instead of waiting for a writer, and O_NOCTTY keeps a terminal from becoming the controlling
    // one.
    UniqueFd fd(::openat(directoryFd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.Valid())
        return {};
    // Again on what was opened: the name may have been replaced meanwhile. Files of /proc and
    // /sys give no size (or a page's): the read itself counts.
    if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uint64_t>(status.st_size) > limit)
        return {};
    std::string bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {};
        if (got == 0)
            break;
        // Checked before appending, since the file can grow while it is read or report too small a
        // size. With a limit of 10, 8 bytes held and 3 more read give an empty result, not a cut
        // one.
        if (bytes.size() + static_cast<size_t>(got) > limit)
            return {};
        bytes.append(buffer, static_cast<size_t>(got));
    }
    return bytes;
}

bool AbsentOrRegularFile(const std::string& path) {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    return S_ISREG(status.st_mode);
}

std::string PercentDecode(std::string_view text) {
    const auto hex = [](char digit) -> int {
        if (digit >= '0' && digit <= '9')
            return digit - '0';
        if (digit >= 'a' && digit <= 'f')
            return digit - 'a' + 10;
        if (digit >= 'A' && digit <= 'F')
            return digit - 'A' + 10;
        return -1;
    };
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        // Both digits must lie within the text: "%20" gives 2 * 16 + 0 = 32, a space, while "%2"
        // at the end is copied as it stands.
        if (text[at] == '%' && at + 2 < text.size()) {
            const int high = hex(text[at + 1]);
            const int low = hex(text[at + 2]);
            if (high >= 0 && low >= 0) {
                decoded += static_cast<char>(high * 16 + low);
                // The loop's own step passes the third character. Decoded bytes are not looked at
                // again, so "%2541" becomes "%41", not "A".
                at += 2;
                continue;
            }
        }
        decoded += text[at];
    }
    return decoded;
}
