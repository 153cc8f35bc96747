// The main dialog and the root folder selection dialog as a user drives them, through the
// dialog objects on the offscreen platform: the tree's selection changed by message, rows
// selected and buttons pressed, the selection dialog answered while it runs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/QuillmereApp.h"
#include "app/QuillmereDlg.h"
#include "app/Resources.h"
#include "app/SelRootFolderDlg.h"
#include "platform/comctl/CommonControls.h"
#include "platform/shellapi/commands/ItemClipboard.h"
#include "platform/shellapi/commands/ItemDragDrop.h"
#include "platform/win/DialogApi.h"
#include "platform/win/WindowWidgets.h"
#include "shell/ShellManager.h"
#include "tests/shellapi/NamespaceFixture.h"
#include "tests/support/ItemDrops.h"

namespace {

using Names = std::vector<std::u16string>;

// The dialog with its parts in reach of the tests.
class DialogProbe : public CQuillmereDlg {
public:
    using CQuillmereDlg::customRootPath;
    using CQuillmereDlg::folderTree;
    using CQuillmereDlg::otherList;
    using CQuillmereDlg::projectFiles;
    using CQuillmereDlg::projectList;
    using CQuillmereDlg::rootChoice;
};

// Names come in display order, so comparing the result checks the sorting of the list as well as
// its content.
Names RowNames(const CListCtrl& list) {
    Names names;
    for (int row = 0; row < list.GetItemCount(); ++row)
        names.push_back(list.GetItemText(row, 0).GetString());
    return names;
}

// Starting from -1 makes the search include row 0; each further search begins after the row just
// found, until -1 reports that no selected row is left.
Names SelectedNames(const CListCtrl& list) {
    Names names;
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row != -1;
         row = list.GetNextItem(row, LVNI_SELECTED))
        names.push_back(list.GetItemText(row, 0).GetString());
    return names;
}

// The comparison is exact, so names that differ only in case are different rows. Returns -1 when
// no row has the name.
int RowOf(const CListCtrl& list, const std::u16string& name) {
    for (int row = 0; row < list.GetItemCount(); ++row)
        if (list.GetItemText(row, 0).GetString() == name)
            return row;
    return -1;
}

// Replaces the selection instead of adding to it. An empty list of rows therefore just clears the
// selection.
void SelectRows(CListCtrl& list, std::initializer_list<int> rows) {
    LVITEMW none{};
    // The mask names the selected bit while the state stays zero, which clears that bit. The row
    // number -1 applies the change to all rows of the list.
    none.stateMask = LVIS_SELECTED;
    SendMessageW(list.windowHandle, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(&none));
    for (int row : rows) {
        LVITEMW selected{};
        selected.stateMask = LVIS_SELECTED;
        selected.state = LVIS_SELECTED;
        SendMessageW(list.windowHandle, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&selected));
    }
}

// A folder without an entry gives the text "(no set)", which keeps it apart from a folder whose
// set exists but is empty. The set still belongs to the store.
Names SetOf(CProjFilesArray& store, const std::string& folder) {
    CObject* value = nullptr;
    if (!store.Lookup(Wide(folder).c_str(), value) || !value)
        return {u"(no set)"};
    Names names;
    const auto* set = static_cast<CStringArray*>(value);
    for (INT_PTR index = 0; index < set->GetSize(); ++index)
        names.push_back(set->GetAt(index).GetString());
    return names;
}

std::u16string TextOf(HWND window) {
    WCHAR buffer[4096] = {};
    GetWindowTextW(window, buffer, 4096);
    return buffer;
}

// Runs `answer` with the root folder selection dialog once it is up: its window and its tree.
void WhenTheSelectionDialogIsUp(std::function<void(HWND, CShellTreeCtrlEx&)> answer) {
    // The function holds a shared pointer to itself, which keeps it alive between timer shots.
    // Emptying it after the answer breaks that cycle; this is possible while it runs because the
    // timer executes its own copy.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [poll, answer] {
        // The dialog is recognised by being visible and by its title, so a changed or translated
        // caption would leave this search waiting.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() &&
                widget->windowTitle() == QStringLiteral("Select Root Folder")) {
                const HWND dialog = WindowOfWidget(widget);
                // The permanent handle map gives the C++ object that the dialog itself uses, so
                // the answer works on the real tree. A null or a control of another class ends in
                // a null pointer and fails the check below.
                auto* tree = dynamic_cast<CShellTreeCtrlEx*>(
                    CWnd::FromHandlePermanent(GetDlgItem(dialog, IDC_ROOT_TREE)));
                ASSERT_NE(tree, nullptr);
                // The answer usually presses OK or Cancel, and runs inside the selection dialog's
                // event loop.
                answer(dialog, *tree);
                *poll = nullptr;
                return;
            }
        // Not up yet: look again in a millisecond.
        QTimer::singleShot(1, *poll);
    };
    // Only queued here, so the caller gets control back and can press the button that opens the
    // dialog. Call this before that press, because the press does not return until the dialog is
    // answered.
    QTimer::singleShot(0, *poll);
}

// Each test gets its own home, desktop, work folder and shell manager; the dialog itself is
// created by RunDialog, so that one test can run several in a row.
class MainDialogTest : public NamespaceTest {
protected:
    void SetUp() override {
        NamespaceTest::SetUp();
        home = Fixture("home");
        desktop = home + "/Desktop";
        // One folder and one file on the desktop: the lists should show the file and leave the
        // folder to the tree.
        MakeFixtureFolder(desktop + "/a desktop folder");
        WriteFixtureFile(desktop + "/on the desktop.txt", "x");
        MakeFixtureFolder(home + "/.config");
        SetEnvironment("HOME", home);
        SetEnvironment("XDG_CONFIG_HOME", home + "/.config");
        SetEnvironment("XDG_DATA_HOME", home + "/.local/share");
        folder = Fixture("work");
        // Written in an order that is not alphabetical, with delta last, so the expected alpha,
        // beta, delta, gamma shows that the lists sort.
        for (const char* name : {"alpha.txt", "beta.txt", "gamma.txt", "delta.txt"})
            WriteFixtureFile(folder + "/" + name, name);
        // Lies beside the four files so that the row counts also prove that sub-folders are left
        // out of the lists.
        MakeFixtureFolder(folder + "/a sub-folder");
        other = Fixture("other");
        WriteFixtureFile(other + "/other.txt");
        // Created last, when the environment and the fixture files are in place.
        manager = std::make_unique<CShellManager>();
    }
    void TearDown() override {
        // Reverse order of SetUp: the manager goes before the base fixture is taken down.
        manager.reset();
        NamespaceTest::TearDown();
    }

