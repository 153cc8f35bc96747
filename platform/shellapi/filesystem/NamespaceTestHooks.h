#pragma once
// Test support: the system files that the namespace reads, pointed elsewhere so that tests build
// their own mount table, fstab, sysfs and share definitions. An empty path restores the system's.

#include <string>

void SetMountTableSource(const std::string& path); // /proc/self/mountinfo
void SetFstabSource(const std::string& path);      // /etc/fstab
void SetSysfsRoot(const std::string& path);        // /sys
void SetDiskByLabelRoot(const std::string& path);  // /dev/disk/by-label
void SetUserSharesRoot(const std::string& path);   // /var/lib/samba/usershares
// A file-system type (statfs f_type, as of the test's own folders) that folds case as vfat
// does, for the folding case where no such file system can be mounted; 0 for none.
void SetCaseFoldingFileSystemType(unsigned long type);
// All of the above back to the system's files.
void ResetNamespaceSources();

// The locale whose collation orders names, named as LC_COLLATE names it ("de_DE.UTF-8", "C"); an
// empty name goes back to the environment's. Not while another thread compares names.
void SetNameCollationLocale(const std::string& locale);
