#pragma once
// Test support: the system files that the namespace reads, pointed elsewhere so that tests build
// their own mount table, fstab, sysfs and share definitions. An empty path restores the system's.

#include <string>

void SetMountTableSource(const std::string& path); // /proc/self/mountinfo
void SetFstabSource(const std::string& path);      // /etc/fstab
void SetSysfsRoot(const std::string& path);        // /sys
void SetDiskByLabelRoot(const std::string& path);  // /dev/disk/by-label
void SetUserSharesRoot(const std::string& path);   // /var/lib/samba/usershares
// All of the above back to the system's files.
void ResetNamespaceSources();
