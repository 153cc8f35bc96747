// The Desktop: its children in their fixed order before the desktop directory's entries, which
// directory serves, the special folders and the paths of lists.

#include <cstring>
#include <filesystem>

#include "platform/shellapi/namespace/ItemIdFormat.h"
#include "tests/shellapi/NamespaceFixture.h"

namespace {

// Checks the Desktop shell folder against a home directory that each test builds for itself.
// UseHome redirects the environment first, and the files are laid out under the path it returns.
// The tests then reach the Desktop through its shell interfaces and compare names, attributes,
// paths and object counts. Where a test changes the configuration midway, it takes a fresh desktop
// folder for the next look.
class DesktopTest : public NamespaceTest {
protected:
    // A home of its own, so the test decides what lies in it.
    std::string UseHome(const std::string& name) {
        const std::string home = Fixture(name);
        SetEnvironment("HOME", home);
        // The XDG variables must move along with HOME: an inherited XDG_CONFIG_HOME takes
        // precedence over $HOME/.config, so settings from outside the fixture would decide the
        // desktop directory.
        SetEnvironment("XDG_CONFIG_HOME", home + "/.config");
        SetEnvironment("XDG_DATA_HOME", home + "/.local/share");
        return home;
    }
};

TEST_F(DesktopTest, VirtualItemsComeFirstThenTheDesktopDirectory) {
    const std::string home = UseHome("home");
    WriteFixtureFile(home + "/Desktop/notes.txt");
    MakeFixtureFolder(home + "/Desktop/Projects");
    WriteFixtureFile(home + "/not-on-the-desktop.txt");
    Folder desktop = DesktopFolder();
    const std::vector<EnumeratedItem> folders = Enumerate(desktop.get(), SHCONTF_FOLDERS);
    EXPECT_EQ(Names(folders),
              (std::vector<std::u16string>{u"Home", u"Computer", u"Trash", u"Projects"}));
    // The three virtual items are folders, so a listing of non-folders holds just the directory's
    // own file. The file lying directly in the home must not show up here, since the desktop
    // directory exists.
    EXPECT_EQ(Names(Enumerate(desktop.get(), SHCONTF_NONFOLDERS)),
              std::vector<std::u16string>{u"notes.txt"});
    // Asserted, not merely expected, because the lines below index folders[0] to folders[3].
    ASSERT_EQ(folders.size(), 4u);
    EXPECT_EQ(NameOf(desktop.get(), folders[0].list.get(), SHGDN_FORPARSING), Wide(home));
    EXPECT_EQ(NameOf(desktop.get(), folders[1].list.get(), SHGDN_FORPARSING), u"computer:///");
    EXPECT_EQ(NameOf(desktop.get(), folders[2].list.get(), SHGDN_FORPARSING), u"trash:///");
    EXPECT_EQ(NameOf(desktop.get(), folders[3].list.get(), SHGDN_FORPARSING),
              Wide(home + "/Desktop/Projects"));
    // The Desktop's own names, asked with the empty list.
    IdList self;
    {
        PIDLIST_ABSOLUTE list = nullptr;
        ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &list), S_OK);
        self.reset(list);
    }
    EXPECT_EQ(NameOf(desktop.get(), self.get(), SHGDN_NORMAL), u"Desktop");
    EXPECT_EQ(NameOf(desktop.get(), self.get(), SHGDN_FORPARSING), Wide(home + "/Desktop"));
    // Home and Computer are file-system ancestors; the trash is not.
    const SFGAOF asked = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR;
    EXPECT_EQ(AttributesOf(desktop.get(), folders[0].list.get(), asked), asked);
    EXPECT_EQ(AttributesOf(desktop.get(), folders[1].list.get(), asked),
              SFGAO_FOLDER | SFGAO_FILESYSANCESTOR);
    EXPECT_EQ(AttributesOf(desktop.get(), folders[2].list.get(), asked), SFGAO_FOLDER);
    // A desktop folder binds and lists.
    WriteFixtureFile(home + "/Desktop/Projects/plan.txt");
    Folder projects = Bind(desktop.get(), folders[3].list.get());
    ASSERT_TRUE(projects);
    EXPECT_EQ(Names(Enumerate(projects.get(), allItems)), std::vector<std::u16string>{u"plan.txt"});
}