    // Runs the dialog modally and `body` inside it, then closes it.
    void RunDialog(const std::function<void(DialogProbe&)>& body) {
        DialogProbe dialog;
        // The application points at the dialog only while it runs; the pointer is cleared below
        // before the local dialog object is destroyed.
        theApp.mainWindow = &dialog;
        bool ran = false;
        // The body runs from the event loop inside DoModal, when the window and its controls
        // exist. A failed ASSERT directly in the body returns from the body alone, so EndDialog is
        // still reached and the test does not hang.
        QTimer::singleShot(0, [&] {
            body(dialog);
            ran = true;
            dialog.EndDialog(IDCANCEL);
        });
        dialog.DoModal();
        theApp.mainWindow = nullptr;
        // Catches a dialog that ended without running the body, in which case none of the body's
        // checks would have been made.
        EXPECT_TRUE(ran);
    }
    // Selects by path as a program would, and so triggers whatever the dialog does on a change of
    // selection. A failure here returns from this helper only; the calling test goes on.
    static void Select(DialogProbe& dialog, const std::string& path) {
        ASSERT_TRUE(dialog.folderTree.SelectFolderByPath(Wide(path).c_str(), FALSE)) << path;
    }
    // SendMessageW returns after the click has been handled, so the caller can check the result on
    // the next line. When the click opens the selection dialog, it returns only once that dialog
    // has been answered.
    static void Press(DialogProbe& dialog, int id) {
        SendMessageW(dialog.GetDlgItemHandle(id), BM_CLICK, 0, 0);
    }
    // The result stays empty when nothing is selected, which the test of the selection dialog
    // relies on.
    static CString SelectedPath(CShellTreeCtrlEx& tree) {
        CString path;
        tree.QueryItemPath(path);
        return path;
    }
    // Names the root item explicitly, so the answer does not depend on the selection.
    static CString RootPath(CShellTreeCtrlEx& tree) {
        CString path;
        tree.QueryItemPath(path, tree.GetRootItem());
        return path;
    }

    std::string home;
    std::string desktop;
    std::string folder;
    std::string other;
    std::unique_ptr<CShellManager> manager;
};

// The dialog's state before any user action: the Desktop is the root, it is selected and expanded,
// and its files already fill the right list.
TEST_F(MainDialogTest, StartsWithTheRootsFilesOnTheRightAndDefaultChecked) {
    RunDialog([&](DialogProbe& dialog) {
        EXPECT_EQ(RowNames(dialog.otherList), Names{u"on the desktop.txt"}) << "files only";
        EXPECT_TRUE(RowNames(dialog.projectList).empty());
        EXPECT_EQ(IsDlgButtonChecked(dialog.windowHandle, IDC_ROOT_DEFAULT), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog.windowHandle, IDC_ROOT_CUSTOM), BST_UNCHECKED);
        EXPECT_EQ(TextOf(dialog.GetDlgItemHandle(IDC_ROOT_PATH)), u"");
        EXPECT_EQ(dialog.rootChoice, 0);
        HTREEITEM root = dialog.folderTree.GetRootItem();
        EXPECT_EQ(dialog.folderTree.GetSelectedItem(), root);
        EXPECT_TRUE(dialog.folderTree.GetItemState(root, TVIS_EXPANDED) & TVIS_EXPANDED);
        // An empty set, not "(no set)": showing a folder for the first time already creates its
        // entry.
        EXPECT_EQ(SetOf(dialog.projectFiles, desktop), Names{});
        EXPECT_EQ(dialog.projectList.listMode, CProjectListCtrl::ModeProjectFiles);
        EXPECT_EQ(dialog.otherList.listMode, CProjectListCtrl::ModeOtherFiles);
    });
}

TEST_F(MainDialogTest, TheButtonsMoveTheSelectedFilesAndRewriteTheFoldersSet) {
    RunDialog([&](DialogProbe& dialog) {
        Select(dialog, folder);
        EXPECT_EQ(RowNames(dialog.otherList),
                  (Names{u"alpha.txt", u"beta.txt", u"delta.txt", u"gamma.txt"}));
        EXPECT_TRUE(RowNames(dialog.projectList).empty()) << "a folder seen for the first time";
        // The tree item carries its folder's set.
        CObject* entry = nullptr;
        ASSERT_TRUE(dialog.projectFiles.Lookup(Wide(folder).c_str(), entry));
        // This compares addresses, not names: the item's userWord is the very object stored in the
        // map, so a change made through one is seen through the other.
        EXPECT_EQ(dialog.folderTree.ItemRecordOf(dialog.folderTree.GetSelectedItem())->userWord,
                  reinterpret_cast<DWORD_PTR>(entry));

        // Rows 0 and 2 of alpha, beta, delta, gamma are alpha.txt and delta.txt. Picking rows that
        // are not adjacent shows that the row between them stays.
        SelectRows(dialog.otherList, {0, 2});
        Press(dialog, IDC_ADD_TO_PROJECT);
        EXPECT_EQ(RowNames(dialog.projectList), (Names{u"alpha.txt", u"delta.txt"}));
        // The moved rows arrive selected, so pressing the opposite button would take them straight
        // back.
        EXPECT_EQ(SelectedNames(dialog.projectList), (Names{u"alpha.txt", u"delta.txt"}));
        EXPECT_EQ(RowNames(dialog.otherList), (Names{u"beta.txt", u"gamma.txt"}));
        EXPECT_TRUE(SelectedNames(dialog.otherList).empty());
        EXPECT_EQ(SetOf(dialog.projectFiles, folder), (Names{u"alpha.txt", u"delta.txt"}));

        // Later: another folder, then this one again.
        Select(dialog, other);
        EXPECT_EQ(RowNames(dialog.otherList), Names{u"other.txt"});
        EXPECT_TRUE(RowNames(dialog.projectList).empty());
        Select(dialog, folder);
        EXPECT_EQ(RowNames(dialog.projectList), (Names{u"alpha.txt", u"delta.txt"}));
        EXPECT_EQ(RowNames(dialog.otherList), (Names{u"beta.txt", u"gamma.txt"}));

        // Row 1 of the left list is delta.txt; alpha.txt has to stay behind.
        SelectRows(dialog.projectList, {1});
        Press(dialog, IDC_REMOVE_FROM_PROJECT);
        EXPECT_EQ(RowNames(dialog.projectList), Names{u"alpha.txt"});
        EXPECT_EQ(RowNames(dialog.otherList), (Names{u"beta.txt", u"delta.txt", u"gamma.txt"}));
        EXPECT_EQ(SelectedNames(dialog.otherList), Names{u"delta.txt"});
        EXPECT_EQ(SetOf(dialog.projectFiles, folder), Names{u"alpha.txt"});

        // Nothing selected: nothing moves, and the set is still the left list's names.
        SelectRows(dialog.projectList, {});
        SelectRows(dialog.otherList, {});
        // A name is planted in the stored array without the dialog noticing. That it is gone after
        // a press shows that the set is rewritten from the left list even if no row moves.
        auto* set = static_cast<CStringArray*>(dialog.projectFiles[Wide(folder).c_str()]);
        set->Add(u"stray.txt");
        for (int button : {IDC_ADD_TO_PROJECT, IDC_REMOVE_FROM_PROJECT}) {
            Press(dialog, button);
            EXPECT_EQ(RowNames(dialog.projectList), Names{u"alpha.txt"});
            EXPECT_EQ(RowNames(dialog.otherList).size(), 3u);
            EXPECT_EQ(SetOf(dialog.projectFiles, folder), Names{u"alpha.txt"});
            // Planted again for the second button. The pointer is still good because the press
            // rewrites the same array object in place.
            set->Add(u"stray.txt");
        }
    });
}

