// The trash: items from the home trash and the drives' trash folders, under their original
// names, with "trash:///" parsing names and no file-system path.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/shellapi/ItemIdFormat.h"
#include "platform/shellapi/Trash.h"
#include "tests/shellapi/namespace/NamespaceFixture.h"

namespace {

// Builds trash folders on disk by hand and reads them back through the shell namespace. SetUp
// points XDG_DATA_HOME at a fixture folder, so the home trash under test is dataHome + "/Trash".
// The tests place files/ and info/ pairs with Trash(), bind the folder with TrashFolder(), then
// enumerate it and check names, attributes and parsing. The TrashInfo test at the end needs no
// fixture, because it passes info text straight to the parser.
class TrashTest : public NamespaceTest {
protected:
    void SetUp() override {
        NamespaceTest::SetUp();
        dataHome = Fixture("data");
        SetEnvironment("XDG_DATA_HOME", dataHome);
    }
    // Writes both halves of a trashed item: files/<fileName> and info/<fileName>.trashinfo.
    // encodedPath goes into the Path line as it is, so the caller does the percent-escaping.
    static void Trash(const std::string& trash, const std::string& fileName,
                      const std::string& encodedPath, bool folder = false) {
        if (folder)
            MakeFixtureFolder(trash + "/files/" + fileName);
        else
            WriteFixtureFile(trash + "/files/" + fileName, "content");
        WriteFixtureFile(trash + "/info/" + fileName + ".trashinfo",
                         "[Trash Info]\nPath=" + encodedPath +
                             "\nDeletionDate=2024-03-01T10:20:30\n");
    }
    std::string dataHome;
};

// Parses the trash's own name and binds to it from the desktop. A failed parse is recorded and
// gives null, so callers assert on the result before using it.
Folder TrashFolder() {
    Folder desktop = DesktopFolder();
    IdList trash = Parse(u"trash:///");
    EXPECT_TRUE(trash);
    return trash ? Bind(desktop.get(), trash.get()) : nullptr;
}

TEST_F(TrashTest, ListsItemsUnderTheirOriginalNames) {
    const std::string home = dataHome + "/Trash";
    // This item and the next differ in folder but share the last path component, so "report.txt"
    // is expected twice in the listing.
    Trash(home, "report.txt", "/home/u/Documents/report.txt");
    Trash(home, "report.txt.2", "/home/u/Old/report.txt");
    // The escapes decode to the two UTF-8 bytes of an accented e, a space, a newline and the lone
    // byte 0xFF, which is not valid UTF-8 and must still survive.
    Trash(home, "weird", "/home/u/caf%C3%A9%20menu%0A%FF.txt");
    // The trailing slash must not leave an empty name: the item is listed as "Projects".
    Trash(home, "dir", "/home/u/Projects/", true);
    Trash(home, "dotfile", "/home/u/.profile");
    // Has no counterpart in files/, so it adds nothing to the counts below.
    WriteFixtureFile(home + "/info/orphan.trashinfo", "[Trash Info]\nPath=/x/orphan\n");
    WriteFixtureFile(home + "/files/no-info-file"); // listed only through info files

    // A drive with both kinds of per-volume trash.
    const std::string volume = TestHomeDirectory() + "/mounts/trashvolume";
    MakeFixtureFolder(volume);
    SetMountInfo("50 22 8:65 / " + volume + " rw - ext4 /dev/sde1 rw\n");
    const std::string uid = std::to_string(::getuid());
    Trash(volume + "/.Trash-" + uid, "photo.png", "photo.png"); // relative to the volume
    // The shared folder gets the sticky bit as well as full access. chmod sets the mode exactly,
    // whatever the umask.
    MakeFixtureFolder(volume + "/.Trash");
    ::chmod((volume + "/.Trash").c_str(), 01777);
    Trash(volume + "/.Trash/" + uid, "song.ogg", "Music/song.ogg");

    Folder trash = TrashFolder();
    ASSERT_TRUE(trash);
    EXPECT_TRUE(Enumerate(trash.get(), SHCONTF_FOLDERS).empty()); // trashed folders do not open
    std::vector<std::u16string> names = Names(Enumerate(trash.get(), SHCONTF_NONFOLDERS));
    // Sorting makes the check independent of the order in which the trash folders are read.
    // Capitals sort before small letters, so "Projects" comes first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Projects", Wide("caf\xc3\xa9 menu\n\xff.txt"),
                                                  u"photo.png", u"report.txt", u"report.txt",
                                                  u"song.ogg"}));
    const std::vector<EnumeratedItem> all =
        Enumerate(trash.get(), SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN);
    // Five items from the home trash, now with the hidden .profile, and two from the volume.
    ASSERT_EQ(all.size(), 7u);

    Folder desktop = DesktopFolder();
    for (const EnumeratedItem& item : all) {
        SCOPED_TRACE(Bytes(item.name));
        ItemRecord record;
        ASSERT_TRUE(ReadItemRecord(&item.list->mkid, &record));
        const std::u16string parsing = NameOf(trash.get(), item.list.get(), SHGDN_FORPARSING);
        // The parsing name uses the name in files/, not the original one, which keeps the two
        // report.txt items apart: one ends in "report.txt", the other in "report.txt.2".
        EXPECT_EQ(parsing, u"trash:///" + Wide(std::string(record.trashFileName)));
        const SFGAOF attributes = AttributesOf(trash.get(), item.list.get(),
                                               SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_GHOSTED);
        EXPECT_EQ(attributes, item.name == u".profile" ? SFGAO_GHOSTED : 0u);
        // No path: the absolute list is the trash's and the item's.
        IdList absolute = Parse(parsing);
        ASSERT_TRUE(absolute);
        EXPECT_EQ(CountRecords(absolute.get()), 2);
        // Filled beforehand so that the check below proves the failing call clears the string.
        std::u16string path = u"stale";
        EXPECT_FALSE(SHGetPathFromIDListW(absolute.get(), &path));
        EXPECT_EQ(path, u"");
        EXPECT_EQ(NameOf(desktop.get(), absolute.get(), SHGDN_NORMAL), item.name);
        HRESULT result = S_OK;
        EXPECT_FALSE(Bind(trash.get(), item.list.get(), &result));
        EXPECT_TRUE(FAILED(result));
    }
    // Trashed folders sort first, like folders elsewhere.
    const auto projects = std::find_if(all.begin(), all.end(), [](const EnumeratedItem& item) {
        return item.name == u"Projects";
    });
    // Must stop the test here, since the loop dereferences the iterator.
    ASSERT_NE(projects, all.end());
    for (const EnumeratedItem& item : all) {
        // Compares addresses because names can repeat; only the Projects entry itself is skipped.
        if (&item != &*projects) {
            EXPECT_LT(Compare(trash.get(), projects->list.get(), item.list.get()), 0);
        }
    }
}

