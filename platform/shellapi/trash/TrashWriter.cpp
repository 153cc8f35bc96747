#include "platform/shellapi/trash/TrashWriter.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <vector>

#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/filesystem/FileSystemAccess.h"
#include "platform/shellapi/filesystem/MountTable.h"
#include "platform/shellapi/filesystem/NamespaceSources.h"
#include "platform/shellapi/filesystem/UserDirectories.h"

namespace {

constexpr std::string_view infoSuffix = ".trashinfo";
// A free name is looked for among this many candidates before the move gives up.
constexpr int nameAttempts = 10000;

bool IsUnreserved(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// The path with its links resolved, for finding its volume; the path itself where that fails
// (a path past PATH_MAX, say), which names the volume as well unless a link leads elsewhere.
std::string ResolvedPath(const std::string& path) {
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        std::string result = resolved;
        std::free(resolved);
        return result;
    }
    return path;
}

// The resolved path of the open folder `fd`, which `path` named when it was opened; the path
// resolved now where the process's own descriptors cannot be looked up.
std::string ResolvedFolderOf(int fd, const std::string& path) {
    if (char* resolved = ::realpath(("/proc/self/fd/" + std::to_string(fd)).c_str(), nullptr)) {
        std::string result = resolved;
        std::free(resolved);
        return result;
    }
    return ResolvedPath(path);
}

bool IsInside(const std::string& path, const std::string& directory) {
    if (directory == "/")
        return true;
    return path.size() >= directory.size() && path.compare(0, directory.size(), directory) == 0 &&
           (path.size() == directory.size() || path[directory.size()] == '/');
}

// The mount point of the volume that holds `path` (a resolved path): the longest mount point
// of the mount table that contains it, "/" when none does.
std::string VolumeTopOf(const std::string& path, const std::vector<MountEntry>& mounts) {
    std::string top = "/";
    for (const MountEntry& mount : mounts)
        if (mount.mountPoint.size() > top.size() && IsInside(path, mount.mountPoint))
            top = mount.mountPoint;
    return top;
}

// The nearest folder at or above `path` that exists, resolved.
std::string ExistingAncestor(std::string path) {
    struct stat status;
    while (path.size() > 1 && ::stat(path.c_str(), &status) != 0) {
        const size_t slash = path.rfind('/');
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
    return ResolvedPath(path);
}

// A real folder of ours (no link), made with mode 0700 when missing.
bool EnsurePrivateFolder(const std::string& path, bool mustBeOwn) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    return !mustBeOwn || status.st_uid == ::getuid();
}

// Makes the folder and its missing parents (0700), refusing links on the way down.
bool EnsureFolderPath(const std::string& path) {
    if (path.empty() || path[0] != '/')
        return false;
    std::string built;
    for (std::string_view piece : SplitPath(path)) {
        built += '/';
        built.append(piece);
        struct stat status;
        if (::stat(built.c_str(), &status) == 0) {
            if (!S_ISDIR(status.st_mode))
                return false;
            continue;
        }
        if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

struct TrashTarget {
    std::string directory; // holds files/ and info/
    std::string volumeTop; // empty for the home trash, whose paths are absolute
};

// The trash of the volume at `top`: $top/.Trash/$uid when $top/.Trash is a sticky folder and
// no link, else $top/.Trash-$uid; none when neither can be used.
std::optional<std::string> VolumeTrashDirectory(const std::string& top) {
    const std::string uid = std::to_string(::getuid());
    const std::string shared = JoinPath(top, ".Trash");
    struct stat status;
    if (::lstat(shared.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
        (status.st_mode & S_ISVTX)) {
        const std::string own = shared + "/" + uid;
        if (EnsurePrivateFolder(own, true))
            return own;
    }
    const std::string alone = JoinPath(top, ".Trash-" + uid);
    if (EnsurePrivateFolder(alone, true))
        return alone;
    return std::nullopt;
}

std::optional<TrashTarget> TrashFor(const std::string& resolvedParent) {
    const std::vector<MountEntry> mounts = ParseMountInfo(ReadSmallFile(MountTablePath()));
    const std::string itemTop = VolumeTopOf(resolvedParent, mounts);
    const std::string dataHome = DataHomeDirectory();
    // A relative data folder would put the trash in the current directory.
    if (dataHome.empty() || dataHome[0] != '/')
        return std::nullopt;
    const std::string homeTrash = dataHome + "/Trash";
    if (VolumeTopOf(ExistingAncestor(homeTrash), mounts) == itemTop) {
        if (!EnsureFolderPath(dataHome) || !EnsurePrivateFolder(homeTrash, false))
            return std::nullopt;
        return TrashTarget{homeTrash, {}};
    }
    // The root's own trash folder is never read (docs/NAMESPACE.md): nothing may go there.
    if (itemTop == "/")
        return std::nullopt;
    std::optional<std::string> volumeTrash = VolumeTrashDirectory(itemTop);
    if (!volumeTrash)
        return std::nullopt;
    return TrashTarget{*volumeTrash, itemTop};
}

// The name cut to `room` bytes (room > 3), never inside a valid UTF-8 sequence. Bytes that
// belong to no sequence are cut where they stand, so the cut never walks back to nothing.
std::string CutName(std::string_view name, size_t room) {
    if (name.size() <= room)
        return std::string(name);
    size_t start = room;
    while (start > room - 3 && (static_cast<unsigned char>(name[start]) & 0xC0) == 0x80)
        --start;
    size_t length = 0;
    DecodeFileNameAt(name, start, &length);
    const size_t end = start + length > room ? start : room;
    return std::string(name.substr(0, end));
}

// "name", then "name.2", "name.3", ...; each short enough that its info file's name fits.
std::string CandidateName(std::string_view name, int attempt) {
    const size_t room = NAME_MAX - infoSuffix.size();
    if (attempt == 1)
        return CutName(name, room);
    std::string suffix = ".";
    suffix += std::to_string(attempt);
    return CutName(name, room - suffix.size()) + suffix;
}

std::string LocalDeletionDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return std::string(text, length);
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t done = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        written += static_cast<size_t>(done);
    }
    return true;
}

// One rename that never replaces an existing entry; where the file system cannot promise that,
// the caller has just seen the name free.
int RenameWithoutReplacing(int fromDirectory, const char* from, int toDirectory, const char* to) {
    if (::renameat2(fromDirectory, from, toDirectory, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    struct stat status;
    if (::fstatat(toDirectory, to, &status, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(fromDirectory, from, toDirectory, to) == 0 ? 0 : errno;
}

} // namespace

std::string EncodeTrashInfoPath(std::string_view path) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(path.size());
    for (const char unit : path) {
        const auto byte = static_cast<unsigned char>(unit);
        if (IsUnreserved(byte) || byte == '/') {
            encoded += unit;
        } else {
            encoded += '%';
            encoded += digits[byte >> 4];
            encoded += digits[byte & 0x0F];
        }
    }
    return encoded;
}

HRESULT MoveToTrash(const std::string& path, const ExpectedItem* expected) {
    const std::string normal = NormalizeAbsolutePath(path);
    if (normal.empty() || normal == "/")
        return E_INVALIDARG;
    const size_t slash = normal.rfind('/');
    const std::string parent = slash == 0 ? "/" : normal.substr(0, slash);
    const std::string name = normal.substr(slash + 1);

    UniqueFd parentFd(OpenDirectory(parent, true));
    if (!parentFd.Valid())
        return HresultFromErrno(errno, false);
    // The name in the open folder, as it stands now: a renamed or swapped folder on the way to
    // it no longer matters.
    const auto stillExpected = [&]() -> HRESULT {
        struct stat item;
        if (::fstatat(parentFd.Get(), name.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0)
            return HresultFromErrno(errno);
        const bool same =
            !expected || ((item.st_mode & S_IFMT) == expected->kind &&
                          (!expected->identified ||
                           (static_cast<std::uint64_t>(item.st_dev) == expected->device &&
                            static_cast<std::uint64_t>(item.st_ino) == expected->inode)));
        return same ? S_OK : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    };
    if (const HRESULT found = stillExpected(); FAILED(found))
        return found;

    // The volume of the folder held open, not of whatever its path names by now.
    const std::string resolvedParent = ResolvedFolderOf(parentFd.Get(), parent);
    const std::optional<TrashTarget> target = TrashFor(resolvedParent);
    if (!target)
        return E_ACCESSDENIED;
    // Nothing goes into a trash from inside that trash itself.
    if (IsInside(JoinPath(resolvedParent, name), ResolvedPath(target->directory)) ||
        IsInside(ResolvedPath(target->directory), JoinPath(resolvedParent, name)))
        return E_INVALIDARG;
    const std::string filesPath = target->directory + "/files";
    const std::string infoPath = target->directory + "/info";
    if (!EnsurePrivateFolder(filesPath, false) || !EnsurePrivateFolder(infoPath, false))
        return E_ACCESSDENIED;
    UniqueFd filesFd(::open(filesPath.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    UniqueFd infoFd(::open(infoPath.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!filesFd.Valid() || !infoFd.Valid())
        return E_ACCESSDENIED;

    std::string original = normal;
    if (!target->volumeTop.empty()) {
        const std::string resolved = JoinPath(resolvedParent, name);
        original = target->volumeTop == "/" ? resolved.substr(1)
                                            : resolved.substr(target->volumeTop.size() + 1);
    }
    const std::string info = "[Trash Info]\nPath=" + EncodeTrashInfoPath(original) +
                             "\nDeletionDate=" + LocalDeletionDate() + "\n";

    for (int attempt = 1; attempt <= nameAttempts; ++attempt) {
        const std::string candidate = CandidateName(name, attempt);
        const std::string infoName = candidate + std::string(infoSuffix);
        const int fd = ::openat(infoFd.Get(), infoName.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return HresultFromErrno(errno);
        }
        UniqueFd infoFile(fd);
        const auto dropInfo = [&] { ::unlinkat(infoFd.Get(), infoName.c_str(), 0); };
        struct stat taken;
        if (::fstatat(filesFd.Get(), candidate.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
            dropInfo(); // a file without its info file holds the name
            continue;
        }
        if (!WriteAll(infoFile.Get(), info) || ::fsync(infoFile.Get()) != 0) {
            dropInfo();
            return E_FAIL;
        }
        // Once more right before the move: writing and syncing the info file takes a while.
        if (const HRESULT found = stillExpected(); FAILED(found)) {
            dropInfo();
            return found;
        }
        const int error =
            RenameWithoutReplacing(parentFd.Get(), name.c_str(), filesFd.Get(), candidate.c_str());
        if (error == EEXIST) {
            dropInfo();
            continue;
        }
        if (error != 0) {
            dropInfo();
            return HresultFromErrno(error);
        }
        return S_OK;
    }
    return E_FAIL;
}
