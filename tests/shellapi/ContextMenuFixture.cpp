/*
 * Shared helpers for context menu tests. SetUp points HOME and the XDG variables into a fixture
 * folder and installs a RecordingXdgOpen, so commands run against test folders. MenuOf gets a menu
 * for chosen items, MenuTexts lists what it shows, and Run finds an entry by its text and invokes
 * it. PropertiesOf builds on Run and catches the properties dialog through a hook.
 */
#include "tests/shellapi/ContextMenuFixture.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "platform/win/MenuApi.h"
#include "platform/win/MessageCodes.h"

void ContextMenuTest::SetUp() {
    NamespaceTest::SetUp();
    home = Fixture("home");
    desktop = home + "/Desktop";
    dataHome = home + "/.local/share";
    MakeFixtureFolder(desktop);
    MakeFixtureFolder(home + "/.config");
    SetEnvironment("HOME", home);
    SetEnvironment("XDG_CONFIG_HOME", home + "/.config");
    SetEnvironment("XDG_DATA_HOME", dataHome);
    xdgOpen = std::make_unique<RecordingXdgOpen>();
}

void ContextMenuTest::TearDown() {
    // The hook is dropped first, so no callback from a test stays installed after it.
    SetPropertiesDialogHook({});
    xdgOpen.reset();
    NamespaceTest::TearDown();
}

ContextMenu ContextMenuTest::MenuOf(IShellFolder* folder, const std::vector<PCUITEMID_CHILD>& lists,
                                    HRESULT* result) {
    void* menu = nullptr;
    const HRESULT got = folder->GetUIObjectOf(nullptr, static_cast<UINT>(lists.size()),
                                              lists.data(), IID_IContextMenu, nullptr, &menu);
    if (result)
        *result = got;
    // On failure the wrapper holds null, so callers expecting a refusal should pass result and
    // check the code.
    return ContextMenu(SUCCEEDED(got) ? static_cast<IContextMenu*>(menu) : nullptr);
}

std::vector<std::u16string> ContextMenuTest::MenuTexts(IContextMenu* menu, UINT flags,
                                                       std::u16string* defaultText) {
    std::vector<std::u16string> texts;
    HMENU shown = CreatePopupMenu();
    // Command ids run from 1 to 0x7FFF, which leaves 0 free to mean no command.
    EXPECT_TRUE(SUCCEEDED(menu->QueryContextMenu(shown, 0, 1, 0x7FFF, flags)));
    for (int position = 0; position < GetMenuItemCount(shown); ++position) {
        WCHAR text[64] = {};
        if (GetMenuState(shown, static_cast<UINT>(position), MF_BYPOSITION) & MF_SEPARATOR)
            texts.emplace_back(u"-");
        else if (GetMenuStringW(shown, static_cast<UINT>(position), text, 64, MF_BYPOSITION))
            texts.emplace_back(text);
    }
    if (defaultText) {
        WCHAR text[64] = {};
        const UINT id = GetMenuDefaultItem(shown, FALSE, 0);
        defaultText->clear();
        // GetMenuDefaultItem returns -1 cast to UINT when no default is set; defaultText then
        // stays empty.
        if (id != static_cast<UINT>(-1) && GetMenuStringW(shown, id, text, 64, MF_BYCOMMAND))
            *defaultText = text;
    }
    DestroyMenu(shown);
    return texts;
}

HRESULT ContextMenuTest::Run(IContextMenu* menu, const std::u16string& text) {
    HMENU shown = CreatePopupMenu();
    menu->QueryContextMenu(shown, 0, 1, 0x7FFF, CMF_EXPLORE);
    UINT command = 0;
    for (int position = 0; position < GetMenuItemCount(shown); ++position) {
        WCHAR found[64] = {};
        GetMenuStringW(shown, static_cast<UINT>(position), found, 64, MF_BYPOSITION);
        // The loop runs on after a match, so if two entries share a text the last one is used.
        if (text == found)
            command = GetMenuItemID(shown, position);
    }
    DestroyMenu(shown);
    if (command == 0) {
        ADD_FAILURE() << "the menu has no " << Bytes(text);
        return E_FAIL;
    }
    CMINVOKECOMMANDINFO invoke{};
    invoke.cbSize = sizeof invoke;
    // InvokeCommand expects an offset from the first id given to QueryContextMenu, passed in the
    // pointer itself. That first id is 1, so menu id 5 becomes verb 4.
    invoke.lpVerb = reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(command - 1));
    invoke.nShow = SW_SHOWNORMAL;
    return menu->InvokeCommand(&invoke);
}

std::vector<PropertyLine> ContextMenuTest::PropertiesOf(IContextMenu* menu, std::u16string* title,
                                                        const std::u16string& command) {
    std::vector<PropertyLine> shown;
    int dialogs = 0;
    SetPropertiesDialogHook(
        [&](const std::u16string& caption, const std::vector<PropertyLine>& lines) {
            ++dialogs;
            shown = lines;
            if (title)
                *title = caption;
        });
    EXPECT_EQ(Run(menu, command), S_OK);
    // The hook refers to this function's locals, so it must be removed before they go out of
    // scope.
    SetPropertiesDialogHook({});
    EXPECT_EQ(dialogs, 1);
    return shown;
}

IdList ChildNamed(IShellFolder* folder, const std::u16string& name) {
    for (EnumeratedItem& item :
         Enumerate(folder, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN))
        if (item.name == name)
            return std::move(item.list);
    ADD_FAILURE() << "no item " << Bytes(name);
    return nullptr;
}

std::string FileBytes(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    // A file that cannot be opened gives an empty string, the same as an empty file; use Exists to
    // tell them apart.
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
    struct stat status;
    // lstat does not follow links, so a symbolic link counts as existing even when its target is
    // gone.
    return ::lstat(path.c_str(), &status) == 0;
}