TEST_F(TrashTest, AnEmptyOrMissingTrashListsNothing) {
    Folder trash = TrashFolder();
    ASSERT_TRUE(trash);
    // Starts as a failure so that S_OK can only come from the call: a trash with nothing in it is
    // a success with no items.
    HRESULT result = E_FAIL;
    EXPECT_TRUE(Enumerate(trash.get(), allItems | SHCONTF_INCLUDEHIDDEN, &result).empty());
    EXPECT_EQ(result, S_OK);
    EXPECT_FALSE(TrashHasItems());
    Trash(dataHome + "/Trash", "a", "/a");
    EXPECT_TRUE(TrashHasItems());
}

// Info files that no trash writes: an item named "." by its info file's name is no item, and a
// NUL in the original path leaves the item its name in files/. Every item listed reads back.
TEST_F(TrashTest, HostileInfoFilesListAsTheirFileNames) {
    const std::string home = dataHome + "/Trash";
    Trash(home, "cut", "/home/u/before%00after");
    // Without its ".trashinfo" suffix this name is ".", and files/. exists as the folder itself,
    // so a mere existence check would list it.
    WriteFixtureFile(home + "/info/..trashinfo", "[Trash Info]\nPath=/etc\n");
    Folder trash = TrashFolder();
    ASSERT_TRUE(trash);
    const std::vector<EnumeratedItem> all = Enumerate(trash.get(), allItems | SHCONTF_INCLUDEHIDDEN);
    EXPECT_EQ(Names(all), std::vector<std::u16string>{u"cut"});
    for (const EnumeratedItem& item : all) {
        ItemRecord record;
        EXPECT_TRUE(ReadItemRecord(&item.list->mkid, &record));
    }
}

TEST(TrashInfo, OriginalNamesFromTheInfoText) {
    EXPECT_EQ(OriginalNameFromTrashInfo("[Trash Info]\nPath=/a/b%20c.txt\n"), "b c.txt");
    EXPECT_EQ(OriginalNameFromTrashInfo("[Trash Info]\r\nPath=rel/x\r\n"), "x");
    EXPECT_EQ(OriginalNameFromTrashInfo("[Other]\nPath=/a/b\n"), "");
    EXPECT_EQ(OriginalNameFromTrashInfo("[Trash Info]\nDeletionDate=x\n"), "");
    // An escape cut short is kept as literal text.
    EXPECT_EQ(OriginalNameFromTrashInfo("[Trash Info]\nPath=/a/%2\n"), "%2");
    // A decoded NUL gives an empty name, the same result as a missing Path.
    EXPECT_EQ(OriginalNameFromTrashInfo("[Trash Info]\nPath=/a/b%00c\n"), "");
}

} // namespace
