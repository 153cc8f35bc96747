#pragma once
// Folders the user shares over the network, as the system's share definitions name them: the
// Samba user shares (one file per share with a "path=" line). Usually none.

#include <memory>
#include <set>
#include <string>

// The shared folders' paths as the definitions stand now. The definitions are read again only
// when their folder has changed since the last look; each look is one status call, so a query
// about many items takes one snapshot and asks it.
using SharedFolders = std::shared_ptr<const std::set<std::string>>;
SharedFolders CurrentSharedFolders();

bool IsSharedFolder(const std::string& path);
