#pragma once
// The application object. The program defines exactly one, as a global; its constructor makes it
// the process's application (GetApp), and the platform's entry point calls RunStartUp once.

#include "platform/framework/CommandIds.h"
#include "platform/framework/CommandTarget.h"
#include "platform/framework/String.h"

class COccManager;
class CWnd;

// Bits of CWinApp::restartSupportFlags, one per restart-support query.
inline constexpr DWORD RESTART_SUPPORT_RESTART = 0x01;
inline constexpr DWORD RESTART_SUPPORT_RECOVERY = 0x02;
inline constexpr DWORD RESTART_SUPPORT_AUTOSAVE_AT_RESTART = 0x04;
inline constexpr DWORD RESTART_SUPPORT_AUTOSAVE_AT_INTERVAL = 0x08;
inline constexpr DWORD RESTART_SUPPORT_REOPEN_PREVIOUS_FILES = 0x10;
inline constexpr DWORD RESTART_SUPPORT_RESTORE_AUTOSAVED_FILES = 0x20;

// What the base start-up registered with the session's restart service. Linux desktops have no
// restart manager, so the registration is recorded and nothing else happens.
struct RestartRegistration {
    bool registered = false;
    DWORD restartFlags = 0;
    bool recoveryCallback = false;
};

class CWinApp : public CCommandTarget {
public:
    // A second application object while one exists throws CInvalidArgException.
    CWinApp();
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCWinApp;
    const MessageTable* GetMessageTable() const override;

    // The start-up hook. This base step registers for restart when restart is supported (with
    // the restart flags and, when recovery is supported, a recovery callback) and returns true:
    // run the message loop. Overrides call it as their base start-up.
    virtual bool RunStartUp();
    // The message loop, run when RunStartUp returned true: until the main window is destroyed
    // (at once when there is none). Returns the exit code.
    virtual int Run();

    // The restart-support queries, each answered from one bit of restartSupportFlags.
    virtual bool SupportsRestart() const;
    virtual bool SupportsRecovery() const;
    virtual bool SupportsAutosaveAtRestart() const;
    virtual bool SupportsAutosaveAtInterval() const;
    virtual bool ReopensPreviousFilesAtRestart() const;
    virtual bool RestoresAutosavedFilesAtRestart() const;
    // The restart flags to register with.
    virtual DWORD GetRestartFlags() const;
    const RestartRegistration& GetRestartRegistration() const { return restartRegistration; }

    // The help command (ID_HELP): there is no help system, so it is only counted.
    virtual void OnHelp();
    int HelpRequestCount() const { return helpRequests; }

    // Null selects the framework's default control-container manager.
    void EnableControlContainer(COccManager* manager = nullptr);

    // The organisation name under which settings would be kept. Nothing is written, so no file
    // appears. A null key throws CInvalidArgException.
    void SetRegistryKey(LPCWSTR key);
    const CString& GetRegistryKey() const { return registryKey; }

    // Called by the framework when the main window has been destroyed.
    virtual void OnMainWindowDestroyed();

    DWORD restartSupportFlags = 0;
    CWnd* mainWindow = nullptr;
    // The program's desktop entry, without ".desktop": the desktop matches the program's windows
    // to it (its name, icon and launcher). Null or empty names none.
    LPCWSTR desktopFileName = nullptr;

private:
    RestartRegistration restartRegistration;
    CString registryKey;
    int helpRequests = 0;
    bool messageLoopRunning = false;
};

// The process's application object, or null.
CWinApp* GetApp();

// Gives the toolkit's application the program's identity: the desktop entry it names. Called by
// the entry point once the toolkit's application exists.
void ApplyDesktopIdentity(const CWinApp& program);
