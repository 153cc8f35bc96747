// Pop-up menus: their items, the default item, and TrackPopupMenu's modal loop with a real Qt
// menu driven by keys, and with the test hook that answers in the user's place.
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "platform/win/MenuApi.h"
#include "tests/win/WindowTestSupport.h"

namespace {

// Each test gets an active owner window and a fresh four-item menu: command 11 at position 0, a
// separator, the greyed command 12, and command 13 at position 3. The tests rely on both the ids
// and these positions. TearDown then compares the number of live menus with the count from before
// the menu was made.
class MenuTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Counted before CreatePopupMenu, so the menu made here must be gone again for the numbers
        // to match in TearDown.
        menusAtStart = LiveMenuCount();
        owner = MakeTopLevel();
        ShowAndActivate(owner);
        menu = CreatePopupMenu();
        ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 11, u"&Open"));
        ASSERT_TRUE(AppendMenuW(menu, MF_SEPARATOR, 0, nullptr));
        ASSERT_TRUE(AppendMenuW(menu, MF_STRING | MF_GRAYED, 12, u"Grey"));
        ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 13, u"Last"));
    }
    void TearDown() override {
        DestroyMenu(menu);
        EXPECT_EQ(LiveMenuCount(), menusAtStart) << "a menu outlived its test";
        WindowTest::TearDown();
    }
    // Presses the keys in the menu that TrackPopupMenu opens, once it is up.
    static void PressInNextMenu(std::vector<Qt::Key> keys) {
        // TrackPopupMenu blocks until the menu closes, so the keys are queued beforehand and the
        // timer fires inside its modal loop. The lambda copies the keys because this function has
        // returned by then.
        QTimer::singleShot(0, [keys] {
            QWidget* popup = QApplication::activePopupWidget();
            if (!popup) {
                ADD_FAILURE() << "no menu is open";
                return;
            }
            for (Qt::Key key : keys)
                QTest::keyClick(popup, key);
        });
    }

    int menusAtStart = 0;
    HWND owner = nullptr;
    HMENU menu = nullptr;
};

TEST_F(MenuTest, ItemsAndTheDefaultItem) {
    EXPECT_EQ(GetMenuItemCount(menu), 4);
    EXPECT_EQ(GetMenuItemID(menu, 0), 11u);
    EXPECT_EQ(GetMenuItemID(menu, 1), 0u) << "a separator";
    EXPECT_EQ(GetMenuState(menu, 12, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(GetMenuState(menu, 99, MF_BYCOMMAND), static_cast<UINT>(-1));
    WCHAR text[8];
    EXPECT_EQ(GetMenuStringW(menu, 3, text, 8, MF_BYPOSITION), 4);
    EXPECT_EQ(std::u16string(text), u"Last");
    // Three places hold two characters and the terminating null, so the result is 2.
    EXPECT_EQ(GetMenuStringW(menu, 11, text, 3, MF_BYCOMMAND), 2) << "cut to the buffer";

    EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), static_cast<UINT>(-1)) << "none yet";
    ASSERT_TRUE(SetMenuDefaultItem(menu, 13, FALSE));
    EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), 13u);
    // With TRUE the answer is a position and not an id: command 13 sits at position 3.
    EXPECT_EQ(GetMenuDefaultItem(menu, TRUE, 0), 3u);
    // A greyed item may be made the default, but the plain lookup then finds nothing; only
    // GMDI_USEDISABLED reports it.
    ASSERT_TRUE(SetMenuDefaultItem(menu, 12, FALSE));
    EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), static_cast<UINT>(-1)) << "disabled";
    EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, GMDI_USEDISABLED), 12u);
    EXPECT_FALSE(SetMenuDefaultItem(menu, 99, FALSE));

    // A sub-menu belongs to its menu and goes with it.
    HMENU sub = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(sub, MF_STRING, 21, u"Inner"));
    ASSERT_TRUE(
        InsertMenuW(menu, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"More"));
    EXPECT_EQ(GetSubMenu(menu, 0), sub);
    EXPECT_EQ(GetMenuItemID(menu, 0), static_cast<UINT>(-1));
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(sub));
    EXPECT_FALSE(DestroyMenu(menu)) << "a destroyed menu's handle stays invalid";
    // The test has destroyed the fixture's menu, so a new one takes its place for TearDown to
    // destroy.
    menu = CreatePopupMenu();
}

TEST_F(MenuTest, TheRealMenuReturnsTheChosenCommandOrZeroOnEscape) {
    MessageLog().clear();
    PressInNextMenu({Qt::Key_Escape});
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 20, 20, 0, owner, nullptr), 0);
    const auto opened = LoggedOf(WM_INITMENUPOPUP, owner);
    ASSERT_EQ(opened.size(), 1u) << "the owner hears of the menu before it opens";
    EXPECT_EQ(opened[0].wParam, reinterpret_cast<WPARAM>(menu));

    // Down skips the separator and the greyed item.
    PressInNextMenu({Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
    // The first Down lands on command 11 and the second on 13, passing positions 1 and 2.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 20, 20, 0, owner, nullptr), 13);

    // Without TPM_RETURNCMD the choice reaches the owner as WM_COMMAND.
    MessageLog().clear();
    PressInNextMenu({Qt::Key_Down, Qt::Key_Return});
    EXPECT_EQ(TrackPopupMenu(menu, 0, 20, 20, 0, owner, nullptr), TRUE);
    // The queue is emptied before the log is read, so a WM_COMMAND that was posted is counted too.
    PumpPendingMessages();
    const auto commands = LoggedOf(WM_COMMAND, owner);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wParam), 11);
}

TEST_F(MenuTest, TheHookAnswersInTheUsersPlace) {
    std::vector<POINT> seen;
    SetMenuTrackingHook([&](HMENU shown, POINT position, HWND by) -> UINT {
        EXPECT_EQ(shown, menu);
        EXPECT_EQ(by, owner);
        seen.push_back(position);
        return 13;
    });
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 5, 7, 0, owner, nullptr), 13);
    // The hook holds a reference to the local vector, so it is removed before the test ends.
    SetMenuTrackingHook({});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].x, 5);
    EXPECT_EQ(seen[0].y, 7);
    // The hook is gone and no key is queued, so a menu that did open would wait here for input.
    // Zero has to come back without one.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 5, 7, 0, nullptr, nullptr), 0) << "no owner";
}

} // namespace
