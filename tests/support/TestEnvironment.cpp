/*
 * Gives the test process one temporary root, made on first use, under which the private home and
 * the numbered fixture folders lie. PrepareTestEnvironment points the environment at that home and
 * fixes collation and language, so it has to run before code that reads them;
 * RemoveTestEnvironment comes last, since the root is not made a second time. The fixture classes
 * change something outside themselves, such as a folder's mode and owner, the file system type
 * taken as case-folding or a mount, and their destructors undo it. ReleasedResourcesTest compares
 * counts of live objects taken before and after a test.
 */
#include "tests/support/TestEnvironment.h"

#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/shellapi/filesystem/NamespaceTestHooks.h"
#include "platform/shellapi/namespace/ShellDiagnostics.h"
#include "platform/shellapi/namespace/TaskAllocator.h"
#include "platform/win/MemoryApi.h"
#include "platform/win/MenuApi.h"

namespace {

std::filesystem::path& TemporaryRoot() {
    static std::filesystem::path root = [] {
        // mkdtemp overwrites the six X's in place, so the pattern is a writable local string; the
        // path copies the result before that string goes.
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
    // One counter serves all names, so asking twice for "vfat" gives "vfat-1" and then, say,
    // "vfat-2".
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

int BindFixtureSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The test leaves room for the closing NUL: with Linux's 108 bytes, 107 characters is the
    // longest path. The copy below writes no NUL itself and relies on the zeroed address.
    if (path.size() >= sizeof address.sun_path) {
        ADD_FAILURE() << "socket path too long: " << path;
        return -1;
    }
    path.copy(address.sun_path, path.size());
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (server < 0 || ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ADD_FAILURE() << "cannot bind a socket at " << path;
        if (server >= 0)
            ::close(server);
        return -1;
    }
    return server;
}

void RemoveTestEnvironment() {
    std::error_code ignored;
    std::filesystem::remove_all(TemporaryRoot(), ignored);
}

namespace {

constexpr uid_t nobody = 65534;

} // namespace

UnreadableFolder::UnreadableFolder(const std::string& path, mode_t mode) : path(path) {
    ::chmod(path.c_str(), mode);
    // For an ordinary user the mode alone refuses access; the rest is needed only because root
    // ignores it.
    if (::geteuid() != 0)
        return;
    if (::chown(path.c_str(), nobody, nobody) != 0)
        ADD_FAILURE() << "cannot give " << path << " away";
    // For /tmp/quillmere-test-ab/fixtures/x-1/f this visits x-1, fixtures and quillmere-test-ab
    // and stops at /tmp. Under another temporary folder it stops at the root, which has no
    // relative part.
    for (std::filesystem::path at = std::filesystem::path(path).parent_path();
         at.has_relative_path() && at != "/tmp"; at = at.parent_path()) {
        struct stat status;
        if (::stat(at.c_str(), &status) == 0) {
            // The mask drops the file type bits and keeps the permissions to put back. The root
            // made by mkdtemp goes from 0700 to 0711: others may pass through it but not list it.
            opened.emplace_back(at.string(), status.st_mode & 07777);
            ::chmod(at.c_str(), (status.st_mode & 07777) | 0111);
        }
    }
}

UnreadableFolder::~UnreadableFolder() {
    for (const auto& [folder, mode] : opened)
        ::chmod(folder.c_str(), mode);
    Restore();
    if (::geteuid() == 0 && ::chown(path.c_str(), 0, 0) != 0)
        ADD_FAILURE() << "cannot take " << path << " back";
}

void UnreadableFolder::Restore() {
    ::chmod(path.c_str(), 0755);
}

bool UnreadableFolder::Run(const std::function<void()>& checks) {
    if (::geteuid() != 0) {
        checks();
        return true;
    }
    // An exit code apart from 0 and 1, which report the checks, so the parent can tell that the
    // user change failed.
    constexpr int noUser = 77;
    // Output still buffered at the fork would be copied into the child and printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return true;
    }
    // The groups go first and the user id last, because after setuid the process may no longer
    // change the others.
    if (child == 0) {
        // Nobody, for the whole process and for good, before any thread exists.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0 ||
            ::getuid() != nobody)
            ::_exit(noUser);
        checks();
        // _exit flushes no stream, hence the flush here. It also runs no static destructors or
        // exit handlers, which belong to the parent.
        std::fflush(nullptr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    // A signal may interrupt the wait, which says nothing about the child, so the wait is
    // repeated.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == noUser)
        return false;
    // The child's recorded failures live in its own memory, so only the exit status carries them
    // here. A child killed by a signal fails the test as well.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the unprivileged checks failed (above), status " << status;
    return true;
}

void ReleasedResourcesTest::SetUp() {
    taskBlocksAtStart = TaskAllocatorLiveBlocks();
    globalBlocksAtStart = GlobalLiveBlocks();
    shellObjectsAtStart = LiveShellObjects();
    menusAtStart = LiveMenuCount();
}

void ReleasedResourcesTest::TearDown() {
    // The counts have to match exactly: a test that releases more than it made, say 3 at the start
    // and 2 at the end, fails like one that leaks.
    EXPECT_EQ(TaskAllocatorLiveBlocks(), taskBlocksAtStart) << "item lists or shell strings leaked";
    EXPECT_EQ(GlobalLiveBlocks(), globalBlocksAtStart) << "item records leaked";
    EXPECT_EQ(LiveShellObjects(), shellObjectsAtStart) << "shell object references leaked";
    EXPECT_EQ(LiveMenuCount(), menusAtStart) << "pop-up menus leaked";
}

void PrepareTestEnvironment() {
    {
        const std::filesystem::path home = TestHomeDirectory();
        // The empty entry makes the home folder itself.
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
        // A platform already named in the environment is kept, so the tests can also run on a real
        // display.
        if (!getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // Names in the code-point order unless a test picks a collation: expected orders must not
    // depend on the locale of the machine that runs the tests.
    SetNameCollationLocale("C");
    // Texts in the program's English unless a test picks a language.
    setenv("LANGUAGE", "en", 1);
}

CaseFoldingFileSystem::CaseFoldingFileSystem(const std::string& path) {
    struct statfs system {};
    if (::statfs(path.c_str(), &system) != 0)
        ADD_FAILURE() << "no file system at " << path;
    // When statfs failed, the zeroed struct passes 0 here, the value the destructor uses to switch
    // folding off.
    SetCaseFoldingFileSystemType(static_cast<unsigned long>(system.f_type));
}

CaseFoldingFileSystem::~CaseFoldingFileSystem() {
    // This sets 0 and not the former value, so of two nested objects the inner one's end switches
    // folding off for the outer one too.
    SetCaseFoldingFileSystemType(0);
}

namespace {

// Runs a command of fixed words (our own paths only), its output dropped; true on exit code 0.
bool RunQuietly(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace

VfatMount::VfatMount() {
    const std::string folder = MakeFixtureDirectory("vfat");
    image = folder + "/volume.img";
    mountPoint = folder + "/volume";
    std::filesystem::create_directory(mountPoint);
    // Each condition runs its command only if the earlier ones succeeded, so the first step that
    // fails sets the problem and `mounted` stays false.
    if (::geteuid() != 0) {
        problem = "mounting a vfat image needs root";
    } else if (!RunQuietly("command -v mkfs.vfat")) {
        problem = "mkfs.vfat (dosfstools) is not installed";
    } else if (!RunQuietly("truncate -s 8M '" + image + "'") ||
               !RunQuietly("mkfs.vfat '" + image + "'")) {
        problem = "mkfs.vfat could not make an image";
    } else if (!RunQuietly("mount -t vfat -o loop '" + image + "' '" + mountPoint + "'")) {
        problem = "the kernel here mounts no vfat image (no loop device or no vfat)";
    } else {
        mounted = true;
    }
}

VfatMount::~VfatMount() {
    // The volume has to be unmounted first: the mount point cannot be removed while it is in use.
    if (mounted && !RunQuietly("umount '" + mountPoint + "'"))
        ADD_FAILURE() << "could not unmount " << mountPoint;
    std::error_code ignored;
    std::filesystem::remove(image, ignored);
    std::filesystem::remove(mountPoint, ignored);
}
