/*
 * Finds the trash folders that exist, lists what they hold, and converts between an item, its
 * original path and its name in the Trash folder. Listing starts from the .trashinfo files: each
 * is matched to its entry in files/, then its text goes through ParseTrashInfo to yield the
 * original name. The functions share no state and read the disk afresh on each call, so two calls
 * can give different answers. Paths and item names pass through as plain strings, and trash
 * folders are compared by exact text.
 */
#include "platform/shellapi/trash/Trash.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "platform/shellapi/filesystem/FileSystemAccess.h"
#include "platform/shellapi/filesystem/HiddenNames.h"
#include "platform/shellapi/filesystem/MountTable.h"
#include "platform/shellapi/filesystem/UserDirectories.h"
#include "platform/shellapi/trash/TrashWriter.h"

namespace {

constexpr std::string_view infoSuffix = ".trashinfo";

// lstat describes a link itself, so a link to a directory fails here. On success the caller can go
// on to read mode bits from `status`.
bool IsDirectoryNoFollow(const std::string& path, struct stat* status) {
    return ::lstat(path.c_str(), status) == 0 && S_ISDIR(status->st_mode);
}

// Stops at the first entry other than "." and "..". A folder that cannot be opened counts as
// empty.
bool HasEntries(const std::string& directory) {
    DIR* stream = ::opendir(directory.c_str());
    if (!stream)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(stream)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        found = true;
        break;
    }
    ::closedir(stream);
    return found;
}

// Appends without clearing, which lets ListTrashedItems gather several folders into one vector. A
// trash lacking either subfolder adds nothing.
void ListOneTrash(const std::string& trashDirectory, std::vector<TrashedItem>* items) {
    UniqueFd files(OpenDirectory(trashDirectory + "/files", true));
    DIR* info = ::opendir((trashDirectory + "/info").c_str());
    if (!files.Valid() || !info) {
        if (info)
            ::closedir(info);
        return;
    }
    while (const dirent* entry = ::readdir(info)) {
        const std::string_view infoName(entry->d_name);
        // The `<=` also drops a file called just ".trashinfo", which would leave an empty item
        // name. "a.txt.trashinfo" gives "a.txt".
        if (infoName.size() <= infoSuffix.size() ||
            infoName.substr(infoName.size() - infoSuffix.size()) != infoSuffix)
            continue;
        TrashedItem item;
        item.trashDirectory = trashDirectory;
        item.fileName = std::string(infoName.substr(0, infoName.size() - infoSuffix.size()));
        // "..trashinfo" would name the files/ folder itself.
        if (!IsPlainEntryName(item.fileName))
            continue;
        EntryFacts facts;
        // The type readdir reports belongs to the info file, not to the item, so DT_UNKNOWN is
        // passed.
        if (!ClassifyEntry(files.Get(), item.fileName.c_str(), DT_UNKNOWN, &facts))
            continue; // an info file whose item is gone
        item.originalName = OriginalNameFromTrashInfo(
            ReadSmallFile(trashDirectory + "/info/" + std::string(infoName)));
        if (item.originalName.empty())
            item.originalName = item.fileName;
        // The Hidden bit from the facts is cleared and decided again from the original name, since
        // the name in files/ may differ from it.
        item.flags = facts.flags & static_cast<BYTE>(~ItemFlag::Hidden);
        if (IsHiddenByName(item.originalName))
            item.flags |= ItemFlag::Hidden;
        item.special = facts.special;
        items->push_back(std::move(item));
    }
    ::closedir(info);
}

} // namespace

std::string HomeTrashDirectory() {
    return DataHomeDirectory() + "/Trash";
}

std::vector<std::string> TrashDirectories() {
    std::vector<std::string> directories;
    struct stat status;
    const std::string home = HomeTrashDirectory();
    if (IsDirectoryNoFollow(home, &status))
        directories.push_back(home);
    const std::string uid = std::to_string(::getuid());
    for (const Drive& drive : ListDrives()) {
        // The root volume's own trash folders are not read; its items can only show up through the
        // home trash.
        if (drive.root)
            continue;
        // $topdir/.Trash must be a real directory with the sticky bit, not a link.
        const std::string shared = JoinPath(drive.mountPoint, ".Trash");
        if (IsDirectoryNoFollow(shared, &status) && (status.st_mode & S_ISVTX)) {
            const std::string own = shared + "/" + uid;
            if (IsDirectoryNoFollow(own, &status))
                directories.push_back(own);
        }
        // Checked even when the shared folder was accepted, because both can exist on one drive.
        // For uid 1000 on /media/usb these are /media/usb/.Trash/1000 and /media/usb/.Trash-1000.
        const std::string alone = JoinPath(drive.mountPoint, ".Trash-" + uid);
        if (IsDirectoryNoFollow(alone, &status))
            directories.push_back(alone);
    }
    return directories;
}

std::vector<TrashedItem> ListTrashedItemsIn(const std::string& trashDirectory) {
    std::vector<TrashedItem> items;
    ListOneTrash(trashDirectory, &items);
    return items;
}

std::vector<TrashedItem> ListTrashedItems() {
    std::vector<TrashedItem> items;
    for (const std::string& directory : TrashDirectories())
        ListOneTrash(directory, &items);
    return items;
}

