// Windows as objects behind handles: creation and destruction messages, dead handles, classes,
// slots, subclassing and relations.

#include <QTest>

#include <set>

#include "tests/win/WindowTestSupport.h"

namespace {

using WindowLifetimeTest = WindowTest;

// Reduces the message log to the two destruction messages of the given windows, in the order they
// were logged. Messages of other windows are left out, so a test can compare the whole result with
// an expected sequence.
std::vector<std::pair<HWND, UINT>> LifecycleOf(const std::set<HWND>& windows) {
    std::vector<std::pair<HWND, UINT>> order;
    for (const LoggedMessage& logged : MessageLog())
        if (windows.count(logged.window) &&
            (logged.message == WM_DESTROY || logged.message == WM_NCDESTROY))
            order.emplace_back(logged.window, logged.message);
    return order;
}

TEST_F(WindowLifetimeTest, CreationSendsNcCreateThenCreateWithTheCreateStruct) {
    int parameter = 7;
    struct Seen {
        LPVOID params = nullptr;
        int cx = 0;
        LONG style = 0;
        std::u16string name;
    } seen;
    TestWindowHandler() = [&seen](HWND, UINT message, WPARAM, LPARAM lParam) {
        if (message == WM_CREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            // The values are copied while WM_CREATE is being handled, the name into a string of
            // its own, so the checks below don't depend on the CREATESTRUCTW outliving the
            // message.
            seen = {create->lpCreateParams, create->cx, create->style, create->lpszName};
        }
        return std::optional<LRESULT>();
    };
    HWND window = Track(CreateWindowExW(0, kTestWindowClass, u"Made", WS_OVERLAPPED | WS_CAPTION, 0,
                                        0, 120, 80, nullptr, nullptr, nullptr, &parameter));
    ASSERT_TRUE(window);
    // Stops the test here if messages are missing, since the next lines index the log directly.
    ASSERT_GE(MessageLog().size(), 2u);
    EXPECT_EQ(MessageLog()[0].message, WM_NCCREATE);
    EXPECT_EQ(MessageLog()[1].message, WM_CREATE);
    EXPECT_EQ(seen.params, &parameter);
    EXPECT_EQ(seen.cx, 120);
    EXPECT_EQ(seen.style, static_cast<LONG>(WS_OVERLAPPED | WS_CAPTION));
    EXPECT_EQ(seen.name, u"Made");
    WCHAR text[16] = {};
    EXPECT_EQ(GetWindowTextW(window, text, 16), 4);
    EXPECT_EQ(std::u16string(text), u"Made");
    EXPECT_EQ(WidgetOfWindow(window)->windowTitle(), QStringLiteral("Made"));
    EXPECT_FALSE(IsWindowVisible(window)) << "WS_VISIBLE was not asked for";
}

TEST_F(WindowLifetimeTest, HandlesOfADestroyedTreeStayInvalid) {
    HWND parent = MakeTopLevel();
    HWND child = MakeChild(parent, 1);
    HWND sibling = MakeChild(parent, 2);
    HWND grandchild = MakeChild(child, 3);
    ASSERT_TRUE(IsWindow(grandchild));
    // The count includes all four windows of the tree, so it must fall by exactly four although
    // DestroyWindow is called with the parent alone.
    const int before = LiveWindowCount();

    EXPECT_TRUE(DestroyWindow(parent));
    // Every public call must refuse a dead handle in its own way: false, null or 0.
    for (HWND dead : {parent, child, sibling, grandchild}) {
        EXPECT_FALSE(IsWindow(dead));
        EXPECT_FALSE(WidgetOfWindow(dead));
        EXPECT_EQ(SendMessageW(dead, WM_GETTEXTLENGTH, 0, 0), 0);
        EXPECT_FALSE(SetWindowTextW(dead, u"x"));
        EXPECT_FALSE(PostMessageW(dead, WM_APP, 0, 0));
        EXPECT_FALSE(DestroyWindow(dead));
        EXPECT_FALSE(ShowWindow(dead, SW_SHOW));
        EXPECT_EQ(GetWindowLongPtrW(dead, GWLP_USERDATA), 0);
        // GetWindowLongPtrW returns 0 for an empty slot as well, so the error code is what tells a
        // dead window from an unset value.
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        EXPECT_FALSE(GetParent(dead));
        RECT rect{};
        EXPECT_FALSE(GetClientRect(dead, &rect));
    }
    EXPECT_EQ(LiveWindowCount(), before - 4);
    // A new window never takes an old handle.
    HWND fresh = MakeTopLevel();
    for (HWND dead : {parent, child, sibling, grandchild})
        EXPECT_NE(fresh, dead);
}

// Windows made after others have gone take over their storage; the old handles must still be
// refused and must never reach the new windows.
TEST_F(WindowLifetimeTest, ADeadHandleNeverReachesAWindowMadeInItsPlace) {
    std::vector<HWND> dead;
    std::set<HWND> seen;
    // Each window is gone before the next is made, which gives storage the chance to be reused
    // round after round. The set catches a handle that is handed out twice.
    for (int round = 0; round < 20; ++round) {
        HWND window = MakeTopLevel();
        ASSERT_TRUE(window);
        EXPECT_TRUE(seen.insert(window).second) << "a handle came back in round " << round;
        ASSERT_TRUE(SetWindowTextW(window, u"old"));
        ASSERT_TRUE(DestroyWindow(window));
        dead.push_back(window);
    }
    std::vector<HWND> fresh;
    // These twenty stay alive together, so a mix-up with an old handle would have a live window to
    // hit.
    for (int count = 0; count < 20; ++count) {
        fresh.push_back(MakeTopLevel());
        ASSERT_TRUE(SetWindowTextW(fresh.back(), u"new"));
    }
    for (HWND window : fresh)
        EXPECT_FALSE(seen.count(window));
    // With the log emptied, any entry after the loop must come from a call on a dead handle.
    MessageLog().clear();
    for (HWND window : dead) {
        EXPECT_FALSE(IsWindow(window));
        EXPECT_FALSE(SetWindowTextW(window, u"stale"));
        EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        EXPECT_EQ(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0), 0);
    }
    EXPECT_TRUE(MessageLog().empty()) << "a dead handle's message reached a live window";
    for (HWND window : fresh) {
        WCHAR text[8] = {};
        // The texts must still be "new"; a "stale" here would mean that a write through an old
        // handle got through.
        EXPECT_EQ(GetWindowTextW(window, text, 8), 3);
        EXPECT_EQ(std::u16string(text), u"new");
        DestroyWindow(window);
    }
}

