// The trash: items from the home trash and the drives' trash folders, under their original
// names, with "trash:///" parsing names and no file-system path.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "platform/shellapi/namespace/ItemIdFormat.h"
#include "platform/shellapi/trash/Trash.h"
#include "platform/shellapi/trash/TrashWriter.h"
#include "tests/shellapi/NamespaceFixture.h"

namespace {

// Lays out trash folders on disk by hand and checks what the shell namespace makes of them. SetUp
// redirects XDG_DATA_HOME, so the home trash is dataHome + "/Trash"; volumes are added by creating
// a folder and naming it in the mount info. Trash() places the items, TrashFolder() binds to the
// namespace folder, and the tests enumerate it, turn items into parsing names and parse those
// back. Size and time are read through SHGetDataFromIDListW, and the last test calls the info text
// parser directly.
class TrashTest : public NamespaceTest {
protected:
    void SetUp() override {
        NamespaceTest::SetUp();
        dataHome = Fixture("data");
        SetEnvironment("XDG_DATA_HOME", dataHome);
    }
    // Creates the item in files/ and the matching .trashinfo in info/, since an item is listed
    // only when both exist. encodedPath is written unchanged: callers escape it themselves, and
    // give it relative to the volume for a volume's trash.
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
    // Set in SetUp; the tests append "/Trash" to it to reach the home trash.
    std::string dataHome;
};

// Goes through the desktop as a caller of the shell would: parse the name, then bind the resulting
// list. On a failed parse it records the failure and returns null, which the tests catch with
// ASSERT_TRUE.
Folder TrashFolder() {
    Folder desktop = DesktopFolder();
    IdList trash = Parse(u"trash:///");
    EXPECT_TRUE(trash);
    return trash ? Bind(desktop.get(), trash.get()) : nullptr;
}

TEST_F(TrashTest, ListsItemsUnderTheirOriginalNames) {
    const std::string home = dataHome + "/Trash";
    // Two items with one original name but different names in files/; both must be listed.
    Trash(home, "report.txt", "/home/u/Documents/report.txt");
    Trash(home, "report.txt.2", "/home/u/Old/report.txt");
    // Decodes to an accented e, a space, a newline and the byte 0xFF, which is not valid UTF-8.
    Trash(home, "weird", "/home/u/caf%C3%A9%20menu%0A%FF.txt");
    Trash(home, "dir", "/home/u/Projects/", true);
    Trash(home, "dotfile", "/home/u/.profile");
    // The trailing "~" makes this item hidden although its name has no leading dot.
    Trash(home, "backup", "/home/u/notes.txt~");
    // An info file whose item is gone from files/ is not listed.
    WriteFixtureFile(home + "/info/orphan.trashinfo", "[Trash Info]\nPath=/x/orphan\n");
    WriteFixtureFile(home + "/files/no-info-file"); // listed only through info files

    // A drive with both kinds of per-volume trash.
    const std::string volume = TestHomeDirectory() + "/mounts/trashvolume";
    MakeFixtureFolder(volume);
    SetMountInfo("50 22 8:65 / " + volume + " rw - ext4 /dev/sde1 rw\n");
    const std::string uid = std::to_string(::getuid());
    Trash(volume + "/.Trash-" + uid, "photo.png", "photo.png"); // relative to the volume
    // The shared .Trash is made sticky with chmod, which ignores the umask, before the user's own
    // folder is placed inside it.
    MakeFixtureFolder(volume + "/.Trash");
    ::chmod((volume + "/.Trash").c_str(), 01777);
    Trash(volume + "/.Trash/" + uid, "song.ogg", "Music/song.ogg");

    Folder trash = TrashFolder();
    ASSERT_TRUE(trash);
    EXPECT_TRUE(Enumerate(trash.get(), SHCONTF_FOLDERS).empty()); // trashed folders do not open
    std::vector<std::u16string> names = Names(Enumerate(trash.get(), SHCONTF_NONFOLDERS));
    // Puts the items of several trash folders into one fixed order for the comparison; .profile
    // and notes.txt~ are absent because hidden items were not asked for.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Projects", Wide("caf\xc3\xa9 menu\n\xff.txt"),
                                                  u"photo.png", u"report.txt", u"report.txt",
                                                  u"song.ogg"}));
    const std::vector<EnumeratedItem> all =
        Enumerate(trash.get(), SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN);
    // Six items from the home trash, including the two hidden ones, and two from the volume.
    ASSERT_EQ(all.size(), 8u);

    Folder desktop = DesktopFolder();
    std::set<std::u16string> parsingNames;
    for (const EnumeratedItem& item : all) {
        SCOPED_TRACE(Bytes(item.name));
        ItemRecord record;
        ASSERT_TRUE(ReadItemRecord(&item.list->mkid, &record));
        const std::u16string parsing = NameOf(trash.get(), item.list.get(), SHGDN_FORPARSING);
        // A URI: "trash:///" and nothing that would need escaping.
        EXPECT_EQ(parsing.rfind(u"trash:///", 0), 0u);
        // "%" is allowed only as the start of an escape and ":" for the scheme. A raw space,
        // newline or non-ASCII character would fail here.
        EXPECT_EQ(parsing.find_first_not_of(u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                            u"0123456789-._~/%:"),
                  std::u16string::npos);
        // insert reports false in second for a repeated name, so two items sharing a parsing name
        // fail even when their original names are equal, as with report.txt.
        EXPECT_TRUE(parsingNames.insert(parsing).second) << "parsing names are unique";
        // The in-folder name parses back to the same item in the trash folder.
        IdList again = ParseIn(
            trash.get(), NameOf(trash.get(), item.list.get(), SHGDN_FORPARSING | SHGDN_INFOLDER));
        ASSERT_TRUE(again);
        EXPECT_EQ(Compare(trash.get(), again.get(), item.list.get()), 0);
        const SFGAOF attributes = AttributesOf(trash.get(), item.list.get(),
                                               SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_GHOSTED);
        // Hidden by the original name, as in its folder.
        const bool hidden = item.name == u".profile" || item.name == u"notes.txt~";
        // The mask also asks for SFGAO_FILESYSTEM and SFGAO_FOLDER, so exact equality shows that
        // neither is set, even for the trashed folder Projects.
        EXPECT_EQ(attributes, hidden ? SFGAO_GHOSTED : 0u);
        // No path: the absolute list is the trash's and the item's.
        IdList absolute = Parse(parsing);
        ASSERT_TRUE(absolute);
        EXPECT_EQ(CountRecords(absolute.get()), 2);
        // A leftover value here would show that the failing call did not clear its output.
        std::u16string path = u"stale";
        EXPECT_FALSE(SHGetPathFromIDListW(absolute.get(), &path));
        EXPECT_EQ(path, u"");
        EXPECT_EQ(NameOf(desktop.get(), absolute.get(), SHGDN_NORMAL), item.name);
        // Starts as success, so a failure code must have been written by Bind.
        HRESULT result = S_OK;
        EXPECT_FALSE(Bind(trash.get(), item.list.get(), &result));
        EXPECT_TRUE(FAILED(result));
    }
    // Trashed folders sort first, like folders elsewhere.
    const auto projects = std::find_if(all.begin(), all.end(), [](const EnumeratedItem& item) {
        return item.name == u"Projects";
    });
    ASSERT_NE(projects, all.end());
    for (const EnumeratedItem& item : all) {
        // Tells items apart by address, because equal names occur in the list; comparing Projects
        // with itself would not give a negative result.
        if (&item != &*projects) {
            EXPECT_LT(Compare(trash.get(), projects->list.get(), item.list.get()), 0);
        }
    }
}