// Looks only at files/, so an entry without an info file counts here although ListTrashedItems
// leaves it out.
bool TrashHasItems() {
    for (const std::string& directory : TrashDirectories()) {
        if (HasEntries(directory + "/files"))
            return true;
    }
    return false;
}

std::string OriginalNameFromTrashInfo(const std::string& text) {
    std::string path = ParseTrashInfo(text).originalPath;
    // Trailing slashes would make the last component empty: "/home/a/docs//" must give "docs". The
    // size check keeps a lone "/" from being trimmed away.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // No name of a file: the item keeps its name in files/.
    if (!IsPlainEntryName(name))
        return {};
    return name;
}

TrashInfo ParseTrashInfo(const std::string& text) {
    TrashInfo info;
    std::istringstream lines(text);
    std::string line;
    bool inGroup = false;
    bool havePath = false;
    bool haveDate = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            // Any other group header switches reading off again, so keys of foreign groups are
            // ignored.
            inGroup = line == "[Trash Info]";
            continue;
        }
        if (!inGroup)
            continue;
        // The first Path wins, even an empty one; that is why a flag is kept instead of testing
        // the string.
        if (!havePath && line.compare(0, 5, "Path=") == 0) {
            info.originalPath = PercentDecode(std::string_view(line).substr(5));
            havePath = true;
        } else if (!haveDate && line.compare(0, 13, "DeletionDate=") == 0) {
            info.deletionDate = line.substr(13);
            haveDate = true;
        }
    }
    return info;
}

TrashInfo ReadTrashInfo(const std::string& trashDirectory, const std::string& fileName) {
    return ParseTrashInfo(
        ReadSmallFile(trashDirectory + "/info/" + fileName + std::string(infoSuffix)));
}

// Works on the text alone, without touching the disk. "/media/usb/.Trash-1000" and
// "/media/usb/.Trash/1000" both give "/media/usb"; a path of neither shape gives an empty string.
std::string TrashVolumeTop(const std::string& trashDirectory) {
    if (trashDirectory == HomeTrashDirectory())
        return {};
    const size_t slash = trashDirectory.rfind('/');
    if (slash == std::string::npos)
        return {};
    const std::string parent = slash == 0 ? "/" : trashDirectory.substr(0, slash);
    if (trashDirectory.compare(slash + 1, 7, ".Trash-") == 0)
        return parent;
    // $top/.Trash/$uid
    const size_t upper = parent.rfind('/');
    // Comparing to the end of the string demands exactly ".Trash", so a parent such as ".Trashes"
    // is refused.
    if (upper == std::string::npos || parent.compare(upper + 1, std::string::npos, ".Trash") != 0)
        return {};
    return upper == 0 ? "/" : parent.substr(0, upper);
}

// An absolute Path is returned unchanged, whichever trash it came from. A relative one is joined
// to the volume's top, and in the home trash, which has no such top, it gives an empty result.
std::string OriginalPathOf(const std::string& trashDirectory, const std::string& fileName) {
    const std::string path = ReadTrashInfo(trashDirectory, fileName).originalPath;
    if (path.empty() || path[0] == '/')
        return path;
    const std::string top = TrashVolumeTop(trashDirectory);
    return top.empty() ? std::string() : JoinPath(top, path);
}

// "a b.txt" becomes "a%20b.txt" in the home trash and "media/usb/.Trash-1000/files/a%20b.txt" on a
// volume. Slashes stay unescaped, and their presence is how ParseTrashItemInFolderName tells the
// two forms apart.
std::string TrashItemInFolderName(const std::string& trashDirectory, const std::string& fileName) {
    if (trashDirectory == HomeTrashDirectory())
        return EncodeTrashInfoPath(fileName);
    const std::string path = JoinPath(trashDirectory, "files/" + fileName);
    return EncodeTrashInfoPath(std::string_view(path).substr(1));
}

// The outputs may already be written when this returns false, so they count only after true.
bool ParseTrashItemInFolderName(std::string_view name, std::string* trashDirectory,
                                std::string* fileName) {
    const std::string decoded = PercentDecode(name);
    const size_t slash = decoded.rfind('/');
    if (slash == std::string::npos) {
        *trashDirectory = HomeTrashDirectory();
        *fileName = decoded;
    } else {
        constexpr std::string_view files = "/files";
        // Puts back the leading "/" that TrashItemInFolderName dropped.
        std::string folder = "/";
        folder.append(decoded, 0, slash);
        // A folder of just "/files" is refused too, as removing the suffix would leave no trash
        // folder.
        if (folder.size() <= files.size() ||
            folder.compare(folder.size() - files.size(), files.size(), files) != 0)
            return false;
        *trashDirectory = folder.substr(0, folder.size() - files.size());
        *fileName = decoded.substr(slash + 1);
    }
    if (fileName->empty() || *fileName == "." || *fileName == "..")
        return false;
    // The folder comes from the name itself, so it must match one that exists now; otherwise any
    // folder called files could pass as a trash. This holds for the home trash as well.
    for (const std::string& known : TrashDirectories())
        if (known == *trashDirectory)
            return true;
    return false;
}