TEST_F(WindowLifetimeTest, DestroyGoesParentFirstThenNcDestroyChildrenFirst) {
    HWND parent = MakeTopLevel();
    HWND child = MakeChild(parent, 1);
    HWND grandchild = MakeChild(child, 2);
    MessageLog().clear();
    DestroyWindow(parent);
    const auto order = LifecycleOf({parent, child, grandchild});
    // WM_DESTROY runs down the tree, so a parent hears of it before its children do. WM_NCDESTROY
    // then runs back up, which makes it a window's last message, sent after those of all its
    // descendants.
    const std::vector<std::pair<HWND, UINT>> expected{
        {parent, WM_DESTROY},       {child, WM_DESTROY},   {grandchild, WM_DESTROY},
        {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
}

TEST_F(WindowLifetimeTest, OwnedWindowsAreDestroyedWithTheirOwner) {
    HWND owner = MakeTopLevel();
    HWND owned = MakeTopLevel(WS_POPUP | WS_CAPTION, 100, 100, owner);
    EXPECT_EQ(GetParent(owned), owner) << "a popup's parent is its owner";
    EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
    // Ownership is not parenthood: GetParent names the owner, yet IsChild denies the relation.
    // Destroying the owner still takes the owned window along.
    EXPECT_FALSE(IsChild(owner, owned));
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(owned));
}

// One way for a window procedure to refuse creation: the message it answers and the result that
// means failure, which is -1 for WM_CREATE but FALSE for WM_NCCREATE.
struct CreateFailure {
    const char* name;
    UINT failingMessage;
    LRESULT failure;
};

class CreateFailureTest : public WindowTest, public ::testing::WithParamInterface<CreateFailure> {};

TEST_P(CreateFailureTest, AFailedCreationLeavesNoWindow) {
    const CreateFailure failure = GetParam();
    HWND parent = MakeTopLevel();
    // Installed only after the parent exists, because the handler answers for every window and
    // would make the parent's creation fail too.
    TestWindowHandler() = [failure](HWND, UINT message, WPARAM, LPARAM) {
        return message == failure.failingMessage ? std::optional<LRESULT>(failure.failure)
                                                 : std::nullopt;
    };
    const int before = LiveWindowCount();
    HWND window = CreateWindowExW(0, kTestWindowClass, u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                  parent, nullptr, nullptr, nullptr);
    EXPECT_FALSE(window);
    EXPECT_EQ(LiveWindowCount(), before);
    ASSERT_FALSE(MessageLog().empty());
    EXPECT_EQ(MessageLog().back().message, WM_NCDESTROY) << "the half-made window was destroyed";
    // The failed child must also be unlinked, or the parent would keep a handle to a window that
    // no longer exists.
    EXPECT_FALSE(GetWindow(parent, GW_CHILD)) << "the parent lost the child again";
}

// The lambda turns each case's name into the test's suffix. GoogleTest requires these to be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Failures, CreateFailureTest,
                         ::testing::Values(CreateFailure{"CreateMinusOne", WM_CREATE, -1},
                                           CreateFailure{"NcCreateFalse", WM_NCCREATE, FALSE}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowLifetimeTest, CreationFailsForUnknownClassesAndOrphanChildren) {
    EXPECT_FALSE(
        CreateWindowExW(0, u"NoSuchClass", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    // A WS_CHILD window needs a live parent: neither null nor the handle of a destroyed window
    // will do.
    EXPECT_FALSE(CreateWindowExW(0, kTestWindowClass, u"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr,
                                 nullptr, nullptr));
    HWND dead = MakeTopLevel();
    DestroyWindow(dead);
    EXPECT_FALSE(CreateWindowExW(0, kTestWindowClass, u"", WS_CHILD, 0, 0, 1, 1, dead, nullptr,
                                 nullptr, nullptr));
}

TEST_F(WindowLifetimeTest, WindowDestroyedInsideItsOwnHandlersFailsCleanly) {
    // Destroyed inside WM_CREATE: creation reports failure.
    TestWindowHandler() = [](HWND window, UINT message, WPARAM, LPARAM) {
        if (message == WM_CREATE) {
            DestroyWindow(window);
            EXPECT_FALSE(SetWindowTextW(window, u"after"));
            // Zero normally lets creation go on, so the failure must come from noticing that the
            // window has died, not from this result.
            return std::optional<LRESULT>(0);
        }
        return std::optional<LRESULT>();
    };
    EXPECT_FALSE(CreateWindowExW(0, kTestWindowClass, u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr));

    // Destroyed inside a message from Qt input, with its widget in the middle of the event.
    HWND window = nullptr;
    TestWindowHandler() = [&window](HWND target, UINT message, WPARAM, LPARAM) {
        // The window variable is captured by reference and stays null until the child is made, so
        // creation messages pass through untouched.
        if (target == window && message == WM_LBUTTONDOWN) {
            // Takes down the whole tree from inside a child's own message. The handler still holds
            // the target's handle afterwards, and default handling must answer 0 for it.
            DestroyWindow(GetAncestorTopLevel(target));
            EXPECT_EQ(DefWindowProcW(target, message, 0, 0), 0);
            return std::optional<LRESULT>(0);
        }
        return std::optional<LRESULT>();
    };
    HWND top = MakeTopLevel(WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE);
    window = MakeChild(top, 1);
    QWidget* widget = WidgetOfWindow(window);
    // The click is a press followed by a release to the same widget, so the widget object has to
    // outlast the press during which its window is destroyed.
    QTest::mouseClick(widget, Qt::LeftButton, {}, CentreOf(window));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(IsWindow(top));
}

TEST_F(WindowLifetimeTest, ChildrenDestroyedFromTheParentsDestroyHandlerAreNotDestroyedTwice) {
    HWND parent = MakeTopLevel();
    HWND child = MakeChild(parent, 1);
    // Starts as TRUE, so a FALSE at the end proves both that the handler ran and that the nested
    // call was refused.
    BOOL nestedResult = TRUE;
    TestWindowHandler() = [&](HWND window, UINT message, WPARAM, LPARAM) {
        // The parent's WM_DESTROY comes before the child's, so the child is still waiting for its
        // own destruction when the handler asks for it. It must get each destruction message once,
        // not once per request.
        if (window == parent && message == WM_DESTROY)
            nestedResult = DestroyWindow(child);
        return std::optional<LRESULT>();
    };
    MessageLog().clear();
    DestroyWindow(parent);
    EXPECT_FALSE(nestedResult);
    EXPECT_EQ(LoggedOf(WM_NCDESTROY, child).size(), 1u);
    EXPECT_EQ(LoggedOf(WM_DESTROY, child).size(), 1u);
}

LRESULT SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Holds the procedure that SubclassProc replaced. It must be set before a message is sent to the
// subclassed window, since SubclassProc passes everything on to it.
WNDPROC previousProc = nullptr;
std::vector<UINT> subclassSaw;

LRESULT SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    subclassSaw.push_back(message);
    // The added 100 shows in the result that the message went through both procedures: the
    // handler's 5 comes back as 105.
    if (message == WM_APP)
        return 100 + CallWindowProcW(previousProc, window, message, wParam, lParam);
    return CallWindowProcW(previousProc, window, message, wParam, lParam);
}

TEST_F(WindowLifetimeTest, SubclassingChainsToThePreviousProcedure) {
    HWND window = MakeTopLevel();
    TestWindowHandler() = [](HWND, UINT message, WPARAM, LPARAM) {
        return message == WM_APP ? std::optional<LRESULT>(5) : std::nullopt;
    };
    const LONG_PTR original = GetWindowLongPtrW(window, GWLP_WNDPROC);
    previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(previousProc), original);
    // The list lives outside the test, so it is emptied here; the comparison below expects exactly
    // one entry.
    subclassSaw.clear();
    MessageLog().clear();
    EXPECT_EQ(SendMessageW(window, WM_APP, 0, 0), 105);
    EXPECT_EQ(subclassSaw, std::vector<UINT>{WM_APP});
    EXPECT_EQ(LoggedOf(WM_APP).size(), 1u) << "the old procedure saw it through CallWindowProcW";
    // Text still reaches the class procedure's default handling.
    SetWindowTextW(window, u"Through");
    EXPECT_EQ(GetWindowTextLengthW(window), 7);
    // Puts the class procedure back before the null test, so the last check can tell that the
    // refused call left the slot as it was.
    SetWindowLongPtrW(window, GWLP_WNDPROC, original);
    EXPECT_EQ(SetWindowLongPtrW(window, GWLP_WNDPROC, 0), 0) << "a null procedure is refused";
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), original);
}

