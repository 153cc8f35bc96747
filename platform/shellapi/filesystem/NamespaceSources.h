#pragma once
// Where the namespace reads the system's tables; tests point them at fixtures
// (NamespaceTestHooks.h).

#include <string>

std::string MountTablePath();
std::string FstabPath();
std::string SysfsRoot();
std::string DiskByLabelRoot();
std::string UserSharesRoot();
// A file-system type (statfs f_type) that a test treats as folding case; 0 for none.
unsigned long CaseFoldingTestFileSystemType();
