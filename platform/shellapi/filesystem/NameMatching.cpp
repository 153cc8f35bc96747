/*
 * Decides whether names in a folder are compared exactly or with A to Z folded, by asking the file
 * system that holds the folder. An item list is first turned into a path, then the opened folder
 * is checked by file-system type and after that by its own attribute. Every failure on the way
 * ends in exact matching.
 */
#include "platform/shellapi/NameMatching.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>

#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/filesystem/FileSystemAccess.h"
#include "platform/shellapi/filesystem/NamespaceSources.h"

namespace {

constexpr unsigned long msdosMagic = 0x4d44; // vfat and msdos
constexpr unsigned long exfatMagic = 0x2011BAB0;
// The case-folding attribute of ext4 and f2fs (chattr +F); older kernel headers lack its name.
constexpr int caseFoldFlag = 0x40000000;

} // namespace

NameMatching FolderNameMatching(LPCWSTR path) {
    if (!path || !*path)
        return NameMatching::Exact;
    const UniqueFd folder(OpenDirectory(FileNameFromWide(path)));
    if (!folder.Valid())
        return NameMatching::Exact;
    struct statfs system;
    if (::fstatfs(folder.Get(), &system) == 0) {
        const auto type = static_cast<unsigned long>(system.f_type);
        // Zero means that no test type is set, so it must not match a file system that reports
        // type 0.
        if (type == msdosMagic || type == exfatMagic ||
            (type != 0 && type == CaseFoldingTestFileSystemType()))
            return NameMatching::FoldAToZ;
    }
    // Case folding is set folder by folder on these file systems, so the type alone cannot tell. A
    // file system that does not support the request counts as exact.
    int attributes = 0;
    if (::ioctl(folder.Get(), FS_IOC_GETFLAGS, &attributes) == 0 && (attributes & caseFoldFlag))
        return NameMatching::FoldAToZ;
    return NameMatching::Exact;
}

NameMatching FolderNameMatchingOfList(PCIDLIST_ABSOLUTE list) {
    std::u16string path;
    if (!list || !SHGetPathFromIDListW(list, &path))
        return NameMatching::Exact;
    return FolderNameMatching(path.c_str());
}
