#pragma once
// Folders the user shares over the network, as the system's share definitions name them: the
// Samba user shares (one file per share with a "path=" line). Usually none.

#include <string>

bool IsSharedFolder(const std::string& path);
