#include "bench/BenchSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

long PlainListing(const std::string& folder) {
    DIR* directory = ::opendir(folder.c_str());
    if (!directory)
        return 0;
    long count = 0;
    long long bytes = 0;
    while (const dirent* entry = ::readdir(directory)) {
        if (entry->d_name[0] == '.')
            continue;
        struct stat status;
        if (::fstatat(::dirfd(directory), entry->d_name, &status, 0) == 0) {
            bytes += status.st_size;
            ++count;
        }
    }
    ::closedir(directory);
    return count + (bytes < 0 ? 1 : 0);
}
