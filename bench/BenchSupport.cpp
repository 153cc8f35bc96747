#include "bench/BenchSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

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

std::string MakeFileFolder(int count, int folders) {
    std::string root = (std::filesystem::temp_directory_path() / "quillmere-bench-XXXXXX");
    if (!mkdtemp(root.data()))
        std::abort();
    const std::string folder = root + "/files";
    std::filesystem::create_directories(folder);
    const char* stems[] = {"report ", "IMG_", "notes-", "Track ", "data"};
    const char* suffixes[] = {".txt", ".jpg", ".png", ".pdf", ".tar.gz", ".cpp", ".mp3", ""};
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < count; ++i) {
        const std::string name = stems[i % 5] + std::to_string(i) + suffixes[(i / 5) % 8];
        const int file = ::openat(fd, name.c_str(), O_CREAT | O_WRONLY, 0644);
        if (file < 0)
            std::abort();
        const std::string content(static_cast<size_t>((i * 7919) % 5000), 'x');
        if (!content.empty() && ::write(file, content.data(), content.size()) < 0)
            std::abort();
        // Times spread over a few years, so that dates and the Modified sort differ per row.
        const timespec times[2] = {{1'500'000'000 + i * 997L, 0}, {1'500'000'000 + i * 997L, 0}};
        ::futimens(file, times);
        ::close(file);
    }
    for (int i = 0; i < folders; ++i)
        std::filesystem::create_directory(folder + "/folder " + std::to_string(i));
    ::close(fd);
    return root;
}

std::string SetUpFileBenchmark(int count, int folders) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    PrintStatusThreadSetting();
    std::printf("making %d files...\n", count);
    std::string root = MakeFileFolder(count, folders);
    setenv("HOME", root.c_str(), 1);
    return root;
}
