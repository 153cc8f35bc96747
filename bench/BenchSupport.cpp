#include "bench/BenchSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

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

void PrintStatusThreadSetting() {
    const char* setting = std::getenv("QUILLMERE_STATUS_THREADS");
    std::printf("status read-ahead threads:          %s\n",
                setting ? setting : "default (QUILLMERE_STATUS_THREADS=0 for none)");
}
