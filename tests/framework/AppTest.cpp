/*
 * Checks the application object, the control container manager and the visual manager through the
 * state their calls leave behind. Much of that state belongs to the whole process: the current
 * application, the organisation name, the desktop file name and the default manager classes. A
 * test therefore builds its application locally and lets it die before another is made, and the
 * desktop name and visual manager are put back at the end of the tests that change them.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include <filesystem>
#include <set>
#include <string>

#include "platform/framework/App.h"
#include "platform/framework/Exceptions.h"
#include "platform/framework/OccManager.h"
#include "platform/framework/VisualManager.h"
#include "tests/support/TestEnvironment.h"

namespace {

TEST(CWinAppTest, RestartSupportQueriesAnswerFromOneBitEach) {
    struct Case {
        DWORD flags;
        bool restart, recovery, autosaveAtRestart, autosaveAtInterval, reopen, restore;
    };
    const Case cases[] = {
        {0x00, false, false, false, false, false, false},
        {0x01, true, false, false, false, false, false},
        {0x02, false, true, false, false, false, false},
        {0x04, false, false, true, false, false, false},
        {0x08, false, false, false, true, false, false},
        {0x10, false, false, false, false, true, false},
        {0x20, false, false, false, false, false, true},
        {0x3F, true, true, true, true, true, true},
    };
    // One application serves all rows, since a second one cannot be built while it lives. The
    // flags change after construction, so the queries have to read the field when they are called.
    CWinApp application;
    for (const Case& entry : cases) {
        application.restartSupportFlags = entry.flags;
        // Puts the row's flags, printed in decimal, into a failure message: 0x3F shows as 63.
        SCOPED_TRACE(entry.flags);
        EXPECT_EQ(application.SupportsRestart(), entry.restart);
        EXPECT_EQ(application.SupportsRecovery(), entry.recovery);
        EXPECT_EQ(application.SupportsAutosaveAtRestart(), entry.autosaveAtRestart);
        EXPECT_EQ(application.SupportsAutosaveAtInterval(), entry.autosaveAtInterval);
        EXPECT_EQ(application.ReopensPreviousFilesAtRestart(), entry.reopen);
        EXPECT_EQ(application.RestoresAutosavedFilesAtRestart(), entry.restore);
        EXPECT_EQ(application.GetRestartFlags(), 0u);
    }
}

// Each block ends its application's life before the next begins. The flags are set before
// RunStartUp, which is the call that turns them into a registration.
TEST(CWinAppTest, BaseStartUpRegistersForRestartOnlyWhenSupported) {
    {
        CWinApp application;
        EXPECT_EQ(application.restartSupportFlags, 0u) << "the default supports nothing";
        EXPECT_TRUE(application.RunStartUp());
        EXPECT_FALSE(application.GetRestartRegistration().registered);
    }
    {
        CWinApp application;
        application.restartSupportFlags = RESTART_SUPPORT_RESTART;
        EXPECT_TRUE(application.RunStartUp());
        const RestartRegistration& registration = application.GetRestartRegistration();
        EXPECT_TRUE(registration.registered);
        EXPECT_EQ(registration.restartFlags, 0u);
        EXPECT_FALSE(registration.recoveryCallback);
    }
    {
        CWinApp application;
        application.restartSupportFlags = RESTART_SUPPORT_RESTART | RESTART_SUPPORT_RECOVERY;
        application.RunStartUp();
        EXPECT_TRUE(application.GetRestartRegistration().recoveryCallback);
    }
}

TEST(CWinAppTest, IsTheOneApplicationWhileItLives) {
    EXPECT_EQ(GetApp(), nullptr);
    {
        CWinApp application;
        EXPECT_EQ(GetApp(), &application);
        // The constructor throws, so no destructor runs for the second object. The refusal itself
        // has to leave the first application in place, which the next line checks.
        EXPECT_THROW(CWinApp second, CInvalidArgException);
        EXPECT_EQ(GetApp(), &application);
    }
    EXPECT_EQ(GetApp(), nullptr);
}

TEST(CWinAppTest, HelpCommandGoesToTheHelpHandler) {
    CWinApp application;
    EXPECT_EQ(ID_HELP, 57670u);
    EXPECT_TRUE(application.OnCmdMsg(ID_HELP));
    EXPECT_EQ(application.HelpRequestCount(), 1);
    // The id one above ID_HELP is left unhandled: the call returns false and the count stays at 1.
    EXPECT_FALSE(application.OnCmdMsg(57671));
    EXPECT_EQ(application.HelpRequestCount(), 1);
}

TEST(CWinAppTest, ControlContainerUsesTheDefaultManager) {
    CWinApp application;
    application.EnableControlContainer();
    ASSERT_NE(GetControlContainerManager(), nullptr);
    EXPECT_TRUE(GetControlContainerManager()->IsKindOf(&COccManager::classCOccManager));
    COccManager own;
    application.EnableControlContainer(&own);
    EXPECT_EQ(GetControlContainerManager(), &own);
    // Going back to the default also matters for lifetime: own is declared after application and
    // is destroyed first, so the manager pointer must not still refer to it.
    application.EnableControlContainer();
    EXPECT_NE(GetControlContainerManager(), &own);
}

// Collects the paths of files and folders at any depth. Comparing two results shows entries that
// appeared or vanished, not changed contents. A folder that does not exist makes the iterator
// throw.
std::set<std::string> FilesBelow(const std::string& folder) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files.insert(entry.path().string());
    return files;
}

TEST(CWinAppTest, RegistryKeyNamesTheOrganisationAndWritesNothing) {
    // Taken before the application exists, so anything its constructor wrote would show up too.
    const auto before = FilesBelow(TestHomeDirectory());
    CWinApp application;
    application.SetRegistryKey(u"Local Wizard-Generated Applications");
    EXPECT_EQ(application.GetRegistryKey().AsU16String(), u"Local Wizard-Generated Applications");
    EXPECT_EQ(QCoreApplication::organizationName(),
              QStringLiteral("Local Wizard-Generated Applications"));
    EXPECT_EQ(FilesBelow(TestHomeDirectory()), before);
    EXPECT_THROW(application.SetRegistryKey(nullptr), CInvalidArgException);
}

TEST(CWinAppTest, DesktopIdentityNamesTheProgramsDesktopEntry) {
    struct Case {
        LPCWSTR desktopFileName;
        QString expected;
    };
    // Each case starts from "earlier"; a program that names no entry leaves it alone.
    const Case cases[] = {
        {u"quillmere", QStringLiteral("quillmere")},
        {u"org.example.Other", QStringLiteral("org.example.Other")},
        {u"", QStringLiteral("earlier")},
        {nullptr, QStringLiteral("earlier")},
    };
    // The desktop file name is a static Qt setting that outlives the application object, so it is
    // saved here and restored after the loop.
    const QString before = QGuiApplication::desktopFileName();
    for (const auto& c : cases) {
        // Without this reset, the rows that expect "earlier" would find org.example.Other left by
        // the second row.
        QGuiApplication::setDesktopFileName(QStringLiteral("earlier"));
        CWinApp application;
        application.desktopFileName = c.desktopFileName;
        ApplyDesktopIdentity(application);
        EXPECT_EQ(QGuiApplication::desktopFileName(), c.expected) << c.expected.toStdString();
    }
    QGuiApplication::setDesktopFileName(before);
}

TEST(CWinAppTest, RunReturnsAtOnceWithoutAMainWindow) {
    // No main window is set, so Run has to return 0 without waiting for events; otherwise the test
    // would not end.
    CWinApp application;
    EXPECT_EQ(application.Run(), 0);
}

TEST(CVisualManagerTest, NativeManagerCanBeMadeTheDefault) {
    EXPECT_FALSE(CVisualManager::GetInstance()->IsNativeLook());
    // Takes a runtime class, not an object. The instance is fetched again afterwards, because the
    // one returned earlier need not be of the new class.
    CVisualManager::SetDefaultManager(&CVisualManagerNative::classCVisualManagerNative);
    CVisualManager* manager = CVisualManager::GetInstance();
    EXPECT_TRUE(manager->IsKindOf(&CVisualManagerNative::classCVisualManagerNative));
    EXPECT_TRUE(manager->IsNativeLook());
    EXPECT_STREQ(manager->GetRuntimeClass()->className, "CVisualManagerNative");

    // COccManager is a runtime class but not a visual manager, so it is refused and the native
    // class stays in force.
    EXPECT_THROW(CVisualManager::SetDefaultManager(&COccManager::classCOccManager),
                 CInvalidArgException);
    EXPECT_TRUE(CVisualManager::GetInstance()->IsNativeLook()) << "a refused class changes nothing";
    // Null brings back the look that is not native, which the first check of this test relies on
    // if it runs again.
    CVisualManager::SetDefaultManager(nullptr);
    EXPECT_FALSE(CVisualManager::GetInstance()->IsNativeLook());
}

} // namespace