TEST_F(DesktopTest, TheDesktopDirectoryComesFromUserDirsThenFallsBack) {
    const std::string home = UseHome("home");
    WriteFixtureFile(home + "/Schreibtisch/from-user-dirs.txt");
    WriteFixtureFile(home + "/Desktop/from-default.txt");
    WriteFixtureFile(home + "/in-home.txt");
    WriteFixtureFile(home + "/.config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                                       "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
                                                       "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    // Each candidate directory holds one file with a name of its own, so the single name returned
    // tells which directory was served. The folder is obtained anew on every call, after
    // user-dirs.dirs was rewritten.
    const auto files = [] {
        Folder desktop = DesktopFolder();
        return Names(Enumerate(desktop.get(), SHCONTF_NONFOLDERS));
    };
    EXPECT_EQ(files(), std::vector<std::u16string>{u"from-user-dirs.txt"});

    // An absolute value works too.
    WriteFixtureFile(home + "/.config/user-dirs.dirs",
                     "XDG_DESKTOP_DIR=\"" + home + "/Schreibtisch\"\n");
    EXPECT_EQ(files(), std::vector<std::u16string>{u"from-user-dirs.txt"});

    // Without the setting: $HOME/Desktop.
    WriteFixtureFile(home + "/.config/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Music\"\n");
    EXPECT_EQ(files(), std::vector<std::u16string>{u"from-default.txt"});

    // A named directory that does not exist, or no Desktop: the home folder serves.
    WriteFixtureFile(home + "/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Gone\"\n");
    // $HOME/Desktop still exists at this point, so a result of from-default.txt would mean that a
    // missing configured directory falls back to the default one instead of to the home.
    EXPECT_EQ(files(), std::vector<std::u16string>{u"in-home.txt"});
    std::filesystem::remove_all(home + "/Desktop");
    WriteFixtureFile(home + "/.config/user-dirs.dirs", "");
    EXPECT_EQ(files(), std::vector<std::u16string>{u"in-home.txt"});
    PIDLIST_ABSOLUTE list = nullptr;
    // The special folder has to follow the same fallback as the listing: with Desktop removed and
    // the settings empty, its path is the home itself.
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOPDIRECTORY, &list), S_OK);
    IdList desktopDirectory(list);
    std::u16string path;
    EXPECT_TRUE(SHGetPathFromIDListW(desktopDirectory.get(), &path));
    EXPECT_EQ(path, Wide(home));
}