// The set may hold names that no longer exist on disk. Showing the folder skips such a name but
// keeps it in the set; a press of a button then drops it.
TEST_F(MainDialogTest, AProjectFileDeletedOnDiskLeavesTheSetAtTheNextPress) {
    RunDialog([&](DialogProbe& dialog) {
        Select(dialog, folder);
        SelectRows(dialog.otherList, {0, 1});
        Press(dialog, IDC_ADD_TO_PROJECT);
        ASSERT_EQ(SetOf(dialog.projectFiles, folder), (Names{u"alpha.txt", u"beta.txt"}));
        ASSERT_EQ(unlink((folder + "/beta.txt").c_str()), 0);
        // Going to another folder and back makes the lists read the folder from disk again.
        Select(dialog, other);
        Select(dialog, folder);
        EXPECT_EQ(RowNames(dialog.projectList), Names{u"alpha.txt"});
        EXPECT_EQ(SetOf(dialog.projectFiles, folder), (Names{u"alpha.txt", u"beta.txt"}))
            << "until a button is pressed";
        // No row is selected by now, so the press moves nothing; its only effect is to rewrite the
        // set from the left list.
        Press(dialog, IDC_ADD_TO_PROJECT);
        EXPECT_EQ(SetOf(dialog.projectFiles, folder), Names{u"alpha.txt"});
    });
}

// The computer item has no file system folder to list, so the lists keep the rows of the folder
// shown before it.
TEST_F(MainDialogTest, AVirtualFolderLeavesTheListsAndTheButtonsDoNothing) {
    RunDialog([&](DialogProbe& dialog) {
        Select(dialog, folder);
        // A row is selected so that the press further down would have something to move if the
        // dialog did not refuse.
        SelectRows(dialog.otherList, {0});
        // Counted before the virtual item is selected, to prove that no key is added for it.
        const INT_PTR folders = dialog.projectFiles.GetCount();
        ASSERT_TRUE(dialog.folderTree.SelectFolderByPath(u"computer:///", FALSE));
        EXPECT_EQ(RowNames(dialog.otherList),
                  (Names{u"alpha.txt", u"beta.txt", u"delta.txt", u"gamma.txt"}));
        EXPECT_EQ(dialog.projectFiles.GetCount(), folders) << "no entry for a virtual folder";
        Press(dialog, IDC_ADD_TO_PROJECT);
        EXPECT_TRUE(RowNames(dialog.projectList).empty());
        EXPECT_EQ(RowNames(dialog.otherList).size(), 4u);
        EXPECT_EQ(SetOf(dialog.projectFiles, folder), Names{});
    });
}

// ---- Drag and drop ----------------------------------------------------------------------------

// The dialog's lists as a drag sees them: the start of a drag from a list (as its list view
// announces it), the URIs a drag offers, and the state both lists and the folder's set show.
class MainDialogDragTest : public MainDialogTest {
protected:
    // Sends the dialog the notification a list view sends its parent when the user starts
    // dragging, with the control id both in the header and as wParam. The item is the first
    // selected row, or -1 when no row is selected.
    static void BeginDrag(DialogProbe& dialog, CListCtrl& list) {
        NMLISTVIEW drag{};
        drag.hdr.hwndFrom = list.windowHandle;
        drag.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list.windowHandle));
        drag.hdr.code = LVN_BEGINDRAG;
        drag.iItem = list.GetNextItem(-1, LVNI_SELECTED);
        SendMessageW(dialog.windowHandle, WM_NOTIFY, drag.hdr.idFrom,
                     reinterpret_cast<LPARAM>(&drag));
    }
    // Drags the list's selected rows and lets `hand` play the user's part; the drag's data
    // lands in `offered`.
    static DWORD DragFrom(DialogProbe& dialog, CListCtrl& list,
                          const std::function<DWORD(const QMimeData&)>& hand,
                          QByteArray* offered = nullptr) {
        DWORD effect = 0;
        bool dragged = false;
        // While this object lives, a drag that starts is answered by the function instead of by a
        // mouse. The function sees the data, checks which list it came from and decides the effect
        // reported back.
        ScopedDragAnswer answer([&](HWND source, const QMimeData& data) {
            EXPECT_EQ(source, list.windowHandle);
            dragged = true;
            if (offered)
                *offered = data.data(QStringLiteral("text/uri-list"));
            effect = hand(data);
            return effect;
        });
        // The message is handled before this returns, so the effect and the offered bytes are
        // already set for the lines below.
        BeginDrag(dialog, list);
        // A drag that never began would leave the effect at zero, which equals DROPEFFECT_NONE,
        // and tests that expect a refusal would pass for the wrong reason.
        EXPECT_TRUE(dragged) << "no drag began";
        return effect;
    }
    // Builds the user's hand for DragFrom: the data goes to the target list, and the answer is
    // COPY when the drop was taken and NONE otherwise. With leave set, the drag goes away again
    // without a drop. The target is held by reference and must outlive the function.
    static std::function<DWORD(const QMimeData&)> DropOn(CListCtrl& target, bool leave = false) {
        return [&target, leave](const QMimeData& data) -> DWORD {
            return PlayDrop(target.windowHandle, data, leave).taken ? DROPEFFECT_COPY
                                                                    : DROPEFFECT_NONE;
        };
    }
    // A snapshot of what a drop could change. The defaulted comparison covers all five members, so
    // a single changed selection already makes two snapshots differ.
    struct Shown {
        Names left, right, leftSelected, rightSelected, set;
        bool operator==(const Shown&) const = default;
    };
    // The set is that of the work folder, whichever folder the tree has selected at the moment.
    Shown ShownBy(DialogProbe& dialog) {
        return {RowNames(dialog.projectList), RowNames(dialog.otherList),
                SelectedNames(dialog.projectList), SelectedNames(dialog.otherList),
                SetOf(dialog.projectFiles, folder)};
    }
    std::string UriOf(const std::string& name) const { return FileUriOf(folder + "/" + name); }
};