TEST_F(TrashTest, AnEmptyOrMissingTrashListsNothing) {
    Folder trash = TrashFolder();
    ASSERT_TRUE(trash);
    // Preset to a failure to prove that enumerating a trash with no items sets S_OK instead of
    // reporting an error.
    HRESULT result = E_FAIL;
    EXPECT_TRUE(Enumerate(trash.get(), allItems | SHCONTF_INCLUDEHIDDEN, &result).empty());
    EXPECT_EQ(result, S_OK);
    EXPECT_FALSE(TrashHasItems());
    // TrashHasItems was already called once, so its next answer must come from the disk again and
    // not from a remembered result.
    Trash(dataHome + "/Trash", "a", "/a");
    EXPECT_TRUE(TrashHasItems());
}

TEST_F(TrashTest, ParsingNamesTellTrashFoldersApartAndEscapeNames) {
    const std::string uid = std::to_string(::getuid());
    // The space in the volume's name has to pass through two escapings: "\040" in the mount info
    // and "%20" in the parsing name.
    const std::string volume = TestHomeDirectory() + "/mounts/second volume";
    MakeFixtureFolder(volume);
    // The doubled backslash puts the literal characters \040 into the text, the octal form in
    // which mount info writes a space.
    SetMountInfo("50 22 8:65 / " + std::string(TestHomeDirectory()) +
                 "/mounts/second\\040volume rw - ext4 /dev/sde1 rw\n");
    Trash(dataHome + "/Trash", "report.txt", "/home/u/report.txt");
    Trash(dataHome + "/Trash", "caf\xc3\xa9 100%", "/home/u/caf%C3%A9%20100%25");
    // Same name in files/ as the item in the home trash, so only the folder part of the parsing
    // name can tell them apart.
    Trash(volume + "/.Trash-" + uid, "report.txt", "report.txt");

    const struct {
        std::u16string parsing;
        const char* original;
    } cases[] = {
        {u"trash:///report.txt", "report.txt"},
        {u"trash:///caf%C3%A9%20100%25", "caf\xc3\xa9 100%"},
        {u"trash://" + Wide(EncodeTrashInfoPath(volume)) + u"/.Trash-" + Wide(uid) +
             u"/files/report.txt",
         "report.txt"},
    };
    Folder trash = TrashFolder();
    ASSERT_TRUE(trash);
    const std::vector<EnumeratedItem> items = Enumerate(trash.get(), SHCONTF_NONFOLDERS);
    // With three items and each of the three expected names found below, nothing else can be
    // listed.
    ASSERT_EQ(items.size(), 3u);
    std::set<std::u16string> listed;
    for (const EnumeratedItem& item : items)
        listed.insert(NameOf(trash.get(), item.list.get(), SHGDN_FORPARSING));
    for (const auto& expected : cases) {
        SCOPED_TRACE(Bytes(expected.parsing));
        EXPECT_EQ(listed.count(expected.parsing), 1u);
        IdList parsed = Parse(expected.parsing);
        ASSERT_TRUE(parsed);
        Folder desktop = DesktopFolder();
        // The round trip must give exactly the same text: parsing may not turn the long form into
        // the short one, or change the escapes.
        EXPECT_EQ(NameOf(desktop.get(), parsed.get(), SHGDN_FORPARSING), expected.parsing);
        EXPECT_EQ(Bytes(NameOf(desktop.get(), parsed.get(), SHGDN_NORMAL)), expected.original);
    }
    // Names that lead out of the trash folders name nothing.
    for (const char16_t* wrong :
         {u"trash:///etc/passwd", u"trash:///tmp/files/x", u"trash:///..", u"trash:///missing"}) {
        SCOPED_TRACE(Bytes(wrong));
        HRESULT result = S_OK;
        EXPECT_FALSE(Parse(wrong, &result));
        EXPECT_TRUE(FAILED(result));
    }
}

