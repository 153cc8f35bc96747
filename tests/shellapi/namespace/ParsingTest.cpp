// Parsing names into lists and back: absolute paths, "~", the virtual folders' URIs, failures,
// names the kernel accepts but text handles badly, and paths near and past 4,096 bytes.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <set>

#include "platform/shellapi/namespace/ItemIdFormat.h"
#include "tests/shellapi/NamespaceFixture.h"

namespace {

// Turns names into item lists and lists back into names and paths, and checks that nothing is lost
// or let through on the way. Most tests first make real files under a fixture folder, then parse
// from the desktop or inside a bound folder, and look at the record count, the last record, the
// name and the path. Names are compared as bytes where they may not be valid UTF-8. One test goes
// the other way and builds lists by hand from records, to show which of them a folder refuses to
// bind.
class ParsingTest : public NamespaceTest {};

// Counts path components by counting each slash that is followed by something other than a slash.
// Doubled and trailing slashes add nothing: "/a//b/" gives 2 and "/" gives 0.
size_t SplitCount(const std::string& path) {
    size_t count = 0;
    for (size_t at = 0; at < path.size(); ++at)
        count += path[at] == '/' && at + 1 < path.size() && path[at + 1] != '/';
    return count;
}

// EXPECT_TRUE is used because the fatal ASSERT macros work only in functions that return void. If
// the read fails, the test is marked as failed but goes on with whatever the record then holds.
ItemRecord LastRecordOf(const ITEMIDLIST* list) {
    ItemRecord record;
    EXPECT_TRUE(ReadItemRecord(LastRecord(list), &record));
    return record;
}

TEST_F(ParsingTest, AbsolutePathsHomeAndUris) {
    const std::string root = Fixture("parse");
    WriteFixtureFile(root + "/dir/file.txt");
    Folder desktop = DesktopFolder();

    IdList file = ParsePath(root + "/dir/file.txt");
    ASSERT_TRUE(file);
    // computer, "/", then one record per component.
    EXPECT_EQ(CountRecords(file.get()), 2 + static_cast<int>(SplitCount(root)) + 2);
    EXPECT_FALSE(LastRecordOf(file.get()).IsFolder());
    // The doubled slash, the "." and the trailing slash must leave no record behind, so the
    // parsing name checked below comes back as plain root + "/dir".
    IdList folder = ParsePath(root + "//dir/./");
    ASSERT_TRUE(folder);
    EXPECT_TRUE(LastRecordOf(folder.get()).IsFolder());
    EXPECT_EQ(NameOf(desktop.get(), folder.get(), SHGDN_FORPARSING), Wide(root + "/dir"));

    IdList slash = Parse(u"/");
    ASSERT_TRUE(slash);
    EXPECT_EQ(CountRecords(slash.get()), 2);
    EXPECT_EQ(NameOf(desktop.get(), slash.get(), SHGDN_NORMAL), u"File System");
    std::u16string path;
    EXPECT_TRUE(SHGetPathFromIDListW(slash.get(), &path));
    EXPECT_EQ(path, u"/");
    IdList doubled = Parse(u"//");
    ASSERT_TRUE(doubled);
    EXPECT_EQ(Compare(desktop.get(), slash.get(), doubled.get()), 0);

    WriteFixtureFile(TestHomeDirectory() + "/docs/a.txt");
    IdList home = Parse(u"~");
    ASSERT_TRUE(home);
    // A name under "~" hangs from the home record itself and has no computer or drive record. That
    // is why the file below counts 3 records: home, "docs" and "a.txt".
    EXPECT_EQ(CountRecords(home.get()), 1);
    EXPECT_EQ(LastRecordOf(home.get()).kind, ItemKind::Home);
    IdList homeFile = Parse(u"~/docs/a.txt");
    ASSERT_TRUE(homeFile);
    EXPECT_EQ(CountRecords(homeFile.get()), 3);
    EXPECT_TRUE(SHGetPathFromIDListW(homeFile.get(), &path));
    EXPECT_EQ(path, Wide(TestHomeDirectory() + "/docs/a.txt"));

    IdList computer = Parse(u"computer:///");
    ASSERT_TRUE(computer);
    EXPECT_EQ(LastRecordOf(computer.get()).kind, ItemKind::Computer);
    // The computer has no path on disk, so the call fails. Since path still holds the home file's
    // path from the call above, the empty string shows that a failed call clears it.
    EXPECT_FALSE(SHGetPathFromIDListW(computer.get(), &path));
    EXPECT_EQ(path, u"");
    IdList trash = Parse(u"trash:///");
    ASSERT_TRUE(trash);
    EXPECT_EQ(LastRecordOf(trash.get()).kind, ItemKind::Trash);

    // Parsing names come back as they went in.
    for (const IdList* list : {&computer, &trash}) {
        const std::u16string name = NameOf(desktop.get(), list->get(), SHGDN_FORPARSING);
        IdList again = Parse(name);
        ASSERT_TRUE(again);
        EXPECT_EQ(Compare(desktop.get(), list->get(), again.get()), 0);
    }
}

TEST_F(ParsingTest, MissingAndRelativeNamesFail) {
    const std::string root = Fixture("missing");
    WriteFixtureFile(root + "/file.txt");
    HRESULT result = S_OK;
    EXPECT_FALSE(ParsePath(root + "/nothing", &result));
    EXPECT_EQ(result, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    // The error tells where the walk stopped. If only the last component is missing, the result is
    // file not found; if an earlier one is missing or is not a folder, it is path not found.
    EXPECT_FALSE(ParsePath(root + "/nothing/below", &result));
    EXPECT_EQ(result, HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(ParsePath(root + "/file.txt/below", &result)); // a file on the way
    EXPECT_EQ(result, HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(Parse(u"~/nothing", &result));
    EXPECT_EQ(result, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    // None of these begins with "/", is "~" alone or with a slash after it, or is a virtual
    // folder's URI, so the desktop has nowhere to start from. "~other" must not be taken for the
    // home folder. Only failure is required here, not a particular code.
    for (const char16_t* relative : {u"home", u"tmp/x", u"./x", u"", u"C:\\Windows", u"~other"}) {
        EXPECT_FALSE(Parse(relative, &result)) << Bytes(relative);
        EXPECT_TRUE(FAILED(result));
    }
    EXPECT_FALSE(Parse(u"trash:///not-trashed", &result));
    EXPECT_EQ(result, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

TEST_F(ParsingTest, FoldersParseRelativeNamesInsideThem) {
    const std::string root = Fixture("relative");
    WriteFixtureFile(root + "/a/b/c.txt");
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    IdList one = ParseIn(folder.get(), u"a");
    ASSERT_TRUE(one);
    EXPECT_EQ(CountRecords(one.get()), 1);
    IdList three = ParseIn(folder.get(), u"a/b/c.txt");
    ASSERT_TRUE(three);
    // A folder's own parse yields records relative to that folder, one for each component, with
    // nothing for the way down to it. The folder adds its own path when asked for the parsing
    // name, while the normal name is that of the last record alone.
    EXPECT_EQ(CountRecords(three.get()), 3);
    EXPECT_EQ(NameOf(folder.get(), three.get(), SHGDN_FORPARSING), Wide(root + "/a/b/c.txt"));
    EXPECT_EQ(NameOf(folder.get(), three.get(), SHGDN_NORMAL), u"c.txt");
    // A multi-record relative list binds through every level.
    IdList two = ParseIn(folder.get(), u"a/b");
    ASSERT_TRUE(two);
    Folder b = Bind(folder.get(), two.get());
    ASSERT_TRUE(b);
    EXPECT_EQ(Names(Enumerate(b.get(), allItems)), std::vector<std::u16string>{u"c.txt"});
    // Files do not bind.
    HRESULT result = S_OK;
    EXPECT_FALSE(Bind(folder.get(), three.get(), &result));
    EXPECT_TRUE(FAILED(result));
    // Names given to a folder must stay inside it: no start from the root, and no climbing out
    // with "..", not even after first going down, as in "a/../../x".
    for (const char16_t* bad : {u"/a", u"../relative", u"a/../../x", u"missing"}) {
        EXPECT_FALSE(ParseIn(folder.get(), bad, &result)) << Bytes(bad);
        EXPECT_TRUE(FAILED(result));
    }
}

TEST_F(ParsingTest, AwkwardNamesRoundTripByteForByte) {
    const std::string root = Fixture("awkward");
    // Each name would change if some step decoded, cleaned or cut it. "%41%2F percent" would turn
    // into "A/ percent" if percent escapes were read, and a backslash is an ordinary character in
    // a file name here. The last two are 255 bytes long, the most that common Linux file systems
    // allow for one name.
    const std::string names[] = {
        std::string("latin1-\xe9t\xe9"), // not UTF-8
        std::string("lone-\xff\xfe-bytes"),
        std::string("overlong-\xc0\xaf"),      // an overlong "/" must not become a slash
        std::string("surrogate-\xed\xa0\x80"), // an encoded surrogate is not valid UTF-8
        "new\nline",
        "back\\slash",
        "-leading-dash",
        " spaces  ",
        "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", // valid UTF-8, astral plane too
        "%41%2F percent",
        std::string(255, 'n'),
        std::string(127, '\xe4') + std::string(128, 'x'), // 255 bytes, mostly invalid
    };
    for (const std::string& name : names) {
        // The raw bytes go straight to the kernel, so the name on disk is exactly the one in the
        // table.
        const int fd = ::open((root + "/" + name).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0) << name;
        ::close(fd);
    }
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    std::vector<EnumeratedItem> items = Enumerate(folder.get(), allItems);
    // The count and the comparison of sets at the end belong together: a set alone would hide an
    // item listed twice. Using a set also leaves the order of the listing out of this test.
    ASSERT_EQ(items.size(), std::size(names));
    std::set<std::string> listed;
    for (const EnumeratedItem& item : items) {
        const std::string bytes = Bytes(item.name);
        listed.insert(bytes);
        // The record keeps the raw bytes.
        EXPECT_EQ(LastRecordOf(item.list.get()).name, bytes);
        // The parsing name is the path, and parses back to the same record.
        const std::u16string parsing = NameOf(folder.get(), item.list.get(), SHGDN_FORPARSING);
        EXPECT_EQ(Bytes(parsing), root + "/" + bytes);
        IdList again = Parse(parsing);
        ASSERT_TRUE(again) << bytes;
        // Byte for byte, but for the status block that only a listing captures.
        const SHITEMID* last = LastRecord(again.get());
        const ItemRecord listedRecord = LastRecordOf(item.list.get());
        const std::string withoutStatus =
            MakeEntryRecord(listedRecord.name, listedRecord.flags, listedRecord.special);
        // The sizes have to match before the bytes are compared, because memcmp reads
        // RecordSize(last) bytes from both sides and would run past the end of a shorter string.
        ASSERT_EQ(RecordSize(last), withoutStatus.size());
        EXPECT_EQ(std::memcmp(last, withoutStatus.data(), RecordSize(last)), 0);
        // ... and the display name parses inside the folder.
        IdList inside = ParseIn(folder.get(), item.name);
        ASSERT_TRUE(inside) << bytes;
        EXPECT_EQ(Compare(folder.get(), inside.get(), item.list.get()), 0);
        // The path names the very file.
        std::u16string path;
        ASSERT_TRUE(SHGetPathFromIDListW(again.get(), &path));
        struct stat status;
        EXPECT_EQ(::stat(Bytes(path).c_str(), &status), 0) << bytes;
    }
    EXPECT_EQ(listed, std::set<std::string>(std::begin(names), std::end(names)));
}

// Lists made outside this process are bound only as far as a listing could have made them: no
// name leads out of its folder, none is cut at a NUL, and a drive must be mounted.
TEST_F(ParsingTest, CraftedListsAreRefusedWhenBoundOrResolved) {
    using namespace std::string_literals;
    const std::string root = Fixture("crafted");
    // This folder really exists, so when it is given as a drive further down, it is refused for
    // not being a mount point and not for being absent.
    MakeFixtureFolder(root + "/volume/inside");
    // The line has the form of /proc/self/mountinfo, with the mount point as its fifth field. It
    // mounts root + "/volume" and nothing else, so of the drive records below only that path and
    // the root drive may bind.
    SetMountInfo("40 22 8:17 / " + root + "/volume rw - ext4 /dev/sdb1 rw\n");
    const std::string home = MakeVirtualRecord(ItemKind::Home);
    const std::string computer = MakeVirtualRecord(ItemKind::Computer);
    const auto entry = [](const std::string& name) {
        // Every hand-made entry carries the folder flag, so a refusal cannot come from the item
        // looking like a file.
        return MakeEntryRecord(name, ItemFlag::Folder, SpecialFile::None);
    };
    const struct {
        const char* what;
        // Kept as a std::string because one case holds a NUL inside a name. The s suffix on that
        // literal keeps the bytes after the NUL; as a plain literal it would be cut to "Desktop".
        std::string records;
        bool binds;
    } cases[] = {
        {"home", home, true},
        {"the root drive", computer + MakeDriveRecord("/", "File System", ItemFlag::RootDrive),
         true},
        {"a mounted drive", computer + MakeDriveRecord(root + "/volume", "v", 0), true},
        {"inside a mounted drive",
         computer + MakeDriveRecord(root + "/volume", "v", 0) + entry("inside"), true},
        {"out of home", home + entry("..") + entry("..") + entry("etc"), false},
        {"dot", home + entry("."), false},
        {"a path as a name", home + entry("../../etc"), false},
        {"cut at a NUL", home + entry("Desktop\0/../.."s), false},
        {"on the desktop", entry(".."), false},
        {"a folder that is not mounted", computer + MakeDriveRecord("/etc", "etc", 0), false},
        {"below a folder that is not mounted",
         computer + MakeDriveRecord("/etc", "etc", 0) + entry("ssl"), false},
        {"inside a folder that is not mounted",
         computer + MakeDriveRecord(root + "/volume/inside", "i", 0), false},
        {"a drive above its mount", computer + MakeDriveRecord(root + "/volume/..", "v", 0), false},
    };
    Folder desktop = DesktopFolder();
    for (const auto& one : cases) {
        SCOPED_TRACE(one.what);
        IdList list(MakeIdList(one.records));
        // Building a list does not judge its contents, so even the bad ones are made. The refusal
        // is expected only when the list is bound or resolved.
        ASSERT_TRUE(list);
        HRESULT result = S_OK;
        Folder bound = Bind(desktop.get(), list.get(), &result);
        EXPECT_EQ(bound != nullptr, one.binds);
        if (!one.binds) {
            EXPECT_EQ(result, E_INVALIDARG);
        }
        // What does not bind has no path either.
        std::u16string path;
        EXPECT_EQ(SHGetPathFromIDListW(list.get(), &path) != FALSE, one.binds) << Bytes(path);
    }
    // Asked of a folder directly, a crafted child gets no name, path or attributes either.
    Folder home_ = Bind(desktop.get(), IdList(MakeIdList(home)).get());
    ASSERT_TRUE(home_);
    for (const std::string& name : {".."s, "a/b"s, "a\0b"s}) {
        IdList child(MakeIdList(entry(name)));
        STRRET text{};
        EXPECT_EQ(home_->GetDisplayNameOf(child.get(), SHGDN_FORPARSING, &text), E_INVALIDARG);
        PCUITEMID_CHILD children[] = {child.get()};
        SFGAOF attributes = SFGAO_FOLDER;
        EXPECT_EQ(home_->GetAttributesOf(1, children, &attributes), E_INVALIDARG);
        // The same child is tried once more as part of an absolute list, so that going through the
        // path function does not get round the folder's refusal.
        IdList absolute(MakeIdList(home + entry(name)));
        std::u16string path;
        EXPECT_FALSE(SHGetPathFromIDListW(absolute.get(), &path)) << Bytes(path);
    }
}

TEST_F(ParsingTest, LongPathsAreNeverCut) {
    const std::string root = Fixture("long");
    // Components of 200 bytes down to about 4,000 bytes, then past PATH_MAX.
    std::string path = root;
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    int depth = 0;
    std::string nearLimit;
    // Each level adds 201 bytes: a slash, 199 letters and a digit. With a root of 40 bytes,
    // nearLimit ends at 40 + 19 * 201 = 3859 and path at 40 + 22 * 201 = 4462, one on either side
    // of the 4096-byte limit.
    while (path.size() < 4300) {
        const std::string component =
            std::string(199, 'a' + depth % 26) + std::to_string(depth % 10);
        // Each folder is made relative to its parent's descriptor, since the kernel refuses a
        // single path longer than PATH_MAX and the deepest levels could not be made by their full
        // path.
        ASSERT_EQ(::mkdirat(fd, component.c_str(), 0755), 0);
        // The parent must stay open until the child has been opened through it. It is closed
        // before the check, so a failed open does not leave it behind.
        const int next = ::openat(fd, component.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
        path += "/" + component;
        ++depth;
        if (path.size() < 4000)
            nearLimit = path;
    }
    const int file = ::openat(fd, "end.txt", O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(file, 0);
    ::close(file);
    ::close(fd);
    Folder desktop = DesktopFolder();
    for (const std::string& folderPath : {nearLimit, path}) {
        SCOPED_TRACE(folderPath.size());
        IdList list = ParsePath(folderPath);
        ASSERT_TRUE(list);
        std::u16string back;
        ASSERT_TRUE(SHGetPathFromIDListW(list.get(), &back));
        EXPECT_EQ(Bytes(back), folderPath);
        EXPECT_EQ(Bytes(NameOf(desktop.get(), list.get(), SHGDN_FORPARSING)), folderPath);
        Folder folder = Bind(desktop.get(), list.get());
        ASSERT_TRUE(folder);
        const std::vector<EnumeratedItem> items = Enumerate(folder.get(), allItems);
        // The two folders hold different things. The deepest one has only "end.txt", so just
        // SFGAO_FILESYSTEM is expected there. The one at nearLimit holds the next folder, whose
        // path is at most 3999 + 201 = 4200 bytes; as that is under 4300, the loop went on and
        // gave it a subfolder, hence SFGAO_HASSUBFOLDER.
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(Bytes(NameOf(folder.get(), items[0].list.get(), SHGDN_FORPARSING)),
                  folderPath + "/" + Bytes(items[0].name));
        // Attributes look at the disk through the long path too.
        EXPECT_EQ(AttributesOf(folder.get(), items[0].list.get(),
                               SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM),
                  folderPath == path ? SFGAO_FILESYSTEM
                                     : (SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM));
    }
}

} // namespace