// The expected rows, selections and set are the same as in the button test for the same two rows,
// so dragging and pressing are held to one result.
TEST_F(MainDialogDragTest, RowsDroppedOnTheOtherListMoveAsItsButtonMovesThem) {
    RunDialog([&](DialogProbe& dialog) {
        Select(dialog, folder);
        SelectRows(dialog.otherList, {0, 2});
        // COPY says only that the list took the drop, as DropOn translates it; inside the dialog
        // the rows have moved.
        EXPECT_EQ(DragFrom(dialog, dialog.otherList, DropOn(dialog.projectList)), DROPEFFECT_COPY);
        EXPECT_EQ(RowNames(dialog.projectList), (Names{u"alpha.txt", u"delta.txt"}));
        EXPECT_EQ(SelectedNames(dialog.projectList), (Names{u"alpha.txt", u"delta.txt"}));
        EXPECT_EQ(RowNames(dialog.otherList), (Names{u"beta.txt", u"gamma.txt"}));
        EXPECT_TRUE(SelectedNames(dialog.otherList).empty());
        EXPECT_EQ(SetOf(dialog.projectFiles, folder), (Names{u"alpha.txt", u"delta.txt"}));

        // The moved rows come in selected: dragging them back returns both.
        EXPECT_EQ(DragFrom(dialog, dialog.projectList, DropOn(dialog.otherList)), DROPEFFECT_COPY);
        EXPECT_TRUE(RowNames(dialog.projectList).empty());
        EXPECT_EQ(RowNames(dialog.otherList),
                  (Names{u"alpha.txt", u"beta.txt", u"delta.txt", u"gamma.txt"}));
        EXPECT_EQ(SelectedNames(dialog.otherList), (Names{u"alpha.txt", u"delta.txt"}));
        EXPECT_EQ(SetOf(dialog.projectFiles, folder), Names{});
    });
}

TEST_F(MainDialogDragTest, ADragOffersTheRowsPathsAsCopyLocationWritesThem) {
    // The space after the escape matters: a hexadecimal escape goes on for as long as hexadecimal
    // digits follow, so "50" directly behind it would become part of it.
    const std::string odd = "caf\xe9 50%.txt"; // not UTF-8, and a percent sign
    WriteFixtureFile(folder + "/" + odd);
    RunDialog([&](DialogProbe& dialog) {
        Select(dialog, folder);
        const Names right = RowNames(dialog.otherList);
        // Fixes the sorted position of the odd name, after beta and before delta, since the rows
        // to drag are chosen by number below.
        ASSERT_EQ(right.size(), 5u);
        ASSERT_EQ(right[2], Wide(odd));
        SelectRows(dialog.otherList, {0, 2});
        QByteArray offered;
        QString text;
        // The hand reports COPY without playing a drop on either list, so any change in the dialog
        // would have to come from the source side of the drag.
        DragFrom(
            dialog, dialog.otherList,
            [&](const QMimeData& data) {
                text = data.text();
                return DROPEFFECT_COPY; // another program took it
            },
            &offered);
        // Each URI ends in a carriage return and line feed, the last one included.
        EXPECT_EQ(offered.toStdString(), UriOf("alpha.txt") + "\r\n" + UriOf(odd) + "\r\n");
        // The bytes traced: E9 becomes %E9, the space %20 and the percent sign %25, which gives
        // caf%E9%2050%25.txt.
        EXPECT_TRUE(offered.contains("/caf%E9%2050%25.txt\r\n")) << offered.toStdString();
        // The plain text separates its entries with a single line feed and has none at the end.
        // alpha.txt appears as a path, while the name that is not UTF-8 appears as its URI.
        EXPECT_EQ(text.toStdU16String(), Wide(folder + "/alpha.txt") + u"\n" + Wide(UriOf(odd)));
        // Nothing in the dialog changes.
        EXPECT_EQ(RowNames(dialog.otherList), right);
        EXPECT_EQ(SelectedNames(dialog.otherList), (Names{u"alpha.txt", Wide(odd)}));
        EXPECT_TRUE(RowNames(dialog.projectList).empty());
        EXPECT_EQ(SetOf(dialog.projectFiles, folder), Names{});
    });
}

TEST_F(MainDialogDragTest, DropsThatMoveNothingRefuseAndChangeNothing) {
    RunDialog([&](DialogProbe& dialog) {
        Select(dialog, folder);
        SelectRows(dialog.otherList, {1});
        Press(dialog, IDC_ADD_TO_PROJECT); // beta.txt on the left
        // With beta.txt moved, the right list holds alpha, delta and gamma, so rows 0 and 2 are
        // alpha.txt and gamma.txt.
        SelectRows(dialog.otherList, {0, 2});
        // Taken after the rows are selected, so that a refused drop also has to leave the
        // selection as it was.
        const Shown before = ShownBy(dialog);
        struct Case {
            const char* what;
            HWND target;
            bool leave;
        };
        for (const Case& each :
             {Case{"its own list", dialog.otherList.windowHandle, false},
              Case{"outside both lists", dialog.folderTree.windowHandle, false},
              Case{"Escape over the other list", dialog.projectList.windowHandle, true}}) {
            // Reset for each case, because the hand sets it only when the drag reaches it.
            bool entered = false;
            EXPECT_EQ(DragFrom(dialog, dialog.otherList,
                               [&](const QMimeData& data) -> DWORD {
                                   const DropOutcome outcome =
                                       PlayDrop(each.target, data, each.leave);
                                   entered = outcome.entered;
                                   return outcome.taken ? DROPEFFECT_COPY : DROPEFFECT_NONE;
                               }),
                      DROPEFFECT_NONE)
                << each.what;
            // The flag serves as the expected value too: only the other list accepts the drag on
            // entry, and that is the case where the drag then leaves. The other two targets refuse
            // it at once.
            EXPECT_EQ(entered, each.leave) << each.what << ": what the pointer shows";
            EXPECT_TRUE(ShownBy(dialog) == before) << each.what;
        }
    });
}

