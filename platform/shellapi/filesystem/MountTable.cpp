/*
 * Turns the kernel's mount table into the drives a user sees, each with a name, a read-only flag
 * and a removable flag. ListDrives reads the table and fstab once, parses both, filters the rows
 * through IsVisibleVolume, and looks up labels and sysfs only for rows that pass. The parsers and
 * the visibility test work on their arguments alone, the readability check being passed in as a
 * function, so they need no real mounts. Both parsers decode mount points and strip trailing
 * slashes, because rows and fstab entries are matched as exact strings. No mount data is kept
 * between calls.
 */
#include "platform/shellapi/filesystem/MountTable.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>

#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/filesystem/FileSystemAccess.h"
#include "platform/shellapi/filesystem/NamespaceSources.h"
#include "platform/shellapi/filesystem/UserDirectories.h"
#include "platform/win/LanguageTables.h"

namespace {

// The kernel writes space, tab, newline and backslash in mount fields as \ooo.
std::string DecodeOctalEscapes(const std::string& field) {
    std::string decoded;
    decoded.reserve(field.size());
    for (size_t at = 0; at < field.size(); ++at) {
        if (field[at] == '\\' && at + 3 < field.size()) {
            const char a = field[at + 1];
            const char b = field[at + 2];
            const char c = field[at + 3];
            // The first digit stops at 3 so that the value fits one byte: \040 gives 0 + 32 + 0 =
            // 32, a space, and \377 gives 192 + 56 + 7 = 255. Anything else after a backslash is
            // kept as it stands.
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                decoded += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
                // Three here and one from the loop skip the whole escape. The decoded character is
                // not looked at again, so \134040 becomes a backslash followed by the plain digits
                // 040.
                at += 3;
                continue;
            }
        }
        decoded += field[at];
    }
    return decoded;
}

// Splits on runs of white space, so leading and repeated blanks yield no empty fields. Escapes
// must be decoded after this step, or a space inside a mount point would split it in two.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream stream(line);
    std::string field;
    while (stream >> field)
        fields.push_back(field);
    return fields;
}

