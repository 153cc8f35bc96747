// Moving items into the freedesktop trash: the home trash, the per-volume trash folders of the
// fixture's own volumes, free names on a clash, and nothing lost where no trash can be used.
// Where trash-cli is installed, its trash-list must read back what was written.
#include <dirent.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>

#include "platform/shellapi/trash/Trash.h"
#include "platform/shellapi/trash/TrashWriter.h"
#include "tests/shellapi/ContextMenuFixture.h"

namespace {

struct InfoFile {
    std::string path;         // the decoded Path
    std::string deletionDate; // as written
};

class TrashWriterTest : public ContextMenuTest {
protected:
    std::string HomeTrash() const { return dataHome + "/Trash"; }

    // The names in a folder, sorted.
    static std::vector<std::string> Entries(const std::string& folder) {
        std::vector<std::string> names;
        if (DIR* stream = ::opendir(folder.c_str())) {
            while (const dirent* entry = ::readdir(stream)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..")
                    names.push_back(name);
            }
            ::closedir(stream);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static InfoFile Info(const std::string& trash, const std::string& name) {
        const std::string text = FileBytes(trash + "/info/" + name + ".trashinfo");
        const TrashInfo parsed = ParseTrashInfo(text);
        EXPECT_EQ(text.rfind("[Trash Info]\nPath=", 0), 0u) << text;
        return {parsed.originalPath, parsed.deletionDate};
    }
    std::string Volume(const std::string& name) {
        const std::string top = home + "/mounts/" + name;
        MakeFixtureFolder(top);
        mounts += "60 22 8:" + std::to_string(70 + mountCount++) + " / " + top +
                  " rw - ext4 /dev/sdf1 rw\n";
        SetMountInfo(mounts);
        return top;
    }
    static mode_t ModeOf(const std::string& path) {
        struct stat status {};
        ::lstat(path.c_str(), &status);
        return status.st_mode;
    }

    std::string mounts;
    int mountCount = 0;
    const std::string uid = std::to_string(::getuid());
};

const std::regex localDate(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)");

TEST_F(TrashWriterTest, ItemsOnTheHomeVolumeGoToTheHomeTrashUnderTheirNames) {
    const std::string longName = std::string(250, 'L') + "\xc3\xa9.txt";
    const std::vector<std::string> names = {"report.txt", "caf\xc3\xa9 100% ;#?.txt",
                                            "\xff\xfe raw", "new\nline", longName.substr(0, 255)};
    for (const std::string& name : names)
        WriteFixtureFile(desktop + "/" + name, "content of " + name);
    MakeFixtureFolder(desktop + "/Projects/inner");
    WriteFixtureFile(desktop + "/Projects/inner/deep.txt", "deep");
    WriteFixtureFile(desktop + "/target.txt", "target");
    ASSERT_EQ(::symlink("target.txt", (desktop + "/link").c_str()), 0);

    std::vector<std::string> trashed = names;
    trashed.push_back("Projects");
    trashed.push_back("link");
    for (const std::string& name : trashed) {
        SCOPED_TRACE(name);
        EXPECT_EQ(MoveToTrash(desktop + "/" + name), S_OK);
        EXPECT_FALSE(Exists(desktop + "/" + name));
    }
    EXPECT_TRUE(Exists(desktop + "/target.txt")) << "a link goes, not what it names";
    EXPECT_EQ(ModeOf(HomeTrash()) & 0777, 0700u);

    // Each item under a name whose info file fits, with its absolute path and the local time.
    std::set<std::string> originals;
    for (const std::string& file : Entries(HomeTrash() + "/files")) {
        SCOPED_TRACE(file);
        EXPECT_LE(file.size() + 10, 255u);
        const InfoFile info = Info(HomeTrash(), file);
        EXPECT_TRUE(std::regex_match(info.deletionDate, localDate)) << info.deletionDate;
        originals.insert(info.path);
    }
    std::set<std::string> expected;
    for (const std::string& name : trashed)
        expected.insert(desktop + "/" + name);
    EXPECT_EQ(originals, expected);
    EXPECT_EQ(FileBytes(HomeTrash() + "/files/Projects/inner/deep.txt"), "deep");
    EXPECT_TRUE(S_ISLNK(ModeOf(HomeTrash() + "/files/link")));
    // The Path values are escaped: no raw space, newline or byte outside ASCII.
    const std::string raw = FileBytes(HomeTrash() + "/info/caf\xc3\xa9 100% ;#?.txt.trashinfo");
    EXPECT_NE(
        raw.find("Path=" + EncodeTrashInfoPath(desktop) + "/caf%C3%A9%20100%25%20%3B%23%3F.txt\n"),
        std::string::npos)
        << raw;

    // Our own Trash folder reads them back under their original names.
    std::set<std::u16string> listed;
    for (const TrashedItem& item : ListTrashedItems())
        listed.insert(Wide(item.originalName));
    std::set<std::u16string> wanted;
    for (const std::string& name : trashed)
        wanted.insert(Wide(name));
    EXPECT_EQ(listed, wanted);
}

TEST_F(TrashWriterTest, AClashTakesTheNextFreeName) {
    for (const char* folder : {"/a", "/b", "/c"})
        WriteFixtureFile(desktop + folder + "/report.txt", folder);
    // A file without its info file holds a name as well.
    WriteFixtureFile(HomeTrash() + "/files/report.txt.3", "orphan");
    for (const char* folder : {"/a", "/b", "/c"})
        ASSERT_EQ(MoveToTrash(desktop + folder + "/report.txt"), S_OK) << folder;
    EXPECT_EQ(
        Entries(HomeTrash() + "/files"),
        (std::vector<std::string>{"report.txt", "report.txt.2", "report.txt.3", "report.txt.4"}));
    EXPECT_EQ(Entries(HomeTrash() + "/info"),
              (std::vector<std::string>{"report.txt.2.trashinfo", "report.txt.4.trashinfo",
                                        "report.txt.trashinfo"}));
    EXPECT_EQ(Info(HomeTrash(), "report.txt.4").path, desktop + "/c/report.txt");
    EXPECT_EQ(FileBytes(HomeTrash() + "/files/report.txt.4"), "/c");
    EXPECT_EQ(FileBytes(HomeTrash() + "/files/report.txt.3"), "orphan");
}

// Bytes that belong to no UTF-8 sequence are cut where they stand: a long name of them still
// gets a name in the trash, and a clash the next number.
TEST_F(TrashWriterTest, LongNamesOfStrayBytesAreCutAndNumberedLikeOthers) {
    for (const size_t length : {246u, 250u, 255u}) {
        const std::string name(length, '\x80');
        const std::string folder = desktop + "/stray-" + std::to_string(length);
        for (const char* copy : {"/a/", "/b/"})
            WriteFixtureFile(folder + copy + name, copy);
        for (const char* copy : {"/a/", "/b/"})
            ASSERT_EQ(MoveToTrash(folder + copy + name), S_OK) << length << copy;
        const std::string kept(245, '\x80');
        const std::string numbered = std::string(243, '\x80') + ".2";
        EXPECT_EQ(FileBytes(HomeTrash() + "/files/" + kept), "/a/") << length;
        EXPECT_EQ(FileBytes(HomeTrash() + "/files/" + numbered), "/b/") << length;
        EXPECT_EQ(Info(HomeTrash(), numbered).path, folder + "/b/" + name) << length;
        for (const std::string& trashed : {kept, numbered}) {
            ::unlink((HomeTrash() + "/files/" + trashed).c_str());
            ::unlink((HomeTrash() + "/info/" + trashed + ".trashinfo").c_str());
        }
    }
    // A character that the cut would split goes whole.
    std::string accented = "a";
    for (int i = 0; i < 127; ++i)
        accented += "\xc3\xa9";
    WriteFixtureFile(desktop + "/" + accented, "x");
    ASSERT_EQ(MoveToTrash(desktop + "/" + accented), S_OK);
    EXPECT_EQ(Entries(HomeTrash() + "/files"), (std::vector<std::string>{accented.substr(0, 245)}));
}

TEST_F(TrashWriterTest, OtherVolumesUseTheirOwnTrashWithRelativePaths) {
    const struct {
        const char* name;
        // What the volume's .Trash is: none, a sticky folder, a folder without the sticky bit,
        // a link to a sticky folder.
        enum { none, sticky, plain, link } shared;
        const char* used; // the trash folder, relative to the volume
    } cases[] = {
        {"bare", decltype(cases[0].shared)::none, ".Trash-"},
        {"shared", decltype(cases[0].shared)::sticky, ".Trash/"},
        {"notsticky", decltype(cases[0].shared)::plain, ".Trash-"},
        {"linked", decltype(cases[0].shared)::link, ".Trash-"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string top = Volume(test.name);
        if (test.shared == decltype(test.shared)::sticky ||
            test.shared == decltype(test.shared)::plain) {
            MakeFixtureFolder(top + "/.Trash");
            ::chmod((top + "/.Trash").c_str(),
                    test.shared == decltype(test.shared)::sticky ? 01777 : 0777);
        } else if (test.shared == decltype(test.shared)::link) {
            const std::string elsewhere = Fixture("sticky");
            ::chmod(elsewhere.c_str(), 01777);
            ASSERT_EQ(::symlink(elsewhere.c_str(), (top + "/.Trash").c_str()), 0);
        }
        WriteFixtureFile(top + "/sub dir/photo.png", "png");
        ASSERT_EQ(MoveToTrash(top + "/sub dir/photo.png"), S_OK);
        EXPECT_FALSE(Exists(top + "/sub dir/photo.png"));
        const std::string trash = top + "/" + test.used + uid;
        EXPECT_EQ(FileBytes(trash + "/files/photo.png"), "png");
        EXPECT_EQ(Info(trash, "photo.png").path, "sub dir/photo.png");
        EXPECT_TRUE(FileBytes(trash + "/info/photo.png.trashinfo").find("Path=sub%20dir/") !=
                    std::string::npos);
        EXPECT_EQ(ModeOf(trash) & 0777, 0700u);
        EXPECT_FALSE(Exists(HomeTrash() + "/files/photo.png"));
        EXPECT_EQ(OriginalPathOf(trash, "photo.png"), top + "/sub dir/photo.png");
    }
}

// Between the listing and the command the name may come to stand for another file, or its folder
// for another folder: the trash takes only the item the row showed, and else touches nothing.
TEST_F(TrashWriterTest, OnlyTheItemTheRowShowedGoesToTheTrash) {
    const std::string parent = desktop + "/work";
    const auto trashRow = [&](const std::string& name, bool parsed) {
        Folder folder = BindPath(parent);
        EXPECT_TRUE(folder);
        IdList item =
            parsed ? ParseIn(folder.get(), Wide(name)) : ChildNamed(folder.get(), Wide(name));
        EXPECT_TRUE(item);
        ContextMenu menu = MenuOf(folder.get(), {item.get()});
        EXPECT_TRUE(menu);
        struct Row {
            Folder folder;
            IdList item;
            ContextMenu menu;
        };
        return Row{std::move(folder), std::move(item), std::move(menu)};
    };
    const auto expectTrashUntouched = [&] {
        EXPECT_EQ(Entries(HomeTrash() + "/files"), std::vector<std::string>{});
        EXPECT_EQ(Entries(HomeTrash() + "/info"), std::vector<std::string>{});
    };
    MakeFixtureFolder(HomeTrash() + "/files");
    MakeFixtureFolder(HomeTrash() + "/info");

    // Renamed away, and a newcomer took its name.
    WriteFixtureFile(parent + "/report.txt", "seen");
    auto row = trashRow("report.txt", false);
    ASSERT_EQ(::rename((parent + "/report.txt").c_str(), (parent + "/kept.txt").c_str()), 0);
    WriteFixtureFile(parent + "/report.txt", "newcomer");
    EXPECT_EQ(Run(row.menu.get(), u"Move to Trash"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FileBytes(parent + "/report.txt"), "newcomer");
    EXPECT_EQ(FileBytes(parent + "/kept.txt"), "seen");
    expectTrashUntouched();

    // The folder swapped for another holding the same name.
    WriteFixtureFile(parent + "/photo.png", "seen");
    row = trashRow("photo.png", false);
    ASSERT_EQ(::rename(parent.c_str(), (desktop + "/old work").c_str()), 0);
    WriteFixtureFile(parent + "/photo.png", "other folder");
    EXPECT_EQ(Run(row.menu.get(), u"Move to Trash"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FileBytes(parent + "/photo.png"), "other folder");
    EXPECT_EQ(FileBytes(desktop + "/old work/photo.png"), "seen");
    expectTrashUntouched();

    // A name that was not listed keeps at least its kind: a file that became a folder stays.
    WriteFixtureFile(parent + "/notes", "file");
    row = trashRow("notes", true);
    ASSERT_EQ(::unlink((parent + "/notes").c_str()), 0);
    MakeFixtureFolder(parent + "/notes");
    EXPECT_EQ(Run(row.menu.get(), u"Move to Trash"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(std::filesystem::is_directory(parent + "/notes"));
    expectTrashUntouched();

    // The item the row showed goes.
    WriteFixtureFile(parent + "/letter.txt", "seen");
    row = trashRow("letter.txt", false);
    EXPECT_EQ(Run(row.menu.get(), u"Move to Trash"), S_OK);
    EXPECT_EQ(FileBytes(HomeTrash() + "/files/letter.txt"), "seen");
}

TEST_F(TrashWriterTest, NothingIsMovedOrLostWhereNoTrashCanBeUsed) {
    const std::string fileTrash = Volume("filetrash");
    WriteFixtureFile(fileTrash + "/.Trash-" + uid, "not a folder");
    const std::string linkTrash = Volume("linktrash");
    const std::string elsewhere = Fixture("elsewhere");
    ASSERT_EQ(::symlink(elsewhere.c_str(), (linkTrash + "/.Trash-" + uid).c_str()), 0);
    WriteFixtureFile(HomeTrash() + "/files/inside.txt", "in the trash");
    WriteFixtureFile(HomeTrash() + "/info/inside.txt.trashinfo", "[Trash Info]\nPath=/x\n");

    const struct {
        const char* what;
        std::string path;
        bool exists;
    } cases[] = {
        {"a volume whose trash is a file", fileTrash + "/keep.txt", true},
        {"a volume whose trash is a link", linkTrash + "/keep.txt", true},
        {"an item in the trash itself", HomeTrash() + "/files/inside.txt", true},
        {"the folder holding the trash", dataHome, true},
        {"a missing item", desktop + "/missing.txt", false},
        {"the root", "/", true},
        {"a relative path", "keep.txt", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        if (test.exists && test.path.find("keep.txt") != std::string::npos)
            WriteFixtureFile(test.path, "keep me");
        EXPECT_TRUE(FAILED(MoveToTrash(test.path)));
        EXPECT_EQ(Exists(test.path), test.exists);
        if (test.path.find("keep.txt") != std::string::npos && test.exists) {
            EXPECT_EQ(FileBytes(test.path), "keep me");
        }
    }
    EXPECT_TRUE(Entries(elsewhere).empty()) << "nothing went through the link";
    EXPECT_EQ(FileBytes(fileTrash + "/.Trash-" + uid), "not a folder");
    EXPECT_EQ(Entries(HomeTrash() + "/info"), std::vector<std::string>{"inside.txt.trashinfo"});

    // With the home trash on a volume of its own, items of the root volume have no trash (the
    // Trash folder never reads the root's own).
    const std::string homeVolume = Volume("homevolume");
    SetEnvironment("XDG_DATA_HOME", homeVolume + "/share");
    const std::string onRoot = Fixture("on-root") + "/file.txt";
    WriteFixtureFile(onRoot, "root");
    EXPECT_TRUE(FAILED(MoveToTrash(onRoot)));
    EXPECT_EQ(FileBytes(onRoot), "root");
    EXPECT_FALSE(Exists("/.Trash-" + uid + "/info/file.txt.trashinfo"));

    // A home trash that is a file: the item stays.
    SetEnvironment("XDG_DATA_HOME", Fixture("data"));
    WriteFixtureFile(std::string(std::getenv("XDG_DATA_HOME")) + "/Trash", "a file");
    WriteFixtureFile(desktop + "/stays.txt", "stays");
    EXPECT_TRUE(FAILED(MoveToTrash(desktop + "/stays.txt")));
    EXPECT_EQ(FileBytes(desktop + "/stays.txt"), "stays");
}

TEST_F(TrashWriterTest, AMissingDataFolderIsMadeInTheHomeNotInTheCurrentDirectory) {
    const std::string freshHome = Fixture("fresh-home");
    SetEnvironment("HOME", freshHome);
    SetEnvironment("XDG_DATA_HOME", "relative/share"); // not absolute: ignored
    WriteFixtureFile(freshHome + "/file.txt", "x");
    const std::string workingFolder = Fixture("cwd");
    char saved[4096];
    ASSERT_TRUE(::getcwd(saved, sizeof saved));
    ASSERT_EQ(::chdir(workingFolder.c_str()), 0);
    const HRESULT result = MoveToTrash(freshHome + "/file.txt");
    ASSERT_EQ(::chdir(saved), 0);
    EXPECT_EQ(result, S_OK);
    EXPECT_TRUE(Exists(freshHome + "/.local/share/Trash/files/file.txt"));
    EXPECT_TRUE(Entries(workingFolder).empty());
}

// The paths that trash-list (run by `command`) lists below the test's home; false when the
// command failed.
bool TrashListPaths(const std::string& command, const std::string& home,
                    std::set<std::string>* listed) {
    FILE* output = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!output)
        return false;
    char line[8192];
    // "date time path" for each item of every trash it knows.
    while (std::fgets(line, sizeof line, output)) {
        std::string text = line;
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        const size_t path = text.find(' ', text.find(' ') + 1);
        if (path != std::string::npos && text.compare(path + 1, home.size(), home) == 0)
            listed->insert(text.substr(path + 1));
    }
    return ::pclose(output) == 0;
}

TEST_F(TrashWriterTest, TheDesktopsToolsReadTheTrashBack) {
    if (::access("/usr/bin/trash-list", X_OK) != 0)
        GTEST_SKIP() << "trash-cli is not installed";
    const std::vector<std::string> names = {"report.txt", "caf\xc3\xa9 100% ;#?.txt",
                                            "two  spaces"};
    std::set<std::string> expected;
    for (const std::string& name : names) {
        WriteFixtureFile(desktop + "/" + name, "x");
        ASSERT_EQ(MoveToTrash(desktop + "/" + name), S_OK);
        expected.insert(desktop + "/" + name);
    }
    WriteFixtureFile(desktop + "/a/report.txt", "x");
    ASSERT_EQ(MoveToTrash(desktop + "/a/report.txt"), S_OK);
    expected.insert(desktop + "/a/report.txt");

    std::set<std::string> listed;
    ASSERT_TRUE(TrashListPaths("trash-list", home, &listed));
    EXPECT_EQ(listed, expected);

    // The volumes' trash folders, where a private mount namespace can make the fixture's
    // volumes real mount points for trash-list.
    const std::string bare = Volume("bare");
    const std::string shared = Volume("shared");
    MakeFixtureFolder(shared + "/.Trash");
    ::chmod((shared + "/.Trash").c_str(), 01777);
    for (const std::string& top : {bare, shared}) {
        WriteFixtureFile(top + "/photos/photo 1.png", "png");
        ASSERT_EQ(MoveToTrash(top + "/photos/photo 1.png"), S_OK);
        expected.insert(top + "/photos/photo 1.png");
    }
    if (std::system("unshare --mount --propagation private true 2>/dev/null") != 0)
        GTEST_SKIP() << "no private mount namespace for the volumes";
    listed.clear();
    ASSERT_TRUE(TrashListPaths("unshare --mount --propagation private sh -c 'mount --bind \"" +
                                   bare + "\" \"" + bare + "\" && mount --bind \"" + shared +
                                   "\" \"" + shared + "\" && trash-list'",
                               home, &listed));
    EXPECT_EQ(listed, expected);
}

} // namespace