TEST_F(MainDialogDragTest, AnotherProgramsFilesOfTheShownFolderMoveAndTheRestIsIgnored) {
    // A lone E9 byte makes the name invalid as UTF-8, so the match has to work on the bytes of the
    // name.
    const std::string odd = "caf\xe9.txt";
    WriteFixtureFile(folder + "/" + odd);
    RunDialog([&](DialogProbe& dialog) {
        Select(dialog, folder);
        // alpha.txt is selected but not dropped. It must stay on the right, which shows that the
        // drop moves the files named in its data and not the selected rows.
        SelectRows(dialog.otherList, {0});
        // Of these lines only the first and the last name a file of the shown folder on this
        // computer. The last also covers "localhost" as the local host and an escape with
        // lower-case digits, %e9.
        const std::unique_ptr<QMimeData> mixed = UriListData({
            UriOf("beta.txt"),
            "# a comment line",
            FileUriOf(other + "/other.txt"),                    // another folder's file
            UriOf("a sub-folder"),                              // a folder
            UriOf("missing.txt"),                               // no such file
            "https://example.org/gamma.txt",                    // no file
            "file://elsewhere.example" + folder + "/gamma.txt", // another host
            "file://localhost" + folder + "/caf%e9.txt",
        });
        // One usable item is enough for the whole drop to be accepted; the items that do not fit
        // are passed over without an error.
        const DropOutcome added = PlayDrop(dialog.projectList.windowHandle, *mixed);
        EXPECT_TRUE(added.entered);
        EXPECT_TRUE(added.taken);
        EXPECT_EQ(RowNames(dialog.projectList), (Names{u"beta.txt", Wide(odd)}));
        EXPECT_EQ(RowNames(dialog.otherList), (Names{u"alpha.txt", u"delta.txt", u"gamma.txt"}));
        EXPECT_TRUE(SelectedNames(dialog.otherList).empty()) << "the dropped rows moved";
        EXPECT_EQ(SetOf(dialog.projectFiles, folder), (Names{u"beta.txt", Wide(odd)}));

        // Onto the right list, the dropped project files leave the project.
        const std::unique_ptr<QMimeData> back = UriListData({UriOf("beta.txt")});
        EXPECT_TRUE(PlayDrop(dialog.otherList.windowHandle, *back).taken);
        EXPECT_EQ(RowNames(dialog.projectList), Names{Wide(odd)});
        EXPECT_EQ(SetOf(dialog.projectFiles, folder), Names{Wide(odd)});

        // Items that are no files of the shown folder's other list: the pointer says no.
        const Shown before = ShownBy(dialog);
        // The first group holds nothing that is a file of the shown folder. The second names one
        // that is, but it is already in the list it is dropped on. Both have to be refused on
        // entry, before any drop.
        for (const std::vector<std::string>& uris :
             {std::vector<std::string>{FileUriOf(other + "/other.txt"), UriOf("a sub-folder"),
                                       "https://example.org/alpha.txt"},
              std::vector<std::string>{UriOf(odd)}}) { // already a project file
            const std::unique_ptr<QMimeData> ignored = UriListData(uris);
            const DropOutcome outcome = PlayDrop(dialog.projectList.windowHandle, *ignored);
            EXPECT_FALSE(outcome.entered) << uris.front();
            EXPECT_FALSE(outcome.taken) << uris.front();
            EXPECT_TRUE(ShownBy(dialog) == before) << uris.front();
        }
    });
}

// A drop, as a button, moves nothing while the lists show another folder than the tree's (the
// selected one was removed).
TEST_F(MainDialogDragTest, NothingMovesWhileTheListsShowAnotherFolderThanTheTree) {
    const std::string gone = Fixture("gone");
    WriteFixtureFile(gone + "/gone.txt");
    RunDialog([&](DialogProbe& dialog) {
        Select(dialog, gone);
        // The item handle is kept because the folder will be gone from disk by the time it is
        // selected again.
        const HTREEITEM goneItem = dialog.folderTree.GetSelectedItem();
        Select(dialog, folder);
        std::filesystem::remove_all(gone);
        // Selecting by handle moves the tree to the removed folder. The lists cannot show it, so
        // they keep the rows of the work folder.
        dialog.folderTree.SelectItem(goneItem);
        SelectRows(dialog.otherList, {0});
        const Shown before = ShownBy(dialog);
        EXPECT_EQ(DragFrom(dialog, dialog.otherList, DropOn(dialog.projectList)),
                  static_cast<DWORD>(DROPEFFECT_NONE));
        EXPECT_TRUE(ShownBy(dialog) == before);
        // The entry dates from the first visit and is still empty: no name of the work folder was
        // written under the key of the removed one.
        EXPECT_EQ(SetOf(dialog.projectFiles, gone), Names{});
    });
}

TEST_F(MainDialogTest, FolderPathsAreExactKeysWhileNamesMatchAsTheFileSystemComparesThem) {
    // The two folder names differ in case only, so the test needs a file system for its fixture
    // that tells case apart.
    const std::string upper = Fixture("Case");
    const std::string lower = Fixture("case");
    for (const std::string& each : {upper, lower})
        WriteFixtureFile(each + "/Notes.TXT");
    WriteFixtureFile(upper + "/\u00c4pfel.txt");
    for (const bool folding : {false, true}) {
        SCOPED_TRACE(folding ? "a file system that folds case" : "a case-telling file system");
        // Filled only in the folding pass and given the one folder. Declared outside the dialog's
        // run, it lasts until the dialog has closed and goes at the end of the pass.
        std::optional<CaseFoldingFileSystem> folds;
        if (folding)
            folds.emplace(upper);
        RunDialog([&](DialogProbe& dialog) {
            Select(dialog, upper);
            // The names are planted while the folder is shown, and in another case than on disk.
            // They have no effect until the folder is left and selected again.
            auto* set = static_cast<CStringArray*>(dialog.projectFiles[Wide(upper).c_str()]);
            ASSERT_NE(set, nullptr);
            set->Add(u"notes.txt");
            set->Add(u"\u00e4pfel.txt"); // another case of a letter beyond A to Z: never a match
            // The lower-case folder holds a file of the same name. If its path were matched
            // without regard to case, the names just planted would put that file on the left.
            Select(dialog, lower);
            EXPECT_TRUE(RowNames(dialog.projectList).empty()) << "another folder's key";
            EXPECT_EQ(RowNames(dialog.otherList), Names{u"Notes.TXT"});
            Select(dialog, upper);
            if (folding) {
                // notes.txt matches Notes.TXT because only letters from A to Z differ. The planted
                // name with the small umlaut does not match the file with the capital one, so that
                // file stays on the right.
                EXPECT_EQ(RowNames(dialog.projectList), Names{u"Notes.TXT"});
                EXPECT_EQ(RowNames(dialog.otherList), Names{u"\u00c4pfel.txt"});
            } else {
                // Without folding neither planted name equals a file name exactly, so both files
                // count as other files.
                EXPECT_TRUE(RowNames(dialog.projectList).empty());
                EXPECT_EQ(RowNames(dialog.otherList), (Names{u"Notes.TXT", u"\u00c4pfel.txt"}));
            }
        });
    }
}

