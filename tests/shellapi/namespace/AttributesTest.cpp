// Attributes: only the bits asked for, subfolder detection (including the cases a link count
// cannot answer), links, hidden, read-only, rename and shared folders, and several items at once.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/shellapi/namespace/NamespaceFixture.h"

namespace {

class AttributesTest : public NamespaceTest {};

constexpr SFGAOF everything = ~SFGAOF{0};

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
    const struct {
        const char16_t* name;
        bool hasSubfolder;
    } cases[] = {
        {u"with-sub", true},  {u"with-hidden-sub", true}, {u"empty", false},
        {u"only-link", true}, {u"many-files", false},     {u"target", false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(Bytes(item.name));
        IdList list = ParseIn(folder.get(), item.name);
        ASSERT_TRUE(list);
        EXPECT_EQ(AttributesOf(folder.get(), list.get(), SFGAO_HASSUBFOLDER),
                  item.hasSubfolder ? SFGAO_HASSUBFOLDER : 0u);
    }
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

} // namespace
