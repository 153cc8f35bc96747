// Message delivery, default handling, painting, icons and cursors.

#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>

#include <string>

#include "platform/win/QtHandles.h"
#include "platform/win/ResourceApi.h"
#include "tests/win/WindowTestSupport.h"

namespace {

using MessagesTest = WindowTest;

// The number belongs to the name with case ignored: the lower-case spelling gets the first number
// back, while a different name gets another. Null and empty names yield 0, which lies outside the
// registered range and so can signal failure.
TEST_F(MessagesTest, RegisteredMessagesAreStablePerNameWithoutCase) {
    const UINT first = RegisterWindowMessageW(u"QUILLMERE_TEST_MESSAGE");
    EXPECT_GE(first, FIRST_REGISTERED_MESSAGE);
    EXPECT_EQ(RegisterWindowMessageW(u"quillmere_test_message"), first);
    const UINT other = RegisterWindowMessageW(u"QUILLMERE_OTHER_MESSAGE");
    EXPECT_GE(other, FIRST_REGISTERED_MESSAGE);
    EXPECT_NE(other, first);
    EXPECT_EQ(RegisterWindowMessageW(nullptr), 0u);
    EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
}

TEST_F(MessagesTest, PostedMessagesWaitForThePumpAndKeepTheirOrder) {
    HWND window = MakeTopLevel();
    HWND doomed = MakeTopLevel();
    ASSERT_TRUE(PostMessageW(window, WM_APP, 1, 10));
    // This message sits between the two for the other window, so dropping it must not disturb
    // their order.
    ASSERT_TRUE(PostMessageW(doomed, WM_APP, 9, 9));
    ASSERT_TRUE(PostMessageW(window, WM_APP, 2, 20));
    DestroyWindow(doomed);
    EXPECT_TRUE(LoggedOf(WM_APP).empty()) << "posting does not deliver";
    PumpPendingMessages();
    const auto delivered = LoggedOf(WM_APP);
    // Three messages were posted and two arrive: first the one with 1 and 10, then the one with 2
    // and 20.
    ASSERT_EQ(delivered.size(), 2u) << "the message for the destroyed window is dropped";
    EXPECT_EQ(delivered[0].wParam, 1u);
    EXPECT_EQ(delivered[1].lParam, 20);
    EXPECT_EQ(delivered[0].window, window);
}

TEST_F(MessagesTest, PostedMessagesAreDeliveredByARunningEventLoop) {
    HWND window = MakeTopLevel();
    QEventLoop loop;
    TestWindowHandler() = [&loop](HWND, UINT message, WPARAM, LPARAM) {
        if (message == WM_APP)
            loop.quit();
        // An empty optional leaves the message to the normal handling; a value would be taken as
        // the procedure's answer.
        return std::optional<LRESULT>();
    };
    PostMessageW(window, WM_APP, 0, 0);
    // If the message never arrives, the loop still ends after two seconds, and the count below
    // fails instead of the test hanging.
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(LoggedOf(WM_APP).size(), 1u);
}

TEST_F(MessagesTest, TextTravelsThroughTheProcedureAndIsCutToTheBuffer) {
    HWND window = MakeTopLevel();
    MessageLog().clear();
    EXPECT_TRUE(SetWindowTextW(window, u"Caption text"));
    EXPECT_EQ(LoggedOf(WM_SETTEXT).size(), 1u);
    EXPECT_EQ(WidgetOfWindow(window)->windowTitle(), QStringLiteral("Caption text"));
    EXPECT_EQ(GetWindowTextLengthW(window), 12);
    // Filled with x so that the null has to be written by the call. Five places give four
    // characters, "Capt", and the terminator.
    WCHAR small[5] = {u'x', u'x', u'x', u'x', u'x'};
    EXPECT_EQ(GetWindowTextW(window, small, 5), 4);
    EXPECT_EQ(std::u16string(small), u"Capt");
    // With room for nothing, not even a null, the call reports 0 characters.
    EXPECT_EQ(GetWindowTextW(window, small, 0), 0);
    // A procedure that keeps WM_SETTEXT for itself keeps the old text.
    TestWindowHandler() = [](HWND, UINT message, WPARAM, LPARAM) {
        return message == WM_SETTEXT ? std::optional<LRESULT>(TRUE) : std::nullopt;
    };
    // The handler answers WM_SETTEXT itself, so default handling never stores the new text and the
    // length stays at the 12 of "Caption text".
    SetWindowTextW(window, u"Ignored");
    EXPECT_EQ(GetWindowTextLengthW(window), 12);
}

// Closing the Qt widget is turned into WM_SYSCOMMAND with SC_CLOSE, which leads to a single
// WM_CLOSE. The window goes only if that message reaches default handling, so a procedure that
// answers WM_CLOSE keeps its window alive.
TEST_F(MessagesTest, TheCloseBoxClosesThroughSysCommandAndClose) {
    struct Case {
        bool procedureKeepsClose;
        bool survives;
    };
    for (const Case& test : {Case{false, false}, Case{true, true}}) {
        HWND window = MakeTopLevel();
        // The case is captured by value, so the handler doesn't depend on the loop variable.
        TestWindowHandler() = [test](HWND, UINT message, WPARAM, LPARAM) {
            return message == WM_CLOSE && test.procedureKeepsClose ? std::optional<LRESULT>(0)
                                                                   : std::nullopt;
        };
        MessageLog().clear();
        WidgetOfWindow(window)->close();
        PumpPendingMessages();
        ASSERT_FALSE(LoggedOf(WM_SYSCOMMAND).empty());
        // Windows uses the low four bits of wParam for itself, so they are masked off before the
        // command is compared.
        EXPECT_EQ(LoggedOf(WM_SYSCOMMAND).front().wParam & 0xFFF0, SC_CLOSE);
        EXPECT_EQ(LoggedOf(WM_CLOSE).size(), 1u);
        EXPECT_EQ(IsWindow(window) != FALSE, test.survives);
    }
}

// A 32 x 32 icon of one colour, as XPM rows.
const char* const* SolidXpm(const char* colourLine) {
    // XPM data is an array of plain pointers, so the strings need an owner that outlives the call.
    // The static vectors provide it, but each call refills them: a result holds only until the
    // next call.
    static std::vector<std::string> rows;
    static std::vector<const char*> pointers;
    // The header gives width, height, number of colours and characters per pixel. The colour line
    // must define the character r, as the 32 pixel rows use nothing else.
    rows = {"32 32 1 1", colourLine};
    for (int row = 0; row < 32; ++row)
        rows.emplace_back(32, 'r');
    // Pointers are taken only once all 34 rows are in place, because a growing vector moves its
    // strings and would leave earlier pointers dangling.
    pointers.clear();
    for (const std::string& row : rows)
        pointers.push_back(row.c_str());
    return pointers.data();
}

TEST_F(MessagesTest, PaintEventsArriveAsWmPaintAndDrawIconPaintsThroughTheDc) {
    RegisterIconResource(501, SolidXpm("r c #FF0000"));
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(501));
    ASSERT_TRUE(icon);
    EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(501)), icon) << "loaded icons are shared";
    HWND window = MakeTopLevel(WS_OVERLAPPED | WS_CAPTION, 64, 64);
    BOOL drew = FALSE;
    TestWindowHandler() = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window, &paint);
        drew = DrawIcon(dc, 8, 8, icon);
        EndPaint(window, &paint);
        return 0;
    };
    // Grabbing renders the widget at once, without showing it, and so runs the WM_PAINT handler
    // before the next line.
    const QImage image = WidgetOfWindow(window)->grab().toImage();
    EXPECT_TRUE(drew);
    // Drawn at 8, 8, a 32-pixel icon covers 8 to 39 in both directions, so 20, 20 lies inside it
    // and 2, 2 outside.
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(2, 2), QColor(Qt::red));
    // Outside a paint event a device context paints nowhere.
    PAINTSTRUCT paint{};
    HDC outside = BeginPaint(window, &paint);
    ASSERT_TRUE(outside);
    EXPECT_FALSE(DrawIcon(outside, 0, 0, icon));
    EXPECT_TRUE(EndPaint(window, &paint));
    EXPECT_FALSE(EndPaint(window, &paint)) << "a context ends once";
    EXPECT_TRUE(DestroyIcon(icon)) << "destroying a shared icon is harmless";
    // DestroyIcon reported success on the shared icon, yet the handle still leads to it.
    EXPECT_TRUE(IconOfHandle(icon));
}