// Where the file system tells case apart, Notes.txt, notes.txt and NOTES.TXT are three files:
// each moves alone, none shows in both lists, and the set is exactly the left list's names, also
// after the folder is shown again.
TEST_F(MainDialogTest, CaseVariantsOfANameMoveAloneWhereTheFileSystemTellsCaseApart) {
    const std::string variants = Fixture("variants");
    for (const char* name : {"Notes.txt", "notes.txt", "NOTES.TXT"})
        WriteFixtureFile(variants + "/" + name);
    // One press and the lists expected after it. The steps build on each other: each starts from
    // the lists the one before it left, so their order cannot be changed freely.
    struct Step {
        int button;
        const char16_t* moved;
        Names left;
        Names right;
    };
    // Capital letters sort before small ones here, which gives NOTES.TXT, Notes.txt, notes.txt.
    // That is why NOTES.TXT stands first on the left after the fourth step although it was added
    // last.
    const Step steps[] = {
        {IDC_ADD_TO_PROJECT, u"Notes.txt", {u"Notes.txt"}, {u"NOTES.TXT", u"notes.txt"}},
        {IDC_ADD_TO_PROJECT, u"notes.txt", {u"Notes.txt", u"notes.txt"}, {u"NOTES.TXT"}},
        {IDC_REMOVE_FROM_PROJECT, u"notes.txt", {u"Notes.txt"}, {u"NOTES.TXT", u"notes.txt"}},
        {IDC_ADD_TO_PROJECT, u"NOTES.TXT", {u"NOTES.TXT", u"Notes.txt"}, {u"notes.txt"}},
        {IDC_REMOVE_FROM_PROJECT, u"Notes.txt", {u"NOTES.TXT"}, {u"Notes.txt", u"notes.txt"}},
    };
    RunDialog([&](DialogProbe& dialog) {
        Select(dialog, variants);
        for (const Step& step : steps) {
            SCOPED_TRACE(Bytes(step.moved));
            // The rows to move are in the list opposite the one the button fills: the right list
            // for adding, the left list for removing.
            CProjectListCtrl& source =
                step.button == IDC_ADD_TO_PROJECT ? dialog.otherList : dialog.projectList;
            // Looked up afresh in every step, since the moves before it shift the rows.
            const int row = RowOf(source, step.moved);
            // Must hold before the selection: row -1 would select all rows of the list and move
            // the variants together.
            ASSERT_GE(row, 0);
            SelectRows(source, {row});
            Press(dialog, step.button);
            EXPECT_EQ(RowNames(dialog.projectList), step.left);
            EXPECT_EQ(RowNames(dialog.otherList), step.right);
            EXPECT_EQ(SetOf(dialog.projectFiles, variants), step.left);
            // Leaving and returning rebuilds both lists from the disk and the stored set, which
            // checks that the set alone is enough to tell the variants apart.
            Select(dialog, other);
            Select(dialog, variants);
            EXPECT_EQ(RowNames(dialog.projectList), step.left) << "shown again";
            EXPECT_EQ(RowNames(dialog.otherList), step.right) << "shown again";
        }
    });
}

// A project file renamed in case only: where the file system folds case it is the same file and
// stays in the project; where it tells case apart it is another name, one of the other files.
void ExpectARenameInCaseKeepsTheFileOnlyWhereCaseFolds(DialogProbe& dialog,
                                                       const std::string& volume,
                                                       const std::string& elsewhere, bool folds) {
    // The function makes its own files, so it can run on a prepared folder as well as on a mounted
    // volume. It returns nothing because the ASSERT macros can only leave a void function.
    WriteFixtureFile(volume + "/Notes.txt");
    WriteFixtureFile(volume + "/other.txt");
    ASSERT_TRUE(dialog.folderTree.SelectFolderByPath(Wide(volume).c_str(), FALSE));
    SelectRows(dialog.otherList, {RowOf(dialog.otherList, u"Notes.txt")});
    SendMessageW(dialog.GetDlgItemHandle(IDC_ADD_TO_PROJECT), BM_CLICK, 0, 0);
    ASSERT_EQ(RowNames(dialog.projectList), Names{u"Notes.txt"});
    ASSERT_EQ(RowNames(dialog.otherList), Names{u"other.txt"});
    // Renamed directly on disk: the dialog still shows Notes.txt, and the set holds that spelling.
    ASSERT_EQ(std::rename((volume + "/Notes.txt").c_str(), (volume + "/NOTES.TXT").c_str()), 0);
    // The visit to the other folder is what makes the second selection read the new name.
    ASSERT_TRUE(dialog.folderTree.SelectFolderByPath(Wide(elsewhere).c_str(), FALSE));
    ASSERT_TRUE(dialog.folderTree.SelectFolderByPath(Wide(volume).c_str(), FALSE));
    if (folds) {
        // The left list shows the name as it now is on disk, not the spelling kept in the set.
        EXPECT_EQ(RowNames(dialog.projectList), Names{u"NOTES.TXT"});
        EXPECT_EQ(RowNames(dialog.otherList), Names{u"other.txt"});
    } else {
        // The set still says Notes.txt, which no longer equals any file name, so the renamed file
        // appears on the right.
        EXPECT_TRUE(RowNames(dialog.projectList).empty());
        EXPECT_EQ(RowNames(dialog.otherList), (Names{u"NOTES.TXT", u"other.txt"}));
    }
    // A transfer of a name the target shows in another case moves nothing where case folds.
    SelectRows(dialog.otherList, {RowOf(dialog.otherList, u"other.txt")});
    SendMessageW(dialog.GetDlgItemHandle(IDC_ADD_TO_PROJECT), BM_CLICK, 0, 0);
    // The press rewrites the set from the left list, so the old spelling disappears either way.
    // With folding the set holds NOTES.TXT and the file just added; without it only other.txt is
    // left.
    EXPECT_EQ(SetOf(dialog.projectFiles, volume),
              folds ? (Names{u"NOTES.TXT", u"other.txt"}) : (Names{u"other.txt"}));
}

