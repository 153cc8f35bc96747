#include "tests/support/TestEnvironment.h"

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/shellapi/ShellDiagnostics.h"
#include "platform/shellapi/TaskAllocator.h"
#include "platform/win/MemoryApi.h"
#include "platform/win/MenuApi.h"

namespace {

std::filesystem::path& TemporaryRoot() {
    static std::filesystem::path root = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillmere-test-XXXXXX");
        char* made = mkdtemp(pattern.data());
        if (!made)
            std::abort();
        return std::filesystem::path(made);
    }();
    return root;
}

} // namespace

const std::string& TestHomeDirectory() {
    static const std::string home = (TemporaryRoot() / "home").string();
    return home;
}

std::string MakeFixtureDirectory(const std::string& name) {
    static int serial = 0;
    std::filesystem::path folder =
        TemporaryRoot() / "fixtures" / (name + "-" + std::to_string(++serial));
    std::filesystem::create_directories(folder);
    return folder.string();
}

void WriteFixtureFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

void MakeFixtureFolder(const std::string& path) {
    std::filesystem::create_directories(path);
}

void RemoveTestEnvironment() {
    std::error_code ignored;
    std::filesystem::remove_all(TemporaryRoot(), ignored);
}

UnreadableFolder::UnreadableFolder(const std::string& path) : path(path) {
    ::chmod(path.c_str(), 0);
    if (::geteuid() == 0) {
        for (std::filesystem::path at = std::filesystem::path(path).parent_path();
             at.has_relative_path() && at != "/tmp"; at = at.parent_path()) {
            struct stat status;
            if (::stat(at.c_str(), &status) == 0) {
                opened.emplace_back(at.string(), status.st_mode & 07777);
                ::chmod(at.c_str(), (status.st_mode & 07777) | 0111);
            }
        }
        ::setfsuid(65534);
        droppedPrivileges = static_cast<int>(::setfsuid(-1)) == 65534;
    }
}

UnreadableFolder::~UnreadableFolder() {
    if (::geteuid() == 0)
        ::setfsuid(0);
    for (const auto& [folder, mode] : opened)
        ::chmod(folder.c_str(), mode);
    ::chmod(path.c_str(), 0755);
}

bool UnreadableFolder::Effective() const {
    return ::geteuid() != 0 || droppedPrivileges;
}

void ReleasedResourcesTest::SetUp() {
    taskBlocksAtStart = TaskAllocatorLiveBlocks();
    globalBlocksAtStart = GlobalLiveBlocks();
    shellObjectsAtStart = LiveShellObjects();
    menusAtStart = LiveMenuCount();
}

void ReleasedResourcesTest::TearDown() {
    EXPECT_EQ(TaskAllocatorLiveBlocks(), taskBlocksAtStart) << "item lists or shell strings leaked";
    EXPECT_EQ(GlobalLiveBlocks(), globalBlocksAtStart) << "item records leaked";
    EXPECT_EQ(LiveShellObjects(), shellObjectsAtStart) << "shell object references leaked";
    EXPECT_EQ(LiveMenuCount(), menusAtStart) << "pop-up menus leaked";
}

void PrepareTestEnvironment() {
    {
        const std::filesystem::path home = TestHomeDirectory();
        for (const char* sub : {"", "/.config", "/.local/share", "/.cache", "/Desktop", "/runtime"})
            std::filesystem::create_directories(home.string() + sub);
        ::chmod((home / "runtime").c_str(), 0700);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
        unsetenv("XDG_CURRENT_DESKTOP");
        unsetenv("DESKTOP_SESSION");
        if (!getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
}
