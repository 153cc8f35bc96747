/*
 * Collects the folder paths named in the share definitions and keeps them as a set until the
 * definitions' folder changes. CurrentSharedFolders compares the folder's path and modification
 * time with the cached ones and calls ReadShares only when they differ. A reread builds a new set
 * instead of altering the old one, so a caller's snapshot stays unchanged.
 */
#include "platform/shellapi/filesystem/Shares.h"

#include <dirent.h>
#include <sys/stat.h>

#include <set>
#include <sstream>

#include "platform/shellapi/filesystem/FileSystemAccess.h"
#include "platform/shellapi/filesystem/NamespaceSources.h"

namespace {

// The definitions are read again only when their folder changes: a tree asks for every folder.
struct ShareCache {
    std::string root;
    struct timespec modified {};
    bool present = false;
    SharedFolders paths = std::make_shared<const std::set<std::string>>();
};

std::set<std::string> ReadShares(const std::string& root) {
    std::set<std::string> paths;
    DIR* directory = ::opendir(root.c_str());
    if (!directory)
        return paths;
    while (const dirent* entry = ::readdir(directory)) {
        if (entry->d_name[0] == '.')
            continue;
        std::istringstream lines(ReadSmallFile(JoinPath(root, entry->d_name)));
        std::string line;
        while (std::getline(lines, line)) {
            if (line.compare(0, 5, "path=") != 0)
                continue;
            std::string path = line.substr(5);
            // Stored without trailing slashes, as lookups are exact: "path=/srv/docs/" is kept as
            // "/srv/docs". Two shares of one folder become a single entry.
            while (path.size() > 1 && path.back() == '/')
                path.pop_back();
            if (!path.empty())
                paths.insert(path);
        }
    }
    ::closedir(directory);
    return paths;
}

} // namespace

SharedFolders CurrentSharedFolders() {
    static ShareCache cache;
    const std::string root = UserSharesRoot();
    struct stat status;
    const bool present = ::stat(root.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    if (!present) {
        // Resets only on a change, so repeated calls share one empty set. Clearing `present`
        // forces a reread when the folder returns, whatever its time.
        if (cache.present || cache.root != root)
            cache = ShareCache{root, {}, false, std::make_shared<const std::set<std::string>>()};
        return cache.paths;
    }
    if (!cache.present || cache.root != root || cache.modified.tv_sec != status.st_mtim.tv_sec ||
        cache.modified.tv_nsec != status.st_mtim.tv_nsec) {
        cache.root = root;
        // This time was taken before the read, so a definition added meanwhile gives the folder a
        // newer time and the next call reads again.
        cache.modified = status.st_mtim;
        cache.present = true;
        cache.paths = std::make_shared<const std::set<std::string>>(ReadShares(root));
    }
    return cache.paths;
}

bool IsSharedFolder(const std::string& path) {
    return CurrentSharedFolders()->count(path) != 0;
}