TEST_F(TrashTest, TrashedItemsReportTheSizeAndTimeOfTheTrashedFile) {
    const std::string home = dataHome + "/Trash";
    Trash(home, "notes.txt", "/home/u/notes.txt");
    // Replaces the 7 bytes written by Trash() with 5000. This has to come before the time is set,
    // since writing a file updates its modification time.
    WriteFixtureFile(home + "/files/notes.txt", std::string(5000, 'x'));
    // The first entry is the access time, the second the modification time, both in seconds since
    // 1970.
    const struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (home + "/files/notes.txt").c_str(), times, 0), 0);
    Folder trash = TrashFolder();
    ASSERT_TRUE(trash);
    const std::vector<EnumeratedItem> items = Enumerate(trash.get(), SHCONTF_NONFOLDERS);
    ASSERT_EQ(items.size(), 1u);
    WIN32_FIND_DATAW data{};
    ASSERT_EQ(SHGetDataFromIDListW(trash.get(), items[0].list.get(), SHGDFIL_FINDDATA, &data,
                                   sizeof data),
              S_OK);
    EXPECT_EQ(data.nFileSizeLow, 5000u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    // A FILETIME holds one 64-bit count in two 32-bit halves. Widening the high half before the
    // shift keeps its bits.
    const std::int64_t ticks =
        (static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
        data.ftLastWriteTime.dwLowDateTime;
    // FILETIME counts 100-nanosecond steps from 1601. 11644473600 seconds lie between 1601 and
    // 1970, and each second has 10000000 steps, so the expected count is 13344473600 times
    // 10000000.
    EXPECT_EQ(ticks, (1700000000LL + 11644473600LL) * 10000000LL);
    EXPECT_EQ(std::u16string(data.cFileName), u"notes.txt");
}

// Info files that no trash writes: an item named "." by its info file's name is no item, and a
// NUL in the original path leaves the item its name in files/. Every item listed reads back.
TEST_F(TrashTest, HostileInfoFilesListAsTheirFileNames) {
    const std::string home = dataHome + "/Trash";
    Trash(home, "cut", "/home/u/before%00after");
    // Removing ".trashinfo" leaves ".", and files/. resolves to the files folder that the line
    // above has made, so finding something at that path does not make it an item.
    WriteFixtureFile(home + "/info/..trashinfo", "[Trash Info]\nPath=/etc\n");
    Folder trash = TrashFolder();
    ASSERT_TRUE(trash);
    const std::vector<EnumeratedItem> all =
        Enumerate(trash.get(), allItems | SHCONTF_INCLUDEHIDDEN);
    // The comparison covers the whole list: "cut" appears under its name in files/, not as
    // "before" or "beforeafter".
    EXPECT_EQ(Names(all), std::vector<std::u16string>{u"cut"});
    for (const EnumeratedItem& item : all) {
        ItemRecord record;
        EXPECT_TRUE(ReadItemRecord(&item.list->mkid, &record));
    }
}

// The result is the last component of Path with its escapes decoded, and an empty string when
// there is no usable name.
TEST(TrashInfo, OriginalNamesFromTheInfoText) {
    EXPECT_EQ(OriginalNameFromTrashInfo("[Trash Info]\nPath=/a/b%20c.txt\n"), "b c.txt");
    // Both line endings are accepted, and the carriage return does not become part of the name. A
    // relative path works like an absolute one.
    EXPECT_EQ(OriginalNameFromTrashInfo("[Trash Info]\r\nPath=rel/x\r\n"), "x");
    // A Path counts only under the [Trash Info] header.
    EXPECT_EQ(OriginalNameFromTrashInfo("[Other]\nPath=/a/b\n"), "");
    EXPECT_EQ(OriginalNameFromTrashInfo("[Trash Info]\nDeletionDate=x\n"), "");
    // "%2" lacks its second digit, so it stays as written.
    EXPECT_EQ(OriginalNameFromTrashInfo("[Trash Info]\nPath=/a/%2\n"), "%2");
    // The whole name is given up, not shortened to "b", when an escape decodes to NUL.
    EXPECT_EQ(OriginalNameFromTrashInfo("[Trash Info]\nPath=/a/b%00c\n"), "");
}

} // namespace
