// The main dialog in the user's language: its texts, its lists' column titles and the
// namespace's names in the tree, on the template's layout; an unknown language shows English.

#include <gtest/gtest.h>

#include <QTimer>

#include <ostream>
#include <string>
#include <vector>

#include "app/QuillmereDlg.h"
#include "app/Resources.h"
#include "platform/win/DialogApi.h"
#include "shell/ShellManager.h"
#include "tests/shellapi/NamespaceFixture.h"

namespace {

using Texts = std::vector<std::u16string>;

// The using-declarations re-export inherited members as public, so the test can read them while
// the dialog keeps the behaviour of CQuillmereDlg unchanged.
class DialogProbe : public CQuillmereDlg {
public:
    using CQuillmereDlg::folderTree;
    using CQuillmereDlg::otherList;
    using CQuillmereDlg::projectList;
};

struct LanguageCase {
    const char* language; // LANGUAGE
    const char* lang;     // LANG
    // Compared whole against the result of DialogTexts, so the order here has to follow that
    // function's list of control ids.
    Texts dialogTexts;    // caption, then the buttons, the group and the radio buttons
    Texts columns;
    Texts desktopItems; // the tree's root, then its first three items
    std::u16string rootDrive;
};

// GoogleTest finds this function by argument-dependent lookup and prints the two variables in its
// messages instead of the raw bytes of the struct.
void PrintTo(const LanguageCase& languageCase, std::ostream* out) {
    *out << "LANGUAGE=" << languageCase.language << " LANG=" << languageCase.lang;
}

// LANG stays at "C" here, so LANGUAGE alone asks for German.
const LanguageCase german = {
    "de",
    "C",
    {u"Quillmere-Steuerelemente-Demo", u"Schließen", u"Aus Projektdateien entfernen",
     u"Zu Projektdateien hinzufügen", u"Stammordner:", u"Standard", u"Benutzerdefiniert"},
    {u"Name", u"Größe", u"Typ", u"Letzte Änderung"},
    {u"Schreibtisch", u"Persönlicher Ordner", u"Rechner", u"Papierkorb"},
    u"Dateisystem",
};

// A language the program does not have, asked for both ways, falls back to its English.
const LanguageCase unknown = {
    "xx:yy_ZZ",
    "xx_YY.UTF-8",
    {u"Quillmere Controls Demo", u"Close", u"Remove From Project Files", u"Add To Project Files",
     u"Root Folder:", u"Default", u"Custom"},
    {u"Name", u"Size", u"Type", u"Modified"},
    {u"Desktop", u"Home", u"Computer", u"Trash"},
    u"File System",
};

std::u16string TextOf(HWND window) {
    WCHAR buffer[256] = {};
    GetWindowTextW(window, buffer, 256);
    return buffer;
}

// The caption takes index 0 and the controls follow in the order of the id list; reordering that
// list means reordering dialogTexts in both cases.
Texts DialogTexts(HWND dialog) {
    Texts texts = {TextOf(dialog)};
    for (int id : {IDCANCEL, IDC_REMOVE_FROM_PROJECT, IDC_ADD_TO_PROJECT, IDC_STATIC,
                   IDC_ROOT_DEFAULT, IDC_ROOT_CUSTOM})
        texts.push_back(TextOf(GetDlgItem(dialog, id)));
    return texts;
}

Texts ColumnTitles(const CListCtrl& list) {
    Texts titles;
    // No column count is asked for: the loop ends at the first index GetColumn refuses. With the
    // four expected titles, columns 0 to 3 are read and index 4 returns.
    for (int column = 0;; ++column) {
        WCHAR buffer[64] = {};
        LVCOLUMNW info{};
        info.mask = LVCF_TEXT;
        info.pszText = buffer;
        info.cchTextMax = 64;
        if (!list.GetColumn(column, &info))
            return titles;
        titles.push_back(buffer);
    }
}

class MainDialogLanguageTest : public NamespaceTest,
                               public testing::WithParamInterface<LanguageCase> {
protected:
    // Everything is set before the test body creates the shell manager and the dialog. HOME and
    // the XDG folders point into the fixture, so the results do not depend on the account that
    // runs the test.
    void SetUp() override {
        NamespaceTest::SetUp();
        const std::string home = Fixture("home");
        MakeFixtureFolder(home + "/Desktop");
        SetEnvironment("HOME", home);
        SetEnvironment("XDG_CONFIG_HOME", home + "/.config");
        SetEnvironment("XDG_DATA_HOME", home + "/.local/share");
        SetEnvironment("LANGUAGE", GetParam().language);
        SetEnvironment("LANG", GetParam().lang);
    }
};

TEST_P(MainDialogLanguageTest, ShowsTheTextsTitlesAndNamesInTheUsersLanguage) {
    const LanguageCase& expected = GetParam();
    CShellManager manager;
    DialogProbe dialog;
    bool inspected = false;
    // DoModal blocks until the dialog ends, so the checks are queued beforehand and run from the
    // dialog's own event loop.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(DialogTexts(dialog.windowHandle), expected.dialogTexts);
        EXPECT_EQ(ColumnTitles(dialog.projectList), expected.columns);
        EXPECT_EQ(ColumnTitles(dialog.otherList), expected.columns);

        CShellTreeCtrlEx& tree = dialog.folderTree;
        HTREEITEM root = tree.GetRootItem();
        Texts items = {tree.GetItemText(root).GetString()};
        HTREEITEM computer = nullptr;
        // The root already fills slot 0, so the size limit of 4 admits three children. The size is
        // 3 right after the second child is added, which is the computer item in both languages.
        for (HTREEITEM item = tree.GetChildItem(root); item && items.size() < 4;
             item = tree.GetNextSiblingItem(item)) {
            items.push_back(tree.GetItemText(item).GetString());
            if (items.size() == 3)
                computer = item;
        }
        EXPECT_EQ(items, expected.desktopItems);
        ASSERT_NE(computer, nullptr);
        // The computer is expanded before its first child is asked for, so that the drive has an
        // item to read.
        tree.Expand(computer, TVE_EXPAND);
        HTREEITEM drive = tree.GetChildItem(computer);
        ASSERT_NE(drive, nullptr);
        EXPECT_EQ(std::u16string(tree.GetItemText(drive).GetString()), expected.rootDrive);
        inspected = true;
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Without this check the test would also pass if the dialog closed with IDCANCEL before the
    // queued checks had run.
    EXPECT_TRUE(inspected);
}

// The suffix depends on the position in Values: german has to stay first. A third case needs a
// name of its own, since GoogleTest rejects duplicate names.
INSTANTIATE_TEST_SUITE_P(Languages, MainDialogLanguageTest, testing::Values(german, unknown),
                         [](const testing::TestParamInfo<LanguageCase>& info) {
                             return info.index == 0 ? "German" : "UnknownLanguage";
                         });

} // namespace