TEST_F(WindowLifetimeTest, SlotsHoldTheirValues) {
    HWND parent = MakeTopLevel();
    HWND child = MakeChild(parent, 42);
    EXPECT_EQ(GetWindowLongPtrW(child, GWLP_ID), 42);
    EXPECT_EQ(GetDlgCtrlID(child), 42);
    // SetWindowLongPtrW returns the value it replaces, here the 0 of an unused slot.
    EXPECT_EQ(SetWindowLongPtrW(child, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtrW(child, GWLP_USERDATA), 1234);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE)) & (WS_CHILD | WS_VISIBLE),
              WS_CHILD | WS_VISIBLE);
    EXPECT_EQ(GetWindowLongPtrW(child, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(parent));
    // Two pointer-sized extra slots.
    EXPECT_EQ(SetWindowLongPtrW(child, 0, 11), 0);
    // Extra slots are addressed by byte offset, so with eight-byte pointers the second one starts
    // at 8.
    EXPECT_EQ(SetWindowLongPtrW(child, static_cast<int>(sizeof(LONG_PTR)), 22), 0);
    EXPECT_EQ(GetWindowLongPtrW(child, 0), 11);
    EXPECT_EQ(GetWindowLongPtrW(child, static_cast<int>(sizeof(LONG_PTR))), 22);
    // Zero is also a valid slot value, so the error is cleared first and then read to see that the
    // index was refused.
    SetLastError(0);
    // Two slots fill the bytes below this offset, so a read that starts here is already out of
    // range.
    EXPECT_EQ(GetWindowLongPtrW(child, 2 * static_cast<int>(sizeof(LONG_PTR))), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
    // The style slot drives the widget.
    SetWindowLongPtrW(child, GWL_STYLE, GetWindowLongPtrW(child, GWL_STYLE) | WS_DISABLED);
    EXPECT_FALSE(WidgetOfWindow(child)->isEnabled());
    EXPECT_FALSE(IsWindowEnabled(child));
}

// Notifications and control state read a window through single lookups; each must answer what
// the public calls answer, for every kind of window and for a dead handle.
TEST_F(WindowLifetimeTest, CombinedLookupsAgreeWithThePublicCalls) {
    HWND owner = MakeTopLevel();
    HWND owned = MakeTopLevel(WS_POPUP | WS_CAPTION, 100, 100, owner);
    // A top-level window can store an id, but the lookups below must still report 0 for it, not 9.
    SetWindowLongPtrW(owned, GWLP_ID, 9);
    HWND child = MakeChild(owner, 42);
    SetWindowLongPtrW(child, 0, 77);
    HWND dead = MakeChild(owner, 43);
    DestroyWindow(dead);
    // Covers a plain top-level window, an owned popup, a child and a destroyed child, each of
    // which takes a different answer.
    for (HWND window : {owner, owned, child, dead}) {
        // The odd starting value shows whether NotificationParent writes the id in every case, the
        // dead handle included.
        UINT_PTR id = 12345;
        EXPECT_EQ(NotificationParent(window, &id), GetParent(window));
        EXPECT_EQ(id, static_cast<UINT_PTR>(GetDlgCtrlID(window)));
        // Cleared before each of the two reads, so that their error codes can be compared along
        // with their values.
        SetLastError(0);
        const LONG_PTR first = FirstExtraPointer(window);
        const DWORD firstError = GetLastError();
        SetLastError(0);
        EXPECT_EQ(first, GetWindowLongPtrW(window, 0));
        EXPECT_EQ(firstError, GetLastError());
    }
    UINT_PTR id = 0;
    EXPECT_EQ(NotificationParent(child, &id), owner);
    EXPECT_EQ(id, 42u);
    EXPECT_EQ(NotificationParent(owned, &id), owner) << "a popup notifies its owner";
    EXPECT_EQ(id, 0u) << "a window without a parent has no control id";
    EXPECT_EQ(FirstExtraPointer(child), 77);
}

// The first extra pointer comes from the window's slot: a slot taken again answers for its new
// window alone, and writes through SetWindowLongPtrW show at once, an overlapping one included.
TEST_F(WindowLifetimeTest, TheFirstExtraPointerFollowsTheSlotsWindow) {
    // The static makes registration run once per process, as a repeated run of this test would
    // otherwise fail with the class already existing.
    static const bool registered = [] {
        // No extra bytes are requested, so a window of this class has no first extra pointer to
        // read.
        WNDCLASSW bare{};
        bare.lpfnWndProc = DefWindowProcW;
        bare.lpszClassName = u"QuillmereTestBareWindow";
        return RegisterClassW(&bare) != 0;
    }();
    ASSERT_TRUE(registered);
    HWND owner = MakeTopLevel();
    HWND child = MakeChild(owner, 5);
    SetWindowLongPtrW(child, 0, 99);
    ASSERT_EQ(FirstExtraPointer(child), 99);
    DestroyWindow(child);
    // The freed slot goes to the next window, one without extra bytes.
    HWND bare = CreateWindowExW(0, u"QuillmereTestBareWindow", u"", WS_OVERLAPPED, 0, 0, 10, 10,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(bare, nullptr);
    SetLastError(0);
    // The 99 of the previous window must not show through: this window has no slot at index 0, and
    // the error says so.
    EXPECT_EQ(FirstExtraPointer(bare), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
    SetLastError(0);
    EXPECT_EQ(FirstExtraPointer(child), 0);
    // The old child's handle gets a different error from the bare window's, even if both stand for
    // the same storage.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    DestroyWindow(bare);
    // And then to one with fresh, zeroed bytes.
    HWND next = MakeChild(owner, 6);
    SetLastError(0);
    EXPECT_EQ(FirstExtraPointer(next), 0);
    // A zero with no error is a real value, unlike the two zeros above.
    EXPECT_EQ(GetLastError(), 0u);
    SetWindowLongPtrW(next, 0, 0x1111);
    // Offset 4 lies inside the first slot when slots have eight bytes. On a little-endian machine
    // the write fills that slot's upper half, so 0x1111 becomes 0x222200001111. A separately kept
    // copy of the pointer would miss this.
    SetWindowLongPtrW(next, 4, 0x2222);
    EXPECT_EQ(FirstExtraPointer(next), GetWindowLongPtrW(next, 0));
    EXPECT_NE(FirstExtraPointer(next), 0x1111) << "the overlapping write shows";
}

TEST_F(WindowLifetimeTest, ClassNamesIgnoreAsciiCase) {
    WNDCLASSW duplicate{};
    duplicate.lpfnWndProc = DefWindowProcW;
    // Differs from the test class's name only in case, so registration must be refused.
    duplicate.lpszClassName = u"quillmeretestwindow";
    EXPECT_EQ(RegisterClassW(&duplicate), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    HWND window = Track(CreateWindowExW(0, u"QUILLMERETESTWINDOW", u"", WS_OVERLAPPED, 0, 0, 10, 10,
                                        nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(window);
    WCHAR name[64] = {};
    GetClassNameW(window, name, 64);
    // The window was created with the upper-case spelling, but the name comes back as it was
    // registered.
    EXPECT_EQ(std::u16string(name), kTestWindowClass);
    EXPECT_FALSE(UnregisterClassW(kTestWindowClass, nullptr)) << "the class still has a window";
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);

    WNDCLASSW own{};
    own.lpfnWndProc = DefWindowProcW;
    own.lpszClassName = u"QuillmereShortLived";
    const ATOM atom = RegisterClassW(&own);
    ASSERT_NE(atom, 0);
    WNDCLASSW info{};
    EXPECT_TRUE(GetClassInfoW(nullptr, u"quillmereshortlived", &info));
    EXPECT_EQ(info.lpfnWndProc, DefWindowProcW);
    // The atom stands in for the class name, packed into the name pointer by MAKEINTRESOURCEW.
    HWND byAtom = CreateWindowExW(0, MAKEINTRESOURCEW(atom), u"", WS_OVERLAPPED, 0, 0, 5, 5,
                                  nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(byAtom);
    // Has to come before UnregisterClassW, which refuses while a window of the class exists.
    DestroyWindow(byAtom);
    EXPECT_TRUE(UnregisterClassW(u"QUILLMERESHORTLIVED", nullptr));
    EXPECT_FALSE(GetClassInfoW(nullptr, u"QuillmereShortLived", &info));
}

TEST_F(WindowLifetimeTest, RelationsFollowCreationOrder) {
    HWND parent = MakeTopLevel();
    HWND first = MakeChild(parent, 1);
    HWND second = MakeChild(parent, 2);
    HWND inner = MakeChild(second, 3);
    // Siblings are linked in the order they were made: GW_CHILD gives the oldest, and GW_HWNDNEXT
    // leads to newer ones until it ends in null.
    EXPECT_EQ(GetWindow(parent, GW_CHILD), first);
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
    EXPECT_EQ(GetWindow(second, GW_HWNDPREV), first);
    EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetWindow(first, GW_HWNDLAST), second);
    EXPECT_EQ(GetDlgItem(parent, 2), second);
    EXPECT_EQ(GetDlgItem(parent, 3), nullptr) << "only direct children are dialog items";
    EXPECT_TRUE(IsChild(parent, inner));
    EXPECT_FALSE(IsChild(first, inner));
    EXPECT_EQ(GetParent(inner), second);
    // Climbs from the inner window through the second child to the window at the top.
    EXPECT_EQ(GetAncestorTopLevel(inner), parent);
    // Qt mirrors the tree.
    EXPECT_EQ(WidgetOfWindow(inner)->parentWidget(), WidgetOfWindow(second));
    EXPECT_TRUE(WidgetOfWindow(parent)->isWindow());
    EXPECT_EQ(WindowOfWidget(WidgetOfWindow(inner)), inner);
    DestroyWindow(first);
    // With the first child gone, the second must move up to the head of the parent's list.
    EXPECT_EQ(GetWindow(parent, GW_CHILD), second);
}

TEST_F(WindowLifetimeTest, TopLevelStylesShapeTheQtWindow) {
    HWND fixed = MakeTopLevel(WS_POPUP | WS_CAPTION | WS_SYSMENU, 200, 100);
    QWidget* fixedWidget = WidgetOfWindow(fixed);
    // Without WS_THICKFRAME the user may not resize the window, which Qt expresses as equal
    // minimum and maximum sizes.
    EXPECT_EQ(fixedWidget->minimumSize(), fixedWidget->maximumSize()) << "no sizing border";
    EXPECT_TRUE(fixedWidget->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(fixedWidget->windowFlags() & Qt::WindowMinimizeButtonHint);

    HWND sizable =
        MakeTopLevel(WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX, 200, 100);
    QWidget* sizableWidget = WidgetOfWindow(sizable);
    EXPECT_NE(sizableWidget->minimumSize(), sizableWidget->maximumSize());
    EXPECT_TRUE(sizableWidget->windowFlags() & Qt::WindowMinimizeButtonHint);
    // Each button depends on its own style bit: WS_MINIMIZEBOX was given and a maximize box was
    // not.
    EXPECT_FALSE(sizableWidget->windowFlags() & Qt::WindowMaximizeButtonHint);
    RECT client{};
    GetClientRect(sizable, &client);
    // The client area has the full size asked for; the caption and sizing border take nothing from
    // it.
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 100);
}

TEST_F(WindowLifetimeTest, ShowEnableAndGeometryReachTheWidget) {
    HWND top = MakeTopLevel(WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME);
    HWND child = MakeChild(top, 1, 5, 6, 50, 20, 0);
    QWidget* widget = WidgetOfWindow(child);
    EXPECT_TRUE(widget->isHidden());
    // ShowWindow returns whether the window was visible before, not whether it worked, so FALSE is
    // right for the first show.
    EXPECT_FALSE(ShowWindow(child, SW_SHOW));
    EXPECT_FALSE(widget->isHidden());
    EXPECT_FALSE(IsWindowVisible(child)) << "its parent is still hidden";
    ShowWindow(top, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(child));
    // The message comes from the child's own ShowWindow; showing the parent makes the child
    // visible without sending it a second one.
    EXPECT_EQ(LoggedOf(WM_SHOWWINDOW, child).size(), 1u);

    // EnableWindow returns whether the window was disabled before the call, so disabling an
    // enabled window gives FALSE.
    EXPECT_FALSE(EnableWindow(child, FALSE));
    EXPECT_FALSE(widget->isEnabled());
    EXPECT_TRUE(EnableWindow(child, TRUE)) << "it was disabled";
    EXPECT_TRUE(widget->isEnabled());

    MoveWindow(child, 30, 40, 70, 25, TRUE);
    EXPECT_EQ(widget->geometry(), QRect(30, 40, 70, 25));
    POINT origin{0, 0};
    ClientToScreen(child, &origin);
    POINT back = origin;
    // Going from the child to the screen and back into the parent cancels the window's place on
    // screen, which leaves the child's offset of 30, 40.
    ScreenToClient(top, &back);
    EXPECT_EQ(back.x, 30);
    EXPECT_EQ(back.y, 40);
    RECT rect{};
    GetWindowRect(child, &rect);
    EXPECT_EQ(rect.left, origin.x);
    // A RECT's right edge is exclusive, so right minus left is the width of 70.
    EXPECT_EQ(rect.right - rect.left, 70);

    ShowWindow(top, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(top));
    ShowWindow(top, SW_RESTORE);
    EXPECT_FALSE(IsIconic(top));
}

} // namespace

namespace {

// The hook is a free function without captures, so it reports to the test through these two
// variables.
HWND hookedWindow = nullptr;
bool hookRanBeforeAnyMessage = false;

void RecordingCreationHook(HWND window, const CREATESTRUCTW* create) {
    hookedWindow = window;
    // True only if nothing was logged yet, the creation data was passed and the handle already
    // works. The log must therefore be empty when the window is made.
    hookRanBeforeAnyMessage = MessageLog().empty() && create && IsWindow(window);
}

TEST_F(WindowLifetimeTest, TheCreationHookSeesEachWindowBeforeItsFirstMessage) {
    hookedWindow = nullptr;
    const WindowCreationHook previous = SetWindowCreationHook(RecordingCreationHook);
    HWND window = MakeTopLevel();
    // The earlier hook is put back before the checks, so the second window is made without the
    // recording one.
    SetWindowCreationHook(previous);
    EXPECT_EQ(hookedWindow, window);
    EXPECT_TRUE(hookRanBeforeAnyMessage);
    // Reset so that any further call of the hook would show as a handle here.
    hookedWindow = nullptr;
    MakeChild(window, 1);
    EXPECT_FALSE(hookedWindow) << "removed again";
}

} // namespace
