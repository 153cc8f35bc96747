#include "platform/shellapi/filesystem/DirectoryEntries.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::atomic<size_t> keptReads{0};

// What no directory of keptDirectoryMinimum entries is smaller than (st_size in bytes): ext4 and
// xfs count their blocks, tmpfs 20 bytes an entry. Below it a directory is not worth a watch.
// Btrfs counts twice the names' bytes, so a large folder of very short names there is read each
// time, which only costs what keeping it would save.
constexpr off_t plausiblyLargeSize = 8192;

} // namespace

// Every change made through this kernel's VFS raises its inotify events.
bool DirectoryChangesOnlyHere(int directoryFd) {
    struct statfs system;
    if (::fstatfs(directoryFd, &system) != 0)
        return false;
    switch (static_cast<std::uint32_t>(system.f_type)) {
    case 0xEF53:     // ext2, ext3, ext4
    case 0x58465342: // xfs
    case 0x9123683E: // btrfs
    case 0xF2F52010: // f2fs
    case 0x01021994: // tmpfs
    case 0x4d44:     // vfat, msdos
    case 0x2011BAB0: // exfat
        return true;
    default:
        return false;
    }
}

namespace {

// The entries of one directory as readdir gave them.
struct KeptEntries {
    dev_t device = 0;
    ino_t inode = 0;
    std::string names;                 // each followed by a NUL
    std::vector<std::uint32_t> starts; // where each name starts in `names`
    std::vector<unsigned char> types;
};

// The last large directory's entries and the watch that vouches for them. One watch at a time:
// arming it for another directory drops the last one's.
class KeptDirectory {
public:
    // The kept entries of `directoryFd` (a stream at its start, described by `status`) if
    // nothing changed there since their read began.
    std::shared_ptr<const KeptEntries> Recall(const struct stat& status) {
        const std::lock_guard<std::mutex> hold(lock);
        TakeEvents();
        if (!entries || entries->device != status.st_dev || entries->inode != status.st_ino)
            return nullptr;
        return entries;
    }

    // Arms the watch on `directoryFd` before its read; false when it cannot be armed. The
    // read's entries are kept by Keep(generation) unless anything happened there meanwhile.
    bool Arm(int directoryFd, std::uint64_t* armed) {
        const std::lock_guard<std::mutex> hold(lock);
        if (inotifyFd == -1)
            inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (inotifyFd < 0) {
            inotifyFd = -2; // no instance to be had: never try again
            return false;
        }
        TakeEvents();
        entries.reset();
        // The watch names the open directory itself, not whatever its path names now.
        const std::string path = "/proc/self/fd/" + std::to_string(directoryFd);
        const int added = ::inotify_add_watch(inotifyFd, path.c_str(),
                                              IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                                  IN_DELETE_SELF | IN_ONLYDIR);
        if (watch >= 0 && watch != added)
            ::inotify_rm_watch(inotifyFd, watch);
        watch = added;
        if (added < 0)
            return false;
        changed = false;
        *armed = ++generation;
        return true;
    }

    void Keep(std::uint64_t armed, std::shared_ptr<const KeptEntries> read) {
        const std::lock_guard<std::mutex> hold(lock);
        TakeEvents();
        if (armed == generation && !changed && watch >= 0)
            entries = std::move(read);
    }

private:
    // Reads every queued event: one on the watch (or a lost one, when the queue overflowed)
    // means the directory's entries may have changed since the watch was armed.
    void TakeEvents() {
        if (inotifyFd < 0)
            return;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(inotifyFd, buffer, sizeof buffer);
            if (got <= 0)
                return; // EAGAIN: nothing more queued
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
                inotify_event event;
                std::memcpy(&event, buffer + at, sizeof event);
                if (event.mask & IN_Q_OVERFLOW || (watch >= 0 && event.wd == watch)) {
                    changed = true;
                    entries.reset();
                    if (event.mask & IN_IGNORED)
                        watch = -1; // the kernel has dropped the watch itself
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            }
        }
    }

    std::mutex lock;
    int inotifyFd = -1;
    int watch = -1;
    bool changed = false;
    std::uint64_t generation = 0;
    std::shared_ptr<const KeptEntries> entries;
};

KeptDirectory& LastLargeDirectory() {
    // Kept to the end of the process: enumerations may run while static objects go.
    static KeptDirectory* kept = new KeptDirectory;
    return *kept;
}

int ReadFromDirectory(DIR* directory, DirectoryEntryCallback callback, void* context,
                      KeptEntries* keep) {
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(directory);
        if (!entry)
            return errno;
        const std::string_view name(entry->d_name);
        if (keep) {
            keep->starts.push_back(static_cast<std::uint32_t>(keep->names.size()));
            keep->names.append(name.data(), name.size() + 1);
            keep->types.push_back(entry->d_type);
        }
        callback(context, name, entry->d_type);
    }
}

} // namespace

int ReadDirectoryEntries(DIR* directory, DirectoryEntryCallback callback, void* context) {
    const int directoryFd = ::dirfd(directory);
    struct stat status;
    // Kept entries stand for a whole read from the start; telldir is 0 only there.
    if (directoryFd < 0 || ::fstat(directoryFd, &status) != 0 ||
        status.st_size < plausiblyLargeSize || ::telldir(directory) != 0 ||
        !DirectoryChangesOnlyHere(directoryFd))
        return ReadFromDirectory(directory, callback, context, nullptr);

    KeptDirectory& kept = LastLargeDirectory();
    if (const std::shared_ptr<const KeptEntries> entries = kept.Recall(status)) {
        keptReads.fetch_add(1, std::memory_order_relaxed);
        const size_t count = entries->starts.size();
        for (size_t index = 0; index < count; ++index) {
            const size_t start = entries->starts[index];
            const size_t end =
                index + 1 < count ? entries->starts[index + 1] : entries->names.size();
            callback(context, std::string_view(entries->names.data() + start, end - start - 1),
                     entries->types[index]);
        }
        return 0;
    }
    std::uint64_t armed = 0;
    if (!kept.Arm(directoryFd, &armed))
        return ReadFromDirectory(directory, callback, context, nullptr);
    auto read = std::make_shared<KeptEntries>();
    read->device = status.st_dev;
    read->inode = status.st_ino;
    const int error = ReadFromDirectory(directory, callback, context, read.get());
    if (error == 0 && read->starts.size() >= keptDirectoryMinimum)
        kept.Keep(armed, std::move(read));
    return error;
}

size_t KeptDirectoryReads() {
    return keptReads.load(std::memory_order_relaxed);
}
