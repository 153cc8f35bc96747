#pragma once
// The drives of the computer item: "/" ("File System") first, then the mounted volumes that a
// file manager shows, by the desktop's rules (GLib's and its volume monitor's): fstab's
// x-gvfs-hide hides and x-gvfs-show shows any mount; otherwise readable mounts under /media/,
// /run/media/$USER/ and $HOME/, disk images on loop devices included, but never system-internal
// mounts (GLib's system file-system types, device names and mount paths, and bind mounts of a
// subfolder) nor paths containing "/.".

#include <functional>
#include <map>
#include <string>
#include <vector>

// One line of /proc/self/mountinfo, its escapes (\040 and the like) decoded.
struct MountEntry {
    std::string device; // "8:17"
    std::string mountPoint;
    std::string fileSystemType;
    std::string source;
    bool readOnly = false;
    std::string root = "/"; // the folder of the file system mounted there: "/" unless bound
};

struct Drive {
    std::string mountPoint;
    std::string displayName; // UTF-8 ("File System" for "/")
    bool removable = false;
    bool readOnly = false;
    bool root = false;
};

// What the visibility rules need beside the entry itself.
struct VolumeRules {
    std::string home;
    std::string userName;
    std::map<std::string, std::string> fstabOptions; // mount point -> options
    std::function<bool(const std::string&)> readable;
};

std::vector<MountEntry> ParseMountInfo(const std::string& text);
std::map<std::string, std::string> ParseFstab(const std::string& text);
// Whether GLib counts the mount as the system's own, never shown: a system file-system type,
// device name or mount path, or a root other than "/".
bool IsSystemInternalMount(const MountEntry& entry);
// Whether a file manager would show the mount as a volume ("/" is never a volume: it is the
// root drive).
bool IsVisibleVolume(const MountEntry& entry, const VolumeRules& rules);
// The value of one option ("x-gvfs-name=") in a comma-separated option list, percent-decoded.
bool FindMountOption(const std::string& options, const std::string& name, std::string* value);

// The drives as the computer item lists them, read afresh from the mount table.
std::vector<Drive> ListDrives();
// Whether something is mounted at `mountPoint` now ("/" always is), by the mount table.
bool IsCurrentMountPoint(const std::string& mountPoint);