TEST_F(DesktopTest, SpecialFoldersAndTheirPaths) {
    const std::string home = UseHome("home");
    MakeFixtureFolder(home + "/Desktop");
    struct Special {
        int csidl;
        // Number of item records in the list. The Desktop is the root and has the empty list,
        // hence 0; the others are its direct children, hence 1.
        int records;
        bool hasPath;
        std::string path;
        std::u16string name;
    };
    const Special cases[] = {
        {CSIDL_DESKTOP, 0, true, home + "/Desktop", u"Desktop"},
        {CSIDL_DRIVES, 1, false, "", u"Computer"},
        {CSIDL_BITBUCKET, 1, false, "", u"Trash"},
        {CSIDL_PROFILE, 1, true, home, u"Home"},
        {CSIDL_PERSONAL, 1, true, home, u"Home"},
    };
    Folder desktop = DesktopFolder();
    for (const Special& special : cases) {
        SCOPED_TRACE(special.csidl);
        PIDLIST_ABSOLUTE list = nullptr;
        ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, special.csidl, &list), S_OK);
        // Takes ownership for this round of the loop; the raw pointer stays usable until the round
        // ends.
        IdList owned(list);
        EXPECT_EQ(CountRecords(list), special.records);
        // Starts non-empty to show that a failing call clears the path: for CSIDL_DRIVES the
        // result is FALSE and "stale" must have become "".
        std::u16string path = u"stale";
        EXPECT_EQ(SHGetPathFromIDListW(list, &path), special.hasPath ? TRUE : FALSE);
        EXPECT_EQ(path, Wide(special.path));
        EXPECT_EQ(NameOf(desktop.get(), list, SHGDN_NORMAL), special.name);
    }
    // The computer item from the special folder is the very record the Desktop lists, byte for
    // byte: callers find it among the Desktop's children that way.
    PIDLIST_ABSOLUTE drives = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives), S_OK);
    IdList owned(drives);
    const std::vector<EnumeratedItem> children = Enumerate(desktop.get(), SHCONTF_FOLDERS);
    ASSERT_GE(children.size(), 2u);
    // Equal sizes are asserted first so that memcmp cannot read past the end of the shorter list.
    ASSERT_EQ(ListByteSize(children[1].list.get()), ListByteSize(drives));
    EXPECT_EQ(std::memcmp(children[1].list.get(), drives, ListByteSize(drives)), 0);

    // A non-null start value proves that the failing call itself sets the pointer to null.
    PIDLIST_ABSOLUTE unknown = reinterpret_cast<PIDLIST_ABSOLUTE>(1);
    EXPECT_TRUE(FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_PROGRAMS, &unknown)));
    EXPECT_EQ(unknown, nullptr);
    std::u16string path;
    EXPECT_FALSE(SHGetPathFromIDListW(nullptr, &path));
}

TEST_F(DesktopTest, EveryFolderIsCountedAndGoesWithItsLastReference) {
    // Counts are taken relative to this value. The desktop makes it +1, the enumerator +2 and the
    // context menu +3; item lists such as home do not count.
    const long before = LiveShellObjects();
    IShellFolder* desktop = nullptr;
    ASSERT_EQ(SHGetDesktopFolder(&desktop), S_OK);
    EXPECT_EQ(LiveShellObjects(), before + 1);
    EXPECT_EQ(desktop->AddRef(), 2u);
    IEnumIDList* enumerator = nullptr;
    ASSERT_EQ(desktop->EnumObjects(nullptr, SHCONTF_FOLDERS, &enumerator), S_OK);
    EXPECT_EQ(LiveShellObjects(), before + 2);
    void* unknown = nullptr;
    EXPECT_EQ(desktop->QueryInterface(IID_IContextMenu, &unknown), E_NOINTERFACE);
    EXPECT_EQ(unknown, nullptr);
    IdList home = Parse(u"~");
    ASSERT_TRUE(home);
    void* menu = reinterpret_cast<void*>(1);
    PCUITEMID_CHILD items[] = {home.get()};
    // An interface that items do not offer here must be refused and the output pointer, preset to
    // 1, cleared.
    EXPECT_EQ(desktop->GetUIObjectOf(nullptr, 1, items, IID_IShellFolder, nullptr, &menu),
              E_NOINTERFACE);
    EXPECT_EQ(menu, nullptr);
    // A context menu is a shell object of its own, gone with its last reference.
    ASSERT_EQ(desktop->GetUIObjectOf(nullptr, 1, items, IID_IContextMenu, nullptr, &menu), S_OK);
    EXPECT_EQ(LiveShellObjects(), before + 3);
    EXPECT_EQ(static_cast<IContextMenu*>(menu)->Release(), 0u);
    EXPECT_EQ(LiveShellObjects(), before + 2);
    enumerator->Release();
    // Two references are held, one from SHGetDesktopFolder and one from AddRef, so the first
    // Release leaves 1 and the second destroys the folder.
    EXPECT_EQ(desktop->Release(), 1u);
    EXPECT_EQ(desktop->Release(), 0u);
    // Also covers the enumerator, whose Release result is not checked: had it stayed alive, the
    // count would be before + 1.
    EXPECT_EQ(LiveShellObjects(), before);
}

} // namespace
