#pragma once
// The context menu tests' fixture: the namespace fixture with a home of the test's own (Desktop,
// data folder and so the home trash), a stand-in xdg-open on PATH, and helpers that ask a
// folder for the menu of some of its items and run one of its commands.

#include <memory>
#include <string>
#include <vector>

#include "platform/shellapi/commands/PropertiesDialog.h"
#include "tests/shellapi/NamespaceFixture.h"
#include "tests/support/RecordingXdgOpen.h"

struct MenuRelease {
    void operator()(IContextMenu* menu) const { menu->Release(); }
};
using ContextMenu = std::unique_ptr<IContextMenu, MenuRelease>;

class ContextMenuTest : public NamespaceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The menu of the lists (children of the folder); null when GetUIObjectOf fails.
    static ContextMenu MenuOf(IShellFolder* folder, const std::vector<PCUITEMID_CHILD>& lists,
                              HRESULT* result = nullptr);
    // The menu's item texts (separators as "-") and its default item's text.
    static std::vector<std::u16string> MenuTexts(IContextMenu* menu, UINT flags = CMF_EXPLORE,
                                                 std::u16string* defaultText = nullptr);
    // Runs the command with that text (from the menu that QueryContextMenu fills).
    static HRESULT Run(IContextMenu* menu, const std::u16string& text);
    // The lines the Properties command (by its menu text) would show, through the dialog hook.
    std::vector<PropertyLine> PropertiesOf(IContextMenu* menu, std::u16string* title = nullptr,
                                           const std::u16string& command = u"Properties");

    std::string home;
    std::string desktop;
    std::string dataHome;
    std::unique_ptr<RecordingXdgOpen> xdgOpen;
};

// The item of that name among the folder's children.
IdList ChildNamed(IShellFolder* folder, const std::u16string& name);
// The bytes of a file, or "" when it cannot be read.
std::string FileBytes(const std::string& path);
bool Exists(const std::string& path);
