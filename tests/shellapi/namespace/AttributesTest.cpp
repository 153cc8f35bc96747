// Attributes: only the bits asked for, subfolder detection (including the cases a link count
// cannot answer), links, hidden, read-only, rename and shared folders, and several items at once.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "tests/shellapi/NamespaceFixture.h"

namespace {

class AttributesTest : public NamespaceTest {};

constexpr SFGAOF everything = ~SFGAOF{0};

// Whether the file system under `folder` counts subdirectories in a directory's link count (an
// empty directory then has 2); btrfs, for one, gives every directory 1.
bool CountsSubdirectories(const std::string& folder) {
    const std::string probe = folder + "/.link-count-probe";
    MakeFixtureFolder(probe);
    struct stat status {};
    const bool counts = ::stat(probe.c_str(), &status) == 0 && status.st_nlink == 2;
    ::rmdir(probe.c_str());
    return counts;
}

TEST_F(AttributesTest, SubfoldersAreFoundWithoutListingEverything) {
    const std::string root = Fixture("subfolders");
    MakeFixtureFolder(root + "/with-sub/sub");
    MakeFixtureFolder(root + "/with-hidden-sub/.git");
    MakeFixtureFolder(root + "/empty");
    MakeFixtureFolder(root + "/target");
    MakeFixtureFolder(root + "/only-link");
    std::filesystem::create_directory_symlink("../target", root + "/only-link/to-target");
    for (int i = 0; i < 3000; ++i)
        WriteFixtureFile(root + "/many-files/file" + std::to_string(i) + ".txt");
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    // A link to a folder is not in the link count: only the scan sees it.
    const bool scanned = !CountsSubdirectories(root);
    const struct {
        const char16_t* name;
        bool hasSubfolder;
    } cases[] = {
        {u"with-sub", true},     {u"with-hidden-sub", true}, {u"empty", false},
        {u"only-link", scanned}, {u"many-files", false},     {u"target", false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(Bytes(item.name));
        IdList list = ParseIn(folder.get(), item.name);
        ASSERT_TRUE(list);
        EXPECT_EQ(AttributesOf(folder.get(), list.get(), SFGAO_HASSUBFOLDER),
                  item.hasSubfolder ? SFGAO_HASSUBFOLDER : 0u);
    }
}

// Sets a mode for the scope of a test; the fixture's removal needs it back.
class ModeGuard {
public:
    ModeGuard(std::string path, mode_t mode) : path(std::move(path)) {
        ::chmod(this->path.c_str(), mode);
    }
    ~ModeGuard() { ::chmod(path.c_str(), 0755); }
    ModeGuard(const ModeGuard&) = delete;
    ModeGuard& operator=(const ModeGuard&) = delete;

private:
    std::string path;
};

// Where the link count keeps subdirectories it alone answers, so nothing is opened: a folder
// with a real subdirectory has one even when it cannot be read, and one whose only entries are
// a link to a folder and a file has none. The tree asks this of every child it shows.
TEST_F(AttributesTest, TheLinkCountAnswersWhereTheFileSystemKeepsIt) {
    const std::string root = Fixture("link-count");
    if (!CountsSubdirectories(root))
        GTEST_SKIP() << "this file system does not count subdirectories";
    MakeFixtureFolder(root + "/real/sub");
    MakeFixtureFolder(root + "/locked/sub");
    MakeFixtureFolder(root + "/linked");
    MakeFixtureFolder(root + "/empty");
    WriteFixtureFile(root + "/linked/file.txt");
    std::filesystem::create_directory_symlink("../real", root + "/linked/to-real");
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    IdList real = ParseIn(folder.get(), u"real");
    IdList locked = ParseIn(folder.get(), u"locked");
    IdList linked = ParseIn(folder.get(), u"linked");
    IdList empty = ParseIn(folder.get(), u"empty");
    ASSERT_TRUE(real && locked && linked && empty);
    const ModeGuard guard(root + "/locked", 0);
    const SFGAOF asked = SFGAO_HASSUBFOLDER | SFGAO_FOLDER;
    EXPECT_EQ(AttributesOf(folder.get(), real.get(), asked), asked);
    EXPECT_EQ(AttributesOf(folder.get(), locked.get(), asked), asked);
    EXPECT_EQ(AttributesOf(folder.get(), linked.get(), asked), SFGAO_FOLDER);
    EXPECT_EQ(AttributesOf(folder.get(), empty.get(), asked), SFGAO_FOLDER);
    // Several at once: only the common bits.
    PCUITEMID_CHILD all[] = {real.get(), locked.get(), empty.get()};
    SFGAOF common = asked;
    EXPECT_EQ(folder->GetAttributesOf(3, all, &common), S_OK);
    EXPECT_EQ(common, SFGAO_FOLDER);
}

TEST_F(AttributesTest, OnlyTheBitsAskedForAndCommonBitsOfSeveral) {
    const std::string root = Fixture("bits");
    MakeFixtureFolder(root + "/folder/sub");
    WriteFixtureFile(root + "/file.txt");
    WriteFixtureFile(root + "/.hidden");
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    IdList dir = ParseIn(folder.get(), u"folder");
    IdList file = ParseIn(folder.get(), u"file.txt");
    IdList hidden = ParseIn(folder.get(), u".hidden");
    ASSERT_TRUE(dir && file && hidden);
    EXPECT_EQ(AttributesOf(folder.get(), dir.get(), SFGAO_FOLDER), SFGAO_FOLDER);
    EXPECT_EQ(AttributesOf(folder.get(), dir.get(), SFGAO_LINK | SFGAO_REMOVABLE), 0u);
    EXPECT_EQ(AttributesOf(folder.get(), dir.get(), everything) &
                  ~(SFGAO_CANRENAME | SFGAO_READONLY),
              SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_HASSUBFOLDER);
    EXPECT_EQ(AttributesOf(folder.get(), file.get(), everything) & ~SFGAO_CANRENAME,
              SFGAO_FILESYSTEM);
    EXPECT_EQ(AttributesOf(folder.get(), hidden.get(), SFGAO_GHOSTED | SFGAO_FOLDER),
              SFGAO_GHOSTED);
    // Callers ask by the number: the ghosted bit is 0x8000, apart from the hidden bit.
    EXPECT_EQ(AttributesOf(folder.get(), hidden.get(), 0x00008000u), 0x00008000u);
    EXPECT_EQ(AttributesOf(folder.get(), hidden.get(), SFGAO_HIDDEN), 0u);
    PCUITEMID_CHILD both[] = {dir.get(), file.get()};
    SFGAOF common = SFGAO_FOLDER | SFGAO_FILESYSTEM;
    EXPECT_EQ(folder->GetAttributesOf(2, both, &common), S_OK);
    EXPECT_EQ(common, SFGAO_FILESYSTEM);
}

TEST_F(AttributesTest, ReadOnlyAndRenameFollowPermissions) {
    const std::string root = Fixture("permissions");
    WriteFixtureFile(root + "/open/file.txt");
    WriteFixtureFile(root + "/open/locked.txt");
    ::chmod((root + "/open/locked.txt").c_str(), 0444);
    Folder folder = BindPath(root + "/open");
    ASSERT_TRUE(folder);
    IdList file = ParseIn(folder.get(), u"file.txt");
    IdList locked = ParseIn(folder.get(), u"locked.txt");
    ASSERT_TRUE(file && locked);
    EXPECT_EQ(AttributesOf(folder.get(), file.get(), SFGAO_CANRENAME | SFGAO_READONLY),
              SFGAO_CANRENAME);
    if (::geteuid() != 0) { // root writes anything
        EXPECT_EQ(AttributesOf(folder.get(), locked.get(), SFGAO_READONLY), SFGAO_READONLY);
    }
}

// One query about items of two folders: each item's rename right is its own folder's.
TEST_F(AttributesTest, RenameIsJudgedPerFolderWithinOneQuery) {
    const std::string root = Fixture("rename");
    WriteFixtureFile(root + "/open/file.txt");
    WriteFixtureFile(root + "/open/closed/inner.txt");
    Folder folder = BindPath(root + "/open");
    ASSERT_TRUE(folder);
    IdList file = ParseIn(folder.get(), u"file.txt");
    IdList inner = ParseIn(folder.get(), u"closed/inner.txt");
    ASSERT_TRUE(file && inner);
    // Root writes anything: the checks then run as an unprivileged user, for whom "open" is
    // writable and "closed" is not.
    const ModeGuard writable(root + "/open", 0777);
    UnreadableFolder closed(root + "/open/closed", 0555);
    const bool ran = closed.Run([&] {
        const struct {
            PCUITEMID_CHILD first;
            PCUITEMID_CHILD second;
        } orders[] = {{file.get(), inner.get()}, {inner.get(), file.get()}};
        for (const auto& order : orders) {
            PCUITEMID_CHILD both[] = {order.first, order.second};
            SFGAOF common = SFGAO_CANRENAME | SFGAO_FILESYSTEM;
            EXPECT_EQ(folder->GetAttributesOf(2, both, &common), S_OK);
            EXPECT_EQ(common, SFGAOF{SFGAO_FILESYSTEM});
        }
        EXPECT_EQ(AttributesOf(folder.get(), file.get(), SFGAO_CANRENAME), SFGAOF{SFGAO_CANRENAME});
        EXPECT_EQ(AttributesOf(folder.get(), inner.get(), SFGAO_CANRENAME), 0u);
    });
    if (!ran)
        GTEST_SKIP() << "no unprivileged user to become";
}

TEST_F(AttributesTest, SharedFoldersFromTheUserShareDefinitions) {
    const std::string root = Fixture("shares");
    MakeFixtureFolder(root + "/public");
    MakeFixtureFolder(root + "/private");
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    IdList shared = ParseIn(folder.get(), u"public");
    IdList other = ParseIn(folder.get(), u"private");
    ASSERT_TRUE(shared && other);
    EXPECT_EQ(AttributesOf(folder.get(), shared.get(), SFGAO_SHARE), 0u);
    WriteFixtureFile(sourcesRoot + "/usershares/public",
                     "#VERSION 2\npath=" + root +
                         "/public\ncomment=\nusershare_acl=S-1-1-0:R\n"
                         "guest_ok=n\nsharename=Public\n");
    EXPECT_EQ(AttributesOf(folder.get(), shared.get(), SFGAO_SHARE | SFGAO_FOLDER),
              SFGAO_SHARE | SFGAO_FOLDER);
    EXPECT_EQ(AttributesOf(folder.get(), other.get(), SFGAO_SHARE), 0u);
}

// A folder object that has listed its directory answers the rename right and the share overlay
// of what it listed as of that listing, as a file manager's view does; a fresh object, or the
// next listing, sees the change.
TEST_F(AttributesTest, AListedFolderAnswersAsOfItsLastListing) {
    const std::string root = Fixture("listed");
    MakeFixtureFolder(root + "/public");
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    std::vector<EnumeratedItem> items = Enumerate(folder.get(), SHCONTF_FOLDERS);
    ASSERT_EQ(items.size(), 1u);
    const SFGAOF asked = SFGAO_SHARE | SFGAO_FOLDER | SFGAO_CANRENAME;
    EXPECT_EQ(AttributesOf(folder.get(), items[0].list.get(), asked),
              SFGAO_FOLDER | SFGAO_CANRENAME);
    WriteFixtureFile(sourcesRoot + "/usershares/public", "path=" + root + "/public\n");
    EXPECT_EQ(AttributesOf(folder.get(), items[0].list.get(), asked),
              SFGAO_FOLDER | SFGAO_CANRENAME);
    Folder fresh = BindPath(root);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(AttributesOf(fresh.get(), items[0].list.get(), asked), asked);
    items = Enumerate(folder.get(), SHCONTF_FOLDERS);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(AttributesOf(folder.get(), items[0].list.get(), asked), asked);
    if (::geteuid() == 0)
        return; // root writes anything
    const ModeGuard guard(root, 0555);
    EXPECT_EQ(AttributesOf(folder.get(), items[0].list.get(), asked), asked);
    EXPECT_EQ(AttributesOf(fresh.get(), items[0].list.get(), asked), SFGAO_SHARE | SFGAO_FOLDER);
}

// While a listing is open its directory answers the status questions by name: the answers are
// the same as by path afterwards, also for links, entries deleted meanwhile and a child asked
// about through a two-record list.
TEST_F(AttributesTest, AnswersDuringAListingEqualThoseAfterIt) {
    const std::string root = Fixture("during");
    MakeFixtureFolder(root + "/with-sub/sub");
    MakeFixtureFolder(root + "/empty");
    MakeFixtureFolder(root + "/gone");
    WriteFixtureFile(root + "/locked.txt");
    ::chmod((root + "/locked.txt").c_str(), 0444);
    std::filesystem::create_directory_symlink("with-sub", root + "/link");
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    IdList nested = ParseIn(folder.get(), u"with-sub/sub");
    ASSERT_TRUE(nested);
    const SFGAOF asked = SFGAO_HASSUBFOLDER | SFGAO_FOLDER | SFGAO_READONLY | SFGAO_LINK;
    IEnumIDList* enumerator = nullptr;
    ASSERT_EQ(folder->EnumObjects(nullptr, allItems, &enumerator), S_OK);
    std::vector<IdList> lists;
    std::vector<SFGAOF> during;
    std::map<std::u16string, SFGAOF> byName;
    PITEMID_CHILD list = nullptr;
    ULONG fetched = 0;
    while (enumerator->Next(1, &list, &fetched) == S_OK && fetched == 1) {
        lists.emplace_back(list);
        const std::u16string name = NameOf(folder.get(), list, SHGDN_NORMAL);
        if (name == u"gone")
            ::rmdir((root + "/gone").c_str());
        during.push_back(AttributesOf(folder.get(), list, asked));
        byName[name] = during.back();
    }
    EXPECT_EQ(byName[u"with-sub"], SFGAO_HASSUBFOLDER | SFGAO_FOLDER);
    EXPECT_EQ(byName[u"link"], SFGAO_HASSUBFOLDER | SFGAO_FOLDER | SFGAO_LINK);
    EXPECT_EQ(byName[u"empty"], SFGAO_FOLDER);
    EXPECT_EQ(byName[u"gone"], SFGAO_FOLDER);
    EXPECT_EQ(byName[u"locked.txt"], ::geteuid() == 0 ? 0u : SFGAOF{SFGAO_READONLY});
    const SFGAOF nestedDuring = AttributesOf(folder.get(), nested.get(), asked);
    enumerator->Release();
    ASSERT_EQ(lists.size(), 5u);
    for (size_t index = 0; index < lists.size(); ++index) {
        SCOPED_TRACE(Bytes(NameOf(folder.get(), lists[index].get(), SHGDN_NORMAL)));
        EXPECT_EQ(during[index], AttributesOf(folder.get(), lists[index].get(), asked));
    }
    EXPECT_EQ(nestedDuring, SFGAO_FOLDER);
    EXPECT_EQ(AttributesOf(folder.get(), nested.get(), asked), SFGAO_FOLDER);
}

} // namespace
