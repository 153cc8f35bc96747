#pragma once
// Where the namespace reads the system's tables; tests point them at fixtures
// (NamespaceTestHooks.h).

#include <string>

std::string MountTablePath();
std::string FstabPath();
std::string SysfsRoot();
std::string DiskByLabelRoot();
std::string UserSharesRoot();
