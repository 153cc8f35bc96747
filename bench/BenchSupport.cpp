/*
 * Supports the file benchmarks: it makes or adopts a folder of test files, offers plain system
 * call listings to compare against, and stops the program on a wrong result. SetUpFileBenchmark
 * comes first and returns the root that RemoveFileBenchmark takes at the end. A root made here is
 * also remembered in a file-level variable, so that Require can delete it although it exits
 * without the normal clean-up. PinToOneCpu and RestoreCpus are likewise a pair, joined by the
 * returned mask.
 */
#include "bench/BenchSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

// Empty until a root is registered. SetUpFileBenchmark does not register a folder given through
// the environment, so a failure leaves that one in place.
std::string madeRoot;

} // namespace

void RemoveWhenRequireFails(const std::string& root) {
    madeRoot = root;
}

void Require(bool condition, const char* what, long long value) {
    if (condition)
        return;
    // _Exit does not flush the streams, so results printed so far would be lost without this.
    std::fflush(stdout);
    std::fprintf(stderr, "wrong result: %s (%lld)\n", what, value);
    if (!madeRoot.empty()) {
        // With an error code the removal reports no failure by exception, and the exit below is
        // still reached.
        std::error_code ignored;
        std::filesystem::remove_all(madeRoot, ignored);
    }
    // No destructors: the windows and the application may be half way through anything.
    std::_Exit(1);
}

// Names that start with a dot are skipped, and so are entries whose status cannot be read, such as
// dangling links, since links are followed. A folder that cannot be opened counts as 0.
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
    // Sizes are not negative, so this adds 0; it makes the result depend on the byte sum as well.
    return count + (bytes < 0 ? 1 : 0);
}

// Making and unlinking an entry alters the folder's modification time but leaves its contents as
// they were.
void ChangeFolderEntries(const std::string& folder) {
    const std::string path = folder + "/.bench-change";
    // O_EXCL makes a leftover file of that name an error instead of quietly reusing it.
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    Require(file >= 0, "a file made in the folder", errno);
    ::close(file);
    Require(::unlink(path.c_str()) == 0, "the file removed again", errno);
}

long ThreadedPlainListing(const std::string& folder, size_t workers) {
    DIR* directory = ::opendir(folder.c_str());
    if (!directory)
        return 0;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(directory))
        if (entry->d_name[0] != '.')
            names.emplace_back(entry->d_name);
    constexpr size_t chunkSize = 64;
    // Rounds up: 130 names give (130 + 63) / 64 = 3 chunks, the last one holding names 128 and
    // 129.
    const size_t chunks = (names.size() + chunkSize - 1) / chunkSize;
    std::atomic<size_t> nextChunk{0};
    std::atomic<long> count{0};
    const int fd = ::dirfd(directory);
    const auto work = [&] {
        long seen = 0;
        // Each fetch_add gives a chunk to exactly one thread; a thread stops at the first number
        // past the end.
        for (size_t chunk; (chunk = nextChunk.fetch_add(1)) < chunks;) {
            const size_t end = std::min(names.size(), (chunk + 1) * chunkSize);
            for (size_t at = chunk * chunkSize; at < end; ++at) {
                struct stat status;
                if (::fstatat(fd, names[at].c_str(), &status, 0) == 0)
                    ++seen;
            }
        }
        // Counting locally and adding once keeps the threads from contending for the shared
        // counter on each file.
        count += seen;
    };
    std::vector<std::thread> threads;
    for (size_t index = 0; index < workers; ++index)
        threads.emplace_back(work);
    // The caller works too, so `workers` threads mean one more lister, and 0 still gives a full
    // listing. The directory stays open until all have joined, because they use its descriptor.
    work();
    for (std::thread& thread : threads)
        thread.join();
    ::closedir(directory);
    return count.load();
}

bool RunQuietly(const char* program, const std::vector<std::string>& arguments) {
    // The array borrows the strings of `arguments`, which outlive the spawn, and must end with a
    // null pointer.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard error is not redirected, so the program's complaints stay visible.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int started = ::posix_spawn(&child, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return false;
    int status = 0;
    // A signal may interrupt the wait, which is then repeated. A child ended by a signal counts as
    // failed below.
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Pins the calling thread to the lowest CPU it may use. Threads started later inherit this, those
// already running do not. Pass the returned mask to RestoreCpus.
cpu_set_t PinToOneCpu() {
    cpu_set_t original;
    CPU_ZERO(&original);
    ::sched_getaffinity(0, sizeof original, &original);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &original)) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            ::sched_setaffinity(0, sizeof one, &one);
            break;
        }
    }
    return original;
}

void RestoreCpus(const cpu_set_t& mask) {
    ::sched_setaffinity(0, sizeof mask, &mask);
}

void PrintStatusThreadSetting() {
    const char* setting = std::getenv("QUILLMERE_STATUS_THREADS");
    std::printf("status read-ahead threads:          %s\n",
                setting ? setting : "default (QUILLMERE_STATUS_THREADS=0 for none)");
}

std::string MakeFileFolder(int count, int folders) {
    // mkdtemp replaces the six X characters in place, so it needs this writable string.
    std::string root = (std::filesystem::temp_directory_path() / "quillmere-bench-XXXXXX");
    if (!mkdtemp(root.data()))
        std::abort();
    const std::string folder = root + "/files";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directory(root + "/empty");
    const char* stems[] = {"report ", "IMG_", "notes-", "Track ", "data"};
    const char* suffixes[] = {".txt", ".jpg", ".png", ".pdf", ".tar.gz", ".cpp", ".mp3", ""};
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < count; ++i) {
        // The suffix changes after every five files, so stems and suffixes pair in 40 ways; file 7
        // is "notes-7.jpg".
        const std::string name = stems[i % 5] + std::to_string(i) + suffixes[(i / 5) % 8];
        const int file = ::openat(fd, name.c_str(), O_CREAT | O_WRONLY, 0644);
        if (file < 0)
            std::abort();
        // Sizes run from 0 to 4999 in a repeatable pattern: file 0 is empty, file 1 has 2919
        // bytes.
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
    RemoveWhenRequireFails(root);
    return root;
}

// Call this before the application object is created, since Qt chooses its platform plugin then. A
// platform set by the user is respected.
std::string SetUpFileBenchmark(int count, int folders) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    PrintStatusThreadSetting();
    std::string root;
    if (const char* given = std::getenv("QUILLMERE_BENCH_ROOT")) {
        root = given;
        std::printf("using the files of %s\n", given);
    } else {
        std::printf("making %d files...\n", count);
        root = MakeFileFolder(count, folders);
    }
    setenv("HOME", root.c_str(), 1);
    return root;
}

void RemoveFileBenchmark(const std::string& root) {
    // The variable is asked again here, so it must not change between set-up and removal.
    if (!std::getenv("QUILLMERE_BENCH_ROOT"))
        std::filesystem::remove_all(root);
}

// Gives a scrambled but repeatable order, which a sort needs from its comparison. The product
// wraps at 64 bits, and as the multiplier is odd, different shifted values stay different; values
// that differ just in the low four bits compare as equal.
int ScrambledOrder(LPARAM first, LPARAM second, LPARAM) {
    const auto hash = [](LPARAM value) {
        return (static_cast<std::uint64_t>(value) >> 4) * 0x9E3779B97F4A7C15ull;
    };
    const std::uint64_t one = hash(first);
    const std::uint64_t two = hash(second);
    return one < two ? -1 : (one > two ? 1 : 0);
}
