// The files the namespace reads for its own settings go through one reader that never blocks:
// a FIFO, a device, a socket or a huge file in their place is passed over, and every lookup that
// reads them still answers at once.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>

#include "platform/shellapi/filesystem/FileSystemAccess.h"
#include "platform/shellapi/filesystem/MountTable.h"
#include "platform/shellapi/filesystem/NamespaceTestHooks.h"
#include "platform/shellapi/filesystem/Shares.h"
#include "platform/shellapi/filesystem/UserDirectories.h"
#include "platform/shellapi/formats/FileNameGlobs.h"
#include "platform/shellapi/formats/SystemImageLists.h"
#include "platform/shellapi/trash/Trash.h"
#include "tests/shellapi/NamespaceFixture.h"

namespace {

class SettingsFilesTest : public NamespaceTest {
protected:
    // A FIFO where a settings file belongs (its folder made as needed).
    std::string Fifo(const std::string& path) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
        fifos.push_back(path);
        return path;
    }

    // Runs `lookup` on a thread of its own. Should it still wait after a few seconds, every FIFO
    // is opened for writing once, so that a blocked reader sees the end and the test goes on.
    void ExpectPrompt(const char* what, const std::function<void()>& lookup) {
        auto done = std::async(std::launch::async, lookup);
        if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
            done.get();
            return;
        }
        ADD_FAILURE() << what << " blocked on a FIFO";
        while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            for (const std::string& fifo : fifos) {
                const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0)
                    ::close(writer);
            }
        }
        done.get();
    }

    std::vector<std::string> fifos;
};

TEST_F(SettingsFilesTest, OnlyRegularFilesWithinTheLimitAreRead) {
    const std::string root = Fixture("reader");
    WriteFixtureFile(root + "/plain", "a=1\n");
    std::filesystem::create_symlink(root + "/plain", root + "/link");
    WriteFixtureFile(root + "/sixteen", std::string(16, 'x'));
    WriteFixtureFile(root + "/seventeen", std::string(17, 'x'));
    MakeFixtureFolder(root + "/folder");
    Fifo(root + "/fifo");
    std::filesystem::create_symlink(root + "/fifo", root + "/link-to-fifo");
    const std::string socketPath = root + "/socket";
    const int server = BindFixtureSocket(socketPath);
    ASSERT_GE(server, 0);
    const struct {
        std::string path;
        std::string bytes;
    } cases[] = {
        {root + "/plain", "a=1\n"},
        {root + "/link", "a=1\n"},
        {root + "/sixteen", std::string(16, 'x')},
        {root + "/seventeen", ""}, // over the limit: refused, not cut
        {root + "/folder", ""},
        {root + "/fifo", ""},
        {root + "/link-to-fifo", ""},
        {socketPath, ""},
        {"/dev/null", ""},
        {root + "/missing", ""},
    };
    for (const auto& one : cases) {
        ExpectPrompt(one.path.c_str(),
                     [&] { EXPECT_EQ(ReadSmallFile(one.path, 16), one.bytes) << one.path; });
    }
    ::close(server);
    // Files of /proc tell no size: they are read whole all the same.
    EXPECT_NE(ReadSmallFile("/proc/self/mountinfo").find(" / "), std::string::npos);
}