TEST_F(MessagesTest, SetRedrawHoldsPaintingUntilItIsTurnedBackOn) {
    HWND window = MakeTopLevel(WS_OVERLAPPED | WS_CAPTION, 80, 60);
    // A hidden widget gets no paint events, so the window has to be on screen for the counts to
    // mean anything.
    ShowAndActivate(window);
    auto paints = [] { return LoggedOf(WM_PAINT).size(); };
    SendMessageW(window, WM_SETREDRAW, FALSE, 0);
    EXPECT_TRUE(IsRedrawSuspended(window));
    EXPECT_FALSE(WidgetOfWindow(window)->updatesEnabled());
    // Paints from showing the window are dropped, leaving only what happens while redrawing is
    // held.
    MessageLog().clear();
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpPendingMessages();
    EXPECT_EQ(paints(), 0u);
    SendMessageW(window, WM_SETREDRAW, TRUE, 0);
    EXPECT_FALSE(IsRedrawSuspended(window));
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // No messages are pumped after RedrawWindow, so the paint must have happened inside that call.
    EXPECT_GE(paints(), 1u) << "RDW_UPDATENOW paints at once";
}

TEST_F(MessagesTest, IconsBehindHandles) {
    HICON stock = LoadIconW(nullptr, MAKEINTRESOURCEW(IDI_APPLICATION_ID));
    ASSERT_TRUE(stock);
    EXPECT_FALSE(IconOfHandle(stock)->isNull());
    EXPECT_FALSE(LoadIconW(nullptr, MAKEINTRESOURCEW(4321)));

    RegisterIconResource(502, SolidXpm("r c #0000FF"));
    HICON sized = LoadIconImageW(nullptr, MAKEINTRESOURCEW(502), 16, 16);
    ASSERT_TRUE(sized);
    EXPECT_EQ(IconOfHandle(sized)->availableSizes().value(0), QSize(16, 16));
    // A width and height of 0 ask for the system's standard icon size.
    HICON standard = LoadIconImageW(nullptr, MAKEINTRESOURCEW(502), 0, 0);
    EXPECT_EQ(IconOfHandle(standard)->availableSizes().value(0),
              QSize(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)));

    HWND window = MakeTopLevel();
    // WM_SETICON answers with the icon it replaces, and 0 here means there was none.
    EXPECT_EQ(SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(sized)), 0);
    EXPECT_EQ(SendMessageW(window, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(sized));
    EXPECT_FALSE(WidgetOfWindow(window)->windowIcon().isNull());

    EXPECT_TRUE(DestroyIcon(sized));
    // Unlike the shared icons from LoadIconW, one made by LoadIconImageW really goes when
    // destroyed, and its handle stops resolving.
    EXPECT_FALSE(IconOfHandle(sized));
    EXPECT_FALSE(DestroyIcon(sized)) << "an icon is destroyed once";
    EXPECT_TRUE(DestroyIcon(standard));

    HICON fromQt = HandleOfIcon(QIcon(QPixmap(8, 8)));
    EXPECT_TRUE(IconOfHandle(fromQt));
    EXPECT_TRUE(DestroyIcon(fromQt));
    EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
}