TEST_F(MainDialogTest, ARenameInCaseKeepsAProjectFileOnlyWhereTheFileSystemFoldsCase) {
    for (const bool folding : {false, true}) {
        SCOPED_TRACE(folding ? "a file system that folds case" : "a case-telling file system");
        // Each pass has its own folder, so the files left by the first pass cannot affect the
        // second.
        const std::string volume = Fixture(folding ? "folding" : "telling");
        std::optional<CaseFoldingFileSystem> folds;
        if (folding)
            folds.emplace(volume);
        RunDialog([&](DialogProbe& dialog) {
            ExpectARenameInCaseKeepsTheFileOnlyWhereCaseFolds(dialog, volume, other, folding);
        });
    }
}

TEST_F(MainDialogTest, OnAMountedVfatVolumeNamesMatchWithAToZFolded) {
    // The mount object lives for the whole test, so the volume outlasts the dialog that shows it.
    const VfatMount vfat;
    // Where no such volume can be mounted the test is skipped with the reason instead of failing.
    if (!vfat.Mounted())
        GTEST_SKIP() << "no vfat volume to test on: " << vfat.Problem();
    RunDialog([&](DialogProbe& dialog) {
        // The expectation is fixed to folding, and the folder visited in between lies outside the
        // volume.
        ExpectARenameInCaseKeepsTheFileOnlyWhereCaseFolds(dialog, vfat.Path(), other, true);
    });
}

// When the tree's selected folder cannot be shown (it was removed), the lists still show the
// folder before it: the buttons move none of its rows, and no set takes its names.
TEST_F(MainDialogTest, TheButtonsDoNothingWhileTheListsShowAnotherFolderThanTheTree) {
    const std::string gone = Fixture("gone");
    WriteFixtureFile(gone + "/gone.txt");
    RunDialog([&](DialogProbe& dialog) {
        Select(dialog, gone);
        // Kept while the folder still exists; the item can be selected by its handle later, when
        // its path leads nowhere.
        const HTREEITEM goneItem = dialog.folderTree.GetSelectedItem();
        Select(dialog, folder);
        SelectRows(dialog.otherList, {0, 1});
        Press(dialog, IDC_ADD_TO_PROJECT);
        ASSERT_EQ(SetOf(dialog.projectFiles, folder), (Names{u"alpha.txt", u"beta.txt"}));
        std::filesystem::remove_all(gone);

        dialog.folderTree.SelectItem(goneItem);
        // Confirms the setting of the test: the tree has moved to the removed folder while the
        // lists, checked next, have not followed.
        ASSERT_EQ(SelectedPath(dialog.folderTree), CString(Wide(gone).c_str()));
        const Names left = RowNames(dialog.projectList);
        const Names right = RowNames(dialog.otherList);
        ASSERT_EQ(left, (Names{u"alpha.txt", u"beta.txt"})) << "the lists show the folder before";
        for (int button : {IDC_ADD_TO_PROJECT, IDC_REMOVE_FROM_PROJECT}) {
            // A row is selected in both lists before each press, so either button would have
            // something to move if it were not held back.
            SelectRows(dialog.projectList, {0});
            SelectRows(dialog.otherList, {0});
            Press(dialog, button);
            EXPECT_EQ(RowNames(dialog.projectList), left);
            EXPECT_EQ(RowNames(dialog.otherList), right);
            // Both sets are checked, because a wrong transfer could write the shown names under
            // the removed folder's key or alter the set of the folder they belong to.
            EXPECT_EQ(SetOf(dialog.projectFiles, gone), Names{});
            EXPECT_EQ(SetOf(dialog.projectFiles, folder), left);
        }
    });
}

TEST_F(MainDialogTest, CustomThenCancelChecksDefaultAgainAndChangesNothing) {
    RunDialog([&](DialogProbe& dialog) {
        // Shows afterwards that the selection dialog really came up; otherwise the checks inside
        // the answer would be skipped without a trace.
        bool asked = false;
        // Queued before the press, since the press returns only when the selection dialog has
        // closed.
        WhenTheSelectionDialogIsUp([&](HWND selection, CShellTreeCtrlEx& tree) {
            asked = true;
            EXPECT_FALSE(IsWindowEnabled(dialog.windowHandle)) << "modal over the main dialog";
            // Nothing chosen before: the file system's root, selected and expanded.
            EXPECT_EQ(SelectedPath(tree), CString(u"/"));
            EXPECT_TRUE(tree.GetItemState(tree.GetSelectedItem(), TVIS_EXPANDED) & TVIS_EXPANDED);
            EXPECT_EQ(tree.treeOptions, TREEEX_REMOVABLE_BUTTONS);
            SendMessageW(GetDlgItem(selection, IDCANCEL), BM_CLICK, 0, 0);
        });
        Press(dialog, IDC_ROOT_CUSTOM);
        EXPECT_TRUE(asked);
        EXPECT_TRUE(IsWindowEnabled(dialog.windowHandle));
        // The click had already moved the check to Custom, so cancelling has to move it back as
        // well as leave the stored choice alone.
        EXPECT_EQ(IsDlgButtonChecked(dialog.windowHandle, IDC_ROOT_DEFAULT), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog.windowHandle, IDC_ROOT_CUSTOM), BST_UNCHECKED);
        EXPECT_EQ(dialog.rootChoice, 0);
        EXPECT_TRUE(dialog.customRootPath.IsEmpty());
        EXPECT_EQ(TextOf(dialog.GetDlgItemHandle(IDC_ROOT_PATH)), u"");
        // The root is still the Desktop, whose path in this fixture is the Desktop folder in the
        // test's home.
        EXPECT_EQ(RootPath(dialog.folderTree), CString(Wide(desktop).c_str()));
        EXPECT_EQ(RowNames(dialog.otherList), Names{u"on the desktop.txt"});
    });
}

