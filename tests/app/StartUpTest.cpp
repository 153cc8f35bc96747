/*
 * Runs the application's start-up to its end and checks what it leaves behind. An action is queued
 * on a timer first; RunStartUp then blocks in the main dialog's modal loop, where the action
 * closes the dialog. Once it has returned, the window, the shell manager and the main window
 * pointer must be gone. The remaining tests read the settings of the same global application
 * object, such as its restart support.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>

#include "app/QuillmereApp.h"
#include "app/Resources.h"
#include "platform/framework/Wnd.h"
#include "platform/win/DialogApi.h"
#include "platform/win/WindowWidgets.h"
#include "shell/ShellManager.h"
#include "tests/support/TestEnvironment.h"

namespace {

// One way to close the dialog, with the name that the trace shows when it fails.
struct ClosePath {
    const char* name;
    std::function<void(HWND dialog)> close;
};

// Runs once the main dialog's modal loop is going, while the start-up is still inside it.
void WhenTheDialogIsUp(std::function<void(HWND)> action) {
    // Has to be called before RunStartUp, which does not return until the action has closed the
    // dialog.
    QTimer::singleShot(0, [action] {
        ASSERT_NE(theApp.mainWindow, nullptr);
        const HWND dialog = theApp.mainWindow->windowHandle;
        ASSERT_TRUE(IsWindow(dialog));
        EXPECT_NE(ShellManagerInstance, nullptr) << "the manager lives while the dialog runs";
        action(dialog);
    });
}

using StartUpTest = ReleasedResourcesTest;

TEST_F(StartUpTest, EveryWayOfClosingTheDialogEndsTheStartUp) {
    const ClosePath paths[] = {
        {"the Close button",
         [](HWND dialog) {
             QTest::mouseClick(WidgetOfWindow(GetDlgItem(dialog, IDCANCEL)), Qt::LeftButton);
         }},
        {"Escape",
         [](HWND dialog) {
             QTest::keyClick(WidgetOfWindow(GetDlgItem(dialog, IDCANCEL)), Qt::Key_Escape);
         }},
        {"Enter",
         [](HWND dialog) {
             QTest::keyClick(WidgetOfWindow(GetDlgItem(dialog, IDC_ROOT_PATH)), Qt::Key_Return);
         }},
        {"the close box", [](HWND dialog) { WidgetOfWindow(dialog)->close(); }},
    };
    for (const ClosePath& path : paths) {
        SCOPED_TRACE(path.name);
        // The handle is kept past the dialog's end so that the checks below can ask whether that
        // very window still exists.
        HWND seen = nullptr;
        WhenTheDialogIsUp([&](HWND dialog) {
            seen = dialog;
            path.close(dialog);
        });
        // False is the expected answer after a normal close too: with the dialog gone there is no
        // message loop left to run.
        EXPECT_FALSE(theApp.RunStartUp());
        EXPECT_NE(seen, nullptr);
        EXPECT_FALSE(IsWindow(seen));
        EXPECT_EQ(ShellManagerInstance, nullptr);
        EXPECT_EQ(theApp.mainWindow, nullptr);
        EXPECT_EQ(LiveWindowCount(), 0);
    }
}

TEST_F(StartUpTest, TheProgramNamesTheDesktopEntryThatIsInstalled) {
    ASSERT_NE(theApp.desktopFileName, nullptr);
    // Copied character by character into a narrow string, which is right for a name in plain
    // ASCII.
    const std::u16string name = theApp.desktopFileName;
    const std::filesystem::path entry = std::filesystem::path(QUILLMERE_DESKTOP_DIR) /
                                        (std::string(name.begin(), name.end()) + ".desktop");
    EXPECT_TRUE(std::filesystem::is_regular_file(entry)) << entry;
}

TEST_F(StartUpTest, TheApplicationSupportsRestartOnly) {
    EXPECT_EQ(theApp.restartSupportFlags, 1u);
    EXPECT_TRUE(theApp.SupportsRestart());
    EXPECT_FALSE(theApp.SupportsRecovery());
    EXPECT_FALSE(theApp.SupportsAutosaveAtRestart());
    EXPECT_FALSE(theApp.SupportsAutosaveAtInterval());
    EXPECT_FALSE(theApp.ReopensPreviousFilesAtRestart());
    EXPECT_FALSE(theApp.RestoresAutosavedFilesAtRestart());
    EXPECT_EQ(theApp.GetRestartFlags(), 0u);

    // Posted, so the command is handled by the dialog's loop after this action has returned.
    WhenTheDialogIsUp([](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
    theApp.RunStartUp();
    EXPECT_TRUE(theApp.GetRestartRegistration().registered);
    EXPECT_EQ(theApp.GetRestartRegistration().restartFlags, 0u);
    EXPECT_FALSE(theApp.GetRestartRegistration().recoveryCallback);
    EXPECT_EQ(std::u16string(theApp.GetRegistryKey()), u"Local Wizard-Generated Applications");
}

TEST_F(StartUpTest, TheHelpCommandReachesTheDefaultHelpHandler) {
    // Compared with the earlier count, because the application object is shared between tests.
    const int before = theApp.HelpRequestCount();
    EXPECT_TRUE(theApp.OnCmdMsg(ID_HELP));
    EXPECT_EQ(theApp.HelpRequestCount(), before + 1);
}

} // namespace