TEST_F(MessagesTest, WaitCursorOverridesNest) {
    ASSERT_EQ(WaitCursorDepth(), 0);
    BeginWaitCursorOverride();
    BeginWaitCursorOverride();
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EndWaitCursorOverride();
    EXPECT_TRUE(QGuiApplication::overrideCursor()) << "the outer wait still holds";
    EndWaitCursorOverride();
    EXPECT_FALSE(QGuiApplication::overrideCursor());
    // One end too many is ignored: the depth stays at 0 and doesn't turn negative, which would
    // swallow the next wait.
    EndWaitCursorOverride();
    EXPECT_EQ(WaitCursorDepth(), 0);

    HCURSOR arrow = LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW_ID));
    HCURSOR wait = LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_WAIT_ID));
    ASSERT_TRUE(arrow);
    EXPECT_NE(arrow, wait);
    // Sets a known cursor first, since SetCursor returns the one it replaces.
    SetCursor(arrow);
    EXPECT_EQ(SetCursor(wait), arrow);
    EXPECT_FALSE(IconOfHandle(arrow)) << "a cursor is not an icon";
}

TEST_F(MessagesTest, StringResources) {
    RegisterStringResource(17128, u"Name");
    WCHAR buffer[8] = {};
    EXPECT_EQ(LoadStringW(nullptr, 17128, buffer, 8), 4);
    EXPECT_EQ(std::u16string(buffer), u"Name");
    EXPECT_EQ(LoadStringW(nullptr, 17128, buffer, 3), 2);
    EXPECT_EQ(std::u16string(buffer), u"Na");
    // An unknown id gives 0 and also empties the buffer, which still held "Na" from the call
    // before.
    EXPECT_EQ(LoadStringW(nullptr, 99999, buffer, 8), 0);
    EXPECT_EQ(buffer[0], u'\0');
    EXPECT_EQ(std::u16string(FindStringResource(17128)), u"Name");
    EXPECT_FALSE(FindStringResource(99999));
}

} // namespace
