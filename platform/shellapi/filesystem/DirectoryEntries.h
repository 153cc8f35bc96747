#pragma once
// Reading an open directory's entries: each name with readdir's d_type, in readdir's order.
//
// The entries of the last large directory read are kept, so that reading the same directory
// again costs no getdents pass (on a large folder the pass takes a fifth as long as reading every
// entry's status): the two lists of a split folder, a transfer's second fill and a refresh read
// one folder one after the other. Before the read that fills it, an inotify watch for entries
// created, removed or renamed is armed on the directory; the kept entries are handed out only
// while that watch has reported nothing, the stream is at its start and the handle is the same
// directory (device and inode). Only file systems whose every change passes through this kernel
// keep entries: on a network file system, FUSE or an overlay, changes made elsewhere raise no
// event, and every read goes to the directory. Anything else a caller needs (status, what a link
// names, a ".hidden" file's content) it reads itself each time: the kept entries are names and
// d_type alone.

#include <dirent.h>

#include <cstddef>
#include <string_view>
#include <type_traits>

// What ReadDirectoryEntries hands each entry to: `name` ends with a NUL past its view.
using DirectoryEntryCallback = void (*)(void* context, std::string_view name, unsigned char dType);

// Calls `callback` for each entry of `directory` ("." and ".." included), read from its
// current position; returns 0, or the errno of a failed read after the entries before it.
// The stream's position afterwards is unspecified: rewind it before reading it again.
// Thread-safe; the kept entries are shared by the process.
int ReadDirectoryEntries(DIR* directory, DirectoryEntryCallback callback, void* context);

template <class Visit>
int ReadDirectoryEntries(DIR* directory, Visit&& visit) {
    return ReadDirectoryEntries(
        directory,
        [](void* context, std::string_view name, unsigned char dType) {
            (*static_cast<std::remove_reference_t<Visit>*>(context))(name, dType);
        },
        &visit);
}

// Whether every change to the open directory passes through this kernel (ext2 to ext4, xfs,
// btrfs, f2fs, tmpfs, vfat, exfat): only there are its entries kept.
bool DirectoryChangesOnlyHere(int directoryFd);

// The reads that the kept entries served instead of the directory, for tests and benchmarks.
size_t KeptDirectoryReads();

// Below this many entries a directory is read each time: its pass costs too little to keep.
inline constexpr size_t keptDirectoryMinimum = 1024;