// Compares whole items between commas, so "ro" is found in "rw,ro" but not in "errors=remount-ro".
// An option with a value matches only if the name given includes that value.
bool HasOption(const std::string& options, const std::string& name) {
    size_t at = 0;
    while (at <= options.size()) {
        const size_t comma = options.find(',', at);
        const size_t end = comma == std::string::npos ? options.size() : comma;
        if (options.compare(at, end - at, name) == 0)
            return true;
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return false;
}

// GLib's system file systems (g_unix_is_system_fs_type), then kernel and desktop-service file
// systems newer than that list, which hold no user files either.
bool IsSystemFileSystem(const std::string& type) {
    static const std::set<std::string> glibTypes = {
        "adfs",     "afs",        "auto",        "autofs",    "autofs4",   "cgroup",   "configfs",
        "cxfs",     "debugfs",    "devfs",       "devpts",    "devtmpfs",  "ecryptfs", "fdescfs",
        "fusectl",  "gfs",        "gfs2",        "gpfs",      "hugetlbfs", "kernfs",   "linprocfs",
        "linsysfs", "lustre",     "lustre_lite", "mfs",       "mqueue",    "ncpfs",    "nfsd",
        "nullfs",   "ocfs2",      "overlay",     "proc",      "procfs",    "pstore",   "ptyfs",
        "rootfs",   "rpc_pipefs", "securityfs",  "selinuxfs", "sysfs",     "tmpfs",    "usbfs",
    };
    static const std::set<std::string> newerTypes = {
        "binfmt_misc", "bpf",     "cgroup2",         "cgroupfs",
        "efivarfs",    "tracefs", "fuse.gvfsd-fuse", "fuse.portal",
    };
    return glibTypes.count(type) != 0 || newerTypes.count(type) != 0;
}

// GLib's system device paths (g_unix_is_system_device_path): exact names, so a loop device
// ("/dev/loop0", a mounted disk image) is a device like any other.
bool IsSystemDevicePath(const std::string& source) {
    static const std::set<std::string> sources = {"none", "sunrpc",    "devpts",
                                                  "nfsd", "/dev/loop", "/dev/vn"};
    return sources.count(source) != 0;
}

// GLib's system-internal mount paths (g_unix_is_mount_path_system_internal): the top-level
// system folders themselves, anything below /dev, /proc and /sys, and gvfs's own mount.
bool IsSystemMountPath(const std::string& path) {
    static const std::set<std::string> topLevel = {
        "/",        "/bin",   "/boot", "/dev", "/etc", "/home", "/lib",    "/lib64",
        "/libexec", "/media", "/mnt",  "/net", "/opt", "/proc", "/rescue", "/root",
        "/run",     "/sbin",  "/srv",  "/sys", "/tmp", "/usr",  "/var",
    };
    static const std::set<std::string> deeper = {
        "/compat/linux/proc", "/compat/linux/sys", "/live/cow",  "/live/image",    "/usr/X11R6",
        "/usr/local",         "/usr/obj",          "/usr/ports", "/usr/src",       "/usr/xobj",
        "/var/crash",         "/var/local",        "/var/log",   "/var/log/audit", "/var/mail",
        "/var/run",           "/var/tmp",
    };
    if (topLevel.count(path) || deeper.count(path))
        return true;
    // The closing slash keeps a sibling such as "/devices" out; "/dev", "/proc" and "/sys"
    // themselves are caught by the exact names above.
    for (const char* prefix : {"/dev/", "/proc/", "/sys/"}) {
        if (path.compare(0, std::strlen(prefix), prefix) == 0)
            return true;
    }
    const std::string gvfs = "/.gvfs";
    // The length test comes first because the subtraction below is unsigned and would wrap round
    // for a path shorter than the suffix.
    return path.size() >= gvfs.size() &&
           path.compare(path.size() - gvfs.size(), gvfs.size(), gvfs) == 0;
}

// True only for paths strictly below the directory: with "/media", "/media/disk" passes, while
// "/media", "/media/" and "/mediaplayer" do not. An empty directory contains nothing, so an
// unknown home folder matches no mount.
bool StartsWithDirectory(const std::string& path, const std::string& directory) {
    if (directory.empty())
        return false;
    const std::string prefix = directory.back() == '/' ? directory : directory + '/';
    return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// udev writes labels with \xHH escapes for "/" and spaces.
std::string DecodeLabel(const std::string& name) {
    std::string decoded;
    for (size_t at = 0; at < name.size(); ++at) {
        if (name[at] == '\\' && at + 3 < name.size() && name[at + 1] == 'x') {
            char* end = nullptr;
            const std::string digits = name.substr(at + 2, 2);
            const long value = std::strtol(digits.c_str(), &end, 16);
            // The digits count only if strtol used both of them; otherwise the backslash is copied
            // as ordinary text. For "My\x20Disk" the two digits give 32, and the label reads "My
            // Disk".
            if (end && *end == '\0') {
                decoded += static_cast<char>(value);
                at += 3;
                continue;
            }
        }
        decoded += name[at];
    }
    return decoded;
}

// Finds a label backwards: the folder holds links named after labels that point to devices, so the
// links are searched for one whose target has this device's base name. Sources that are not
// absolute paths, such as a network share's "host:/dir", have no label here. An empty result lets
// the caller fall back to another name.
std::string LabelOfDevice(const std::string& source) {
    if (source.empty() || source[0] != '/')
        return {};
    std::string device = BaseName(source);
    // The source may itself be a link, as names under /dev/mapper usually are, while the label
    // links point to the real node. Without resolving it, the base names would differ. If it
    // cannot be resolved, the name as written is used.
    if (char* resolved = ::realpath(source.c_str(), nullptr)) {
        device = BaseName(resolved);
        std::free(resolved);
    }
    const std::string root = DiskByLabelRoot();
    DIR* directory = ::opendir(root.c_str());
    if (!directory)
        return {};
    std::string label;
    while (const dirent* entry = ::readdir(directory)) {
        if (entry->d_name[0] == '.')
            continue;
        // readlinkat writes no terminator, so one byte is held back for the one added below.
        // Entries that are not links make it fail and are passed over.
        char target[PATH_MAX];
        const ssize_t length =
            ::readlinkat(::dirfd(directory), entry->d_name, target, sizeof target - 1);
        if (length <= 0)
            continue;
        target[length] = '\0';
        // Only base names are compared because the link targets are usually relative: "../../sdb1"
        // and "/dev/sdb1" both come down to "sdb1".
        if (BaseName(target) == device) {
            label = DecodeLabel(entry->d_name);
            break;
        }
    }
    ::closedir(directory);
    return label;
}

// Extracting a word drops the newline that ends sysfs values; an empty text gives false.
bool FileSaysOne(const std::string& path) {
    std::istringstream file(ReadSmallFile(path));
    std::string value;
    return (file >> value) && value == "1";
}

// sysfs: /sys/dev/block/MAJ:MIN names the partition or disk; the disk's "removable", or a USB
// or FireWire bus on the device's path, makes it removable.
bool IsRemovableDevice(const std::string& device) {
    // Major number 0 marks file systems without a block device of their own, such as network and
    // virtual ones, so sysfs has nothing to look up for them.
    if (device.empty() || device.compare(0, 2, "0:") == 0)
        return false;
    const std::string root = SysfsRoot();
    char* resolved = ::realpath((root + "/dev/block/" + device).c_str(), nullptr);
    if (!resolved)
        return false;
    std::string path = resolved;
    std::free(resolved);
    struct stat status;
    std::string disk = path;
    // Only a partition's folder has a "partition" file, and "removable" belongs to the disk one
    // level up: for ".../block/sdb/sdb1" the disk is ".../block/sdb". A volume on an unpartitioned
    // disk keeps its own path.
    if (::stat((path + "/partition").c_str(), &status) == 0)
        disk = path.substr(0, path.rfind('/'));
    if (FileSaysOne(disk + "/removable"))
        return true;
    std::string resolvedRoot = root;
    if (char* real = ::realpath(root.c_str(), nullptr)) {
        resolvedRoot = real;
        std::free(real);
    }
    // The root is cut off before the bus search, so that a sysfs root placed under a folder with
    // "/usb" in its name does not make every device removable. The root is resolved first because
    // the device path is resolved too.
    const std::string inside = path.compare(0, resolvedRoot.size(), resolvedRoot) == 0
                                   ? path.substr(resolvedRoot.size())
                                   : path;
    // Matches the start of a path component, since bus folders carry a number: "/usb" is found in
    // "/devices/pci0000:00/usb1/1-2". This catches external hard disks, which often report 0 in
    // "removable".
    for (const char* bus : {"/usb", "/fw", "/firewire", "/ieee1394"}) {
        if (inside.find(bus) != std::string::npos)
            return true;
    }
    return false;
}

// Keeps a lone "/" intact, since that is the root's own name.
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::vector<MountEntry> ParseMountInfo(const std::string& text) {
    std::vector<MountEntry> entries;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::vector<std::string> fields = Fields(line);
        // id parent maj:min root mountpoint options [optional...] - type source superoptions
        if (fields.size() < 7)
            continue;
        // The number of optional fields varies and may be zero, so the type and source can only be
        // located from the "-". In "36 25 8:17 / /media/disk rw shared:1 - ext4 /dev/sdb1 rw" it
        // is field 7, which puts the type at 8 and the source at 9.
        size_t separator = 6;
        while (separator < fields.size() && fields[separator] != "-")
            ++separator;
        // Covers both a line with no "-" and one cut short after it; either is dropped without
        // affecting the other rows.
        if (separator + 2 >= fields.size())
            continue;
        MountEntry entry;
        entry.device = fields[2];
        entry.root = DecodeOctalEscapes(fields[3]);
        entry.mountPoint = WithoutTrailingSlash(DecodeOctalEscapes(fields[4]));
        // Field 5 holds the options of this mount, not those of the file system, so a read-only
        // mount of a writable file system counts as read-only.
        entry.readOnly = HasOption(fields[5], "ro");
        entry.fileSystemType = fields[separator + 1];
        entry.source = DecodeOctalEscapes(fields[separator + 2]);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::map<std::string, std::string> ParseFstab(const std::string& text) {
    std::map<std::string, std::string> options;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        const std::vector<std::string> fields = Fields(line);
        if (fields.size() < 4)
            continue;
        // Keyed by mount point in the same form as MountEntry::mountPoint, so that lookups match.
        // If two lines name the same mount point, the later one wins.
        options[WithoutTrailingSlash(DecodeOctalEscapes(fields[1]))] = fields[3];
    }
    return options;
}

// The name is matched as a prefix of an item, so it must include the "=": with "x-gvfs-name=", the
// list "ro,x-gvfs-name=My%20Disk" gives "My Disk". The first match wins, and its value may be
// empty. When nothing matches, the value is left untouched.
bool FindMountOption(const std::string& options, const std::string& name, std::string* value) {
    size_t at = 0;
    while (at < options.size()) {
        const size_t comma = options.find(',', at);
        const size_t end = comma == std::string::npos ? options.size() : comma;
        if (options.compare(at, name.size(), name) == 0 && end - at >= name.size()) {
            *value = PercentDecode(options.substr(at + name.size(), end - at - name.size()));
            return true;
        }
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return false;
}

bool IsSystemInternalMount(const MountEntry& entry) {
    // A mount whose root is not its file system's root is a bind mount of a subfolder (or a
    // btrfs subvolume): the folder is shown where it really lies.
    return IsSystemFileSystem(entry.fileSystemType) || IsSystemDevicePath(entry.source) ||
           IsSystemMountPath(entry.mountPoint) || entry.root != "/";
}

bool IsVisibleVolume(const MountEntry& entry, const VolumeRules& rules) {
    const std::string& path = entry.mountPoint;
    if (path.empty() || path[0] != '/' || path == "/")
        return false;
    // The administrator's word in fstab comes first, as for the desktop's volume monitor.
    const auto fstab = rules.fstabOptions.find(path);
    // Hide is tested before show, so it wins if both are present. Show returns at once and thereby
    // skips the system-mount, dot-path, location and readability tests below.
    if (fstab != rules.fstabOptions.end()) {
        if (HasOption(fstab->second, "x-gvfs-hide"))
            return false;
        if (HasOption(fstab->second, "x-gvfs-show"))
            return true;
    }
    if (IsSystemInternalMount(entry))
        return false;
    if (path.find("/.") != std::string::npos)
        return false;
    // An empty user name would turn the second prefix into all of "/run/media/", and a home of "/"
    // would accept every mount, so both are ruled out first.
    const bool userPlace =
        StartsWithDirectory(path, "/media") ||
        (!rules.userName.empty() && StartsWithDirectory(path, "/run/media/" + rules.userName)) ||
        (rules.home != "/" && StartsWithDirectory(path, rules.home));
    // Readability is asked last, only for mounts that passed everything else; without a function
    // set, the answer is no.
    return userPlace && rules.readable && rules.readable(path);
}

// The comparison is exact and table entries carry no trailing slash, so "/media/disk/" is not
// found where "/media/disk" is.
bool IsCurrentMountPoint(const std::string& mountPoint) {
    if (mountPoint == "/")
        return true;
    for (const MountEntry& entry : ParseMountInfo(ReadSmallFile(MountTablePath())))
        if (entry.mountPoint == mountPoint)
            return true;
    return false;
}

std::vector<Drive> ListDrives() {
    const std::vector<MountEntry> entries = ParseMountInfo(ReadSmallFile(MountTablePath()));
    VolumeRules rules;
    rules.home = HomeDirectory();
    rules.userName = UserName();
    rules.fstabOptions = ParseFstab(ReadSmallFile(FstabPath()));
    rules.readable = [](const std::string& path) { return ::access(path.c_str(), R_OK) == 0; };

    std::vector<Drive> drives;
    Drive root;
    root.mountPoint = "/";
    root.displayName = FileNameFromWide(TranslateText(u"File System"));
    root.root = true;
    drives.push_back(root);

    // A mount point mounted over shows its top mount, the last in the table.
    std::map<std::string, size_t> latest;
    // Later rows overwrite earlier ones, leaving the last index for each mount point. If rows 3
    // and 7 are both at "/media/disk", only 7 survives the test below. This runs before the
    // visibility test, so a hidden top mount also keeps the one beneath it out of the list.
    for (size_t index = 0; index < entries.size(); ++index)
        latest[entries[index].mountPoint] = index;
    for (size_t index = 0; index < entries.size(); ++index) {
        const MountEntry& entry = entries[index];
        if (latest[entry.mountPoint] != index)
            continue;
        if (entry.mountPoint == "/") {
            // The root drive was added first, so index 0 is always it. It stays in the list, as
            // writable, even if the table has no row for "/".
            drives[0].readOnly = entry.readOnly;
            continue;
        }
        if (!IsVisibleVolume(entry, rules))
            continue;
        Drive drive;
        drive.mountPoint = entry.mountPoint;
        drive.readOnly = entry.readOnly;
        drive.removable = IsRemovableDevice(entry.device);
        // The name comes from the first of three sources that is not empty: fstab's x-gvfs-name,
        // the device's label, then the last part of the mount point, so "/media/disk" without the
        // other two is shown as "disk".
        const auto fstab = rules.fstabOptions.find(entry.mountPoint);
        if (fstab == rules.fstabOptions.end() ||
            !FindMountOption(fstab->second, "x-gvfs-name=", &drive.displayName) ||
            drive.displayName.empty())
            drive.displayName = LabelOfDevice(entry.source);
        if (drive.displayName.empty())
            drive.displayName = BaseName(entry.mountPoint);
        drives.push_back(std::move(drive));
    }
    return drives;
}