// Each settings file in turn is a FIFO: the lookups that read it answer without it.
TEST_F(SettingsFilesTest, AFifoInPlaceOfAnySettingsFileBlocksNothing) {
    const std::string home = Fixture("home");
    SetEnvironment("HOME", home);
    SetEnvironment("XDG_CONFIG_HOME", home + "/.config");
    SetEnvironment("XDG_DATA_HOME", home + "/.local/share");
    MakeFixtureFolder(home + "/Desktop");

    Fifo(home + "/.config/user-dirs.dirs");
    ExpectPrompt("the desktop directory",
                 [&] { EXPECT_EQ(DesktopDirectory(), home + "/Desktop"); });

    Fifo(home + "/.local/share/mime/globs2");
    Fifo(home + "/.local/share/mime/globs");
    ExpectPrompt("the MIME patterns", [] {
        std::string_view key;
        EXPECT_TRUE(FileNameGlobs::Instance().SuffixKey("photo.png", &key));
    });

    const std::string volume = home + "/media/stick";
    MakeFixtureFolder(volume);
    SetMountInfo("40 22 8:17 / " + volume + " rw - vfat /dev/sdb1 rw\n");
    const std::string disk = sourcesRoot + "/sys/devices/pci0000:00/ata1/block/sdb";
    Fifo(disk + "/removable");
    WriteFixtureFile(disk + "/sdb1/partition", "1\n");
    MakeFixtureFolder(sourcesRoot + "/sys/dev/block");
    std::filesystem::create_directory_symlink(disk + "/sdb1", sourcesRoot + "/sys/dev/block/8:17");
    ExpectPrompt("a drive's removable flag", [&] {
        const std::vector<Drive> drives = ListDrives();
        ASSERT_EQ(drives.size(), 2u);
        EXPECT_FALSE(drives[1].removable);
    });
    SetFstab({});
    Fifo(sourcesRoot + "/fstab-fifo");
    SetFstabSource(sourcesRoot + "/fstab-fifo");
    ExpectPrompt("the fstab", [] { EXPECT_EQ(ListDrives().size(), 2u); });
    SetMountTableSource(Fifo(sourcesRoot + "/mountinfo-fifo"));
    ExpectPrompt("the mount table", [] { EXPECT_EQ(ListDrives().size(), 1u); });

    MakeFixtureFolder(home + "/shared");
    Fifo(sourcesRoot + "/usershares/public");
    ExpectPrompt("the share definitions", [&] { EXPECT_FALSE(IsSharedFolder(home + "/shared")); });

    const std::string trash = home + "/.local/share/Trash";
    WriteFixtureFile(trash + "/files/old.txt");
    Fifo(trash + "/info/old.txt.trashinfo");
    ExpectPrompt("the trash", [] {
        const std::vector<TrashedItem> items = ListTrashedItems();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].originalName, "old.txt");
    });

    // A folder's ".hidden", itself or through a link: the folder lists and parses as if it had
    // none.
    for (const bool linked : {false, true}) {
        const std::string listing = home + (linked ? "/linked-list" : "/fifo-list");
        WriteFixtureFile(listing + "/shown.txt");
        if (linked)
            std::filesystem::create_symlink(Fifo(listing + "/list-fifo"), listing + "/.hidden");
        else
            Fifo(listing + "/.hidden");
        Folder folder = BindPath(listing);
        ASSERT_TRUE(folder);
        ExpectPrompt("a folder's hidden names", [&] {
            EXPECT_EQ(Names(Enumerate(folder.get(), allItems)),
                      (linked ? std::vector<std::u16string>{u"list-fifo", u"shown.txt"}
                              : std::vector<std::u16string>{u"shown.txt"}));
            IdList parsed = ParseIn(folder.get(), u"shown.txt");
            ASSERT_TRUE(parsed);
            EXPECT_EQ(AttributesOf(folder.get(), parsed.get(), SFGAO_GHOSTED), 0u);
        });
    }

    // Icon themes: Qt opens a theme's index and cache itself, so a search path where either is a
    // FIFO is left out, for the theme asked for and the themes it inherits.
    const std::string icons = home + "/icons-a";
    const std::string other = home + "/icons-b";
    const std::string third = home + "/icons-c";
    WriteFixtureFile(icons + "/Mine/index.theme", "[Icon Theme]\nInherits=Base, hicolor\n");
    Fifo(other + "/Base/index.theme");
    WriteFixtureFile(third + "/Mine/index.theme", "[Icon Theme]\n");
    Fifo(third + "/hicolor/icon-theme.cache");
    ExpectPrompt("the icon search paths", [&] {
        EXPECT_EQ(IconSearchPathsSafeToRead({icons, other, third, home + "/none"}, {"Mine"}),
                  (std::vector<std::string>{icons, home + "/none"}));
    });
}

} // namespace
