/*
 * Turns path text into item records by walking the tree one open directory at a time. The absolute
 * form first normalizes the text, chooses a drive, and writes the computer and drive records;
 * whatever lies below the mount point then goes to the relative form. Both append to the caller's
 * string, and a failure part way leaves the records already added, so the string is only
 * meaningful on success.
 */
#include "platform/shellapi/namespace/PathParsing.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include "platform/shellapi/filesystem/FileSystemAccess.h"
#include "platform/shellapi/filesystem/HiddenNames.h"
#include "platform/shellapi/filesystem/MountTable.h"
#include "platform/shellapi/namespace/ItemProperties.h"

HRESULT ParseRelativePath(const std::string& directory, std::string_view relative,
                          std::string* records) {
    if (relative.empty() || relative[0] == '/')
        return E_INVALIDARG;
    std::vector<std::string_view> pieces;
    for (std::string_view piece : SplitPath(relative)) {
        if (piece == ".")
            continue;
        if (piece == "..")
            return E_INVALIDARG; // a folder parses only what lies inside it
        pieces.push_back(piece);
    }
    // Text such as "./." is not empty, yet leaves no component to record.
    if (pieces.empty())
        return E_INVALIDARG;
    UniqueFd current(OpenDirectory(directory, true));
    if (!current.Valid())
        return HresultFromErrno(errno, false);
    for (size_t index = 0; index < pieces.size(); ++index) {
        const std::string name(pieces[index]);
        const bool last = index + 1 == pieces.size();
        EntryFacts facts;
        if (!ClassifyEntry(current.Get(), name.c_str(), DT_UNKNOWN, &facts))
            return HresultFromErrno(errno, last);
        // As a listing of the folder would mark it, so that parsed and listed records agree.
        if (!(facts.flags & ItemFlag::Hidden) && ListedInHiddenFile(current.Get(), name))
            facts.flags |= ItemFlag::Hidden;
        const std::string record = MakeEntryRecord(name, facts.flags, facts.special);
        if (!AppendRecord(records, record))
            return E_INVALIDARG;
        if (last)
            break;
        // O_DIRECTORY makes a plain file in the middle of a path fail here, and O_PATH needs no
        // read permission on the folder itself.
        UniqueFd next(::openat(current.Get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!next.Valid())
            return HresultFromErrno(errno, false);
        current = std::move(next);
    }
    return S_OK;
}

HRESULT ParseAbsolutePath(std::string_view path, std::string* records) {
    const std::string normal = NormalizeAbsolutePath(path);
    if (normal.empty())
        return E_INVALIDARG;
    const std::vector<Drive> drives = ListDrives();
    const Drive* best = nullptr;
    for (const Drive& drive : drives) {
        const std::string& mount = drive.mountPoint;
        // The slash test stops a mount at /mnt/usb from claiming /mnt/usb2/a: the first 8
        // characters match, but the next one is '2'.
        const bool prefix =
            mount == "/" || normal == mount ||
            (normal.size() > mount.size() && normal.compare(0, mount.size(), mount) == 0 &&
             normal[mount.size()] == '/');
        if (prefix && (!best || mount.size() > best->mountPoint.size()))
            best = &drive;
    }
    if (!best)
        return E_FAIL; // the root drive is always there
    records->append(ComputerRecord());
    if (!AppendRecord(records, MakeDriveRecordFor(*best)))
        return E_INVALIDARG;
    // For mount /mnt/usb, the path /mnt/usb/a/b is cut at 9 and leaves "a/b". A path equal to the
    // mount is cut at 8, its own length, because substr throws for a start beyond the end.
    const std::string_view rest = std::string_view(normal).substr(
        best->mountPoint == "/" ? 1 : std::min(normal.size(), best->mountPoint.size() + 1));
    if (rest.empty())
        return S_OK;
    return ParseRelativePath(best->mountPoint, rest, records);
}
