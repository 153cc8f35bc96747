/*
 * Keeps the process's one application object and runs its main event loop. The constructor
 * publishes the object for GetApp and the destructor withdraws it. Run publishes its local loop
 * through mainLoop, so that OnMainWindowDestroyed, called while the loop runs, can end it.
 * mainWindow has to be set, with a live window, before Run is called.
 */
#include "platform/framework/App.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QString>

#include "platform/framework/Exceptions.h"
#include "platform/framework/OccManager.h"
#include "platform/framework/Wnd.h"

namespace {
CWinApp* currentApplication = nullptr;
QEventLoop* mainLoop = nullptr;
} // namespace

const CRuntimeClass CWinApp::classCWinApp = {"CWinApp", &CCommandTarget::classCCommandTarget,
                                             nullptr};

CWinApp* GetApp() {
    return currentApplication;
}

void ApplyDesktopIdentity(const CWinApp& program) {
    if (program.desktopFileName && *program.desktopFileName)
        QGuiApplication::setDesktopFileName(QString::fromUtf16(program.desktopFileName));
}

CWinApp::CWinApp() {
    if (currentApplication)
        ThrowInvalidArgException();
    // Reached only when no other object is registered; a throw above leaves the first registration
    // as it was.
    currentApplication = this;
}

CWinApp::~CWinApp() {
    if (currentApplication == this)
        currentApplication = nullptr;
}

const CRuntimeClass* CWinApp::GetRuntimeClass() const {
    return &classCWinApp;
}

const MessageTable* CWinApp::GetMessageTable() const {
    // The qualified call picks the base's table directly; a virtual call would come back here
    // while the static is still being initialised.
    static const MessageTable table = MessageTable::Of<CWinApp>(
        CCommandTarget::GetMessageTable(), OnCommand(ID_HELP, &CWinApp::OnHelp));
    return &table;
}

// The queries are virtual, so an override counts as much as the flag bits. Recovery is asked only
// inside the restart branch: flags 0x03 record both, while 0x02 alone records nothing.
bool CWinApp::RunStartUp() {
    if (SupportsRestart()) {
        restartRegistration.registered = true;
        restartRegistration.restartFlags = GetRestartFlags();
        restartRegistration.recoveryCallback = SupportsRecovery();
    }
    return true;
}

int CWinApp::Run() {
    if (!mainWindow || !mainWindow->windowHandle)
        return 0;
    QEventLoop loop;
    mainLoop = &loop;
    messageLoopRunning = true;
    loop.exec();
    messageLoopRunning = false;
    // Cleared before the local loop goes out of scope, so no later call can quit a dead loop.
    mainLoop = nullptr;
    return 0;
}

void CWinApp::OnMainWindowDestroyed() {
    mainWindow = nullptr;
    if (messageLoopRunning && mainLoop)
        mainLoop->quit();
}

bool CWinApp::SupportsRestart() const {
    return (restartSupportFlags & RESTART_SUPPORT_RESTART) != 0;
}

bool CWinApp::SupportsRecovery() const {
    return (restartSupportFlags & RESTART_SUPPORT_RECOVERY) != 0;
}

bool CWinApp::SupportsAutosaveAtRestart() const {
    return (restartSupportFlags & RESTART_SUPPORT_AUTOSAVE_AT_RESTART) != 0;
}

bool CWinApp::SupportsAutosaveAtInterval() const {
    return (restartSupportFlags & RESTART_SUPPORT_AUTOSAVE_AT_INTERVAL) != 0;
}

bool CWinApp::ReopensPreviousFilesAtRestart() const {
    return (restartSupportFlags & RESTART_SUPPORT_REOPEN_PREVIOUS_FILES) != 0;
}

bool CWinApp::RestoresAutosavedFilesAtRestart() const {
    return (restartSupportFlags & RESTART_SUPPORT_RESTORE_AUTOSAVED_FILES) != 0;
}

DWORD CWinApp::GetRestartFlags() const {
    return 0;
}

void CWinApp::OnHelp() {
    ++helpRequests;
}

void CWinApp::EnableControlContainer(COccManager* manager) {
    SetControlContainerManager(manager);
}

void CWinApp::SetRegistryKey(LPCWSTR key) {
    if (!key)
        ThrowInvalidArgException();
    registryKey = key;
    QCoreApplication::setOrganizationName(
        QString::fromUtf16(registryKey.GetString(), registryKey.GetLength()));
}