TEST_F(MainDialogTest, CustomRootsTheTreeAtTheChosenFolderAndDefaultReturnsToTheDesktop) {
    RunDialog([&](DialogProbe& dialog) {
        WhenTheSelectionDialogIsUp([&](HWND selection, CShellTreeCtrlEx& tree) {
            // Choosing in the selection dialog means selecting an item in its tree; OK then takes
            // the path of that item.
            ASSERT_TRUE(tree.SelectFolderByPath(Wide(folder).c_str(), TRUE));
            SendMessageW(GetDlgItem(selection, IDOK), BM_CLICK, 0, 0);
        });
        Press(dialog, IDC_ROOT_CUSTOM);
        const CString chosen(Wide(folder).c_str());
        EXPECT_EQ(dialog.rootChoice, 1);
        EXPECT_EQ(dialog.customRootPath, chosen);
        EXPECT_EQ(TextOf(dialog.GetDlgItemHandle(IDC_ROOT_PATH)), Wide(folder));
        EXPECT_EQ(RootPath(dialog.folderTree), chosen);
        // The new root is also the selected item, and this is what makes the lists follow it.
        EXPECT_EQ(dialog.folderTree.GetSelectedItem(), dialog.folderTree.GetRootItem());
        EXPECT_EQ(RowNames(dialog.otherList).size(), 4u) << "the lists follow the new root";

        // Clicking the present choice again does nothing.
        Press(dialog, IDC_ROOT_CUSTOM);
        // No answer was queued for this second press, so a selection dialog opened by it would
        // have stayed up and the test would not have got here.
        EXPECT_EQ(dialog.rootChoice, 1);

        Press(dialog, IDC_ROOT_DEFAULT);
        EXPECT_EQ(dialog.rootChoice, 0);
        EXPECT_EQ(TextOf(dialog.GetDlgItemHandle(IDC_ROOT_PATH)), u"");
        // Going back to Default asks nothing: the tree returns to the Desktop at once and the path
        // shown beside the buttons is cleared.
        EXPECT_EQ(RootPath(dialog.folderTree), CString(Wide(desktop).c_str()));
        EXPECT_EQ(RowNames(dialog.otherList), Names{u"on the desktop.txt"});
        EXPECT_EQ(dialog.customRootPath, chosen) << "kept for the next Custom";

        // Custom again opens on the folder chosen before.
        CString offered;
        // Only reads the path the dialog opens on, then cancels, so the choice stays at Default.
        WhenTheSelectionDialogIsUp([&](HWND selection, CShellTreeCtrlEx& tree) {
            offered = SelectedPath(tree);
            SendMessageW(GetDlgItem(selection, IDCANCEL), BM_CLICK, 0, 0);
        });
        Press(dialog, IDC_ROOT_CUSTOM);
        EXPECT_EQ(offered, chosen);
        EXPECT_EQ(dialog.rootChoice, 0);
    });
}

TEST_F(MainDialogTest, OkOnAVirtualItemChoosesCustomWithAnEmptyPath) {
    RunDialog([&](DialogProbe& dialog) {
        WhenTheSelectionDialogIsUp([&](HWND selection, CShellTreeCtrlEx& tree) {
            // The computer item can be selected but has no path in the file system, so OK hands
            // back an empty one.
            ASSERT_TRUE(tree.SelectFolderByPath(u"computer:///", FALSE));
            SendMessageW(GetDlgItem(selection, IDOK), BM_CLICK, 0, 0);
        });
        Press(dialog, IDC_ROOT_CUSTOM);
        // OK counts as a choice even without a path. An empty root path stands for the Desktop, so
        // Custom is checked while the tree keeps the root it had.
        EXPECT_EQ(dialog.rootChoice, 1);
        EXPECT_TRUE(dialog.customRootPath.IsEmpty());
        EXPECT_EQ(TextOf(dialog.GetDlgItemHandle(IDC_ROOT_PATH)), u"");
        EXPECT_EQ(RootPath(dialog.folderTree), CString(Wide(desktop).c_str()));
        EXPECT_EQ(IsDlgButtonChecked(dialog.windowHandle, IDC_ROOT_CUSTOM), BST_CHECKED);
    });
}

using SelRootFolderDlgTest = MainDialogTest;

TEST_F(SelRootFolderDlgTest, OpensOnTheGivenPathAndAnswersOnlyAfterOk) {
    // The path given, the button pressed, the path selected when the dialog opens and the path
    // held after it closes. The last two are separate because cancelling keeps a missing path
    // although nothing was selected for it.
    struct Case {
        const char* name;
        std::string given;
        int button;
        std::u16string selectedAtStart;
        std::u16string answer;
    };
    // This folder is never created, so its path leads nowhere from the start.
    const std::string gone = folder + "/no longer here";
    for (const Case& test : {
             Case{"the chosen folder, OK", folder, IDOK, Wide(folder), Wide(folder)},
             Case{"a missing folder selects nothing", gone, IDOK, u"", u""},
             Case{"Cancel keeps the path given", folder, IDCANCEL, Wide(folder), Wide(folder)},
             Case{"Cancel keeps even a missing one", gone, IDCANCEL, u"", Wide(gone)},
         }) {
        SCOPED_TRACE(test.name);
        CSelRootFolderDlg selection;
        EXPECT_STREQ(selection.GetRuntimeClass()->className, "CSelRootFolderDlg");
        EXPECT_TRUE(selection.IsKindOf(&CDialog::classCDialog));
        selection.selectedPath = Wide(test.given).c_str();
        // A text that no case expects, so an answer that never ran is not mistaken for an empty
        // selection.
        std::u16string selectedAtStart = u"(not run)";
        bool scrolledIntoView = false;
        WhenTheSelectionDialogIsUp([&](HWND dialog, CShellTreeCtrlEx& tree) {
            selectedAtStart = SelectedPath(tree).GetString();
            if (HTREEITEM item = tree.GetSelectedItem()) {
                RECT rect{};
                // The message expects the item handle in the first bytes of the rectangle it is
                // about to fill. Copying the bytes does this without treating the rectangle as
                // another type.
                std::memcpy(&rect, &item, sizeof item);
                // The message returns zero for an item that is not visible, so a non-zero result
                // means the dialog has opened the parents and scrolled to the selected folder.
                // TRUE asks for the rectangle of the text alone.
                scrolledIntoView = SendMessageW(tree.windowHandle, TVM_GETITEMRECT, TRUE,
                                                reinterpret_cast<LPARAM>(&rect)) != 0;
            }
            // With the focus on OK, Enter accepts the folder the dialog opened on.
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));
            EXPECT_EQ(TextOf(tree.windowHandle), u"Folders") << "its name for a screen reader";
            SendMessageW(GetDlgItem(dialog, test.button), BM_CLICK, 0, 0);
        });
        EXPECT_EQ(selection.DoModal(), test.button);
        EXPECT_EQ(selectedAtStart, test.selectedAtStart);
        // An item in view is expected exactly when a folder is selected at the start; for the
        // missing folder there is no item to ask about and the flag stays false.
        EXPECT_EQ(scrolledIntoView, !test.selectedAtStart.empty());
        // OK replaces the path with that of the selected item, which is empty if none is selected.
        // Cancel leaves it as it was given.
        EXPECT_EQ(std::u16string(selection.selectedPath.GetString()), test.answer);
    }
}

} // namespace
