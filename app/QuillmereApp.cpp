#include "app/QuillmereApp.h"

#include <memory>

#include "app/QuillmereDlg.h"
#include "platform/comctl/CommonControls.h"
#include "platform/framework/MessageTable.h"
#include "platform/framework/VisualManager.h"
#include "shell/ShellManager.h"

CQuillmereApp theApp;

CQuillmereApp::CQuillmereApp() {
    // Restart by the session's restart service only; no recovery, no autosave.
    restartSupportFlags = RESTART_SUPPORT_RESTART;
    // The entry that cmake --install puts in share/applications (desktop/quillmere.desktop).
    desktopFileName = u"quillmere";
}

const MessageTable* CQuillmereApp::GetMessageTable() const {
    static const MessageTable table = MessageTable::Of<CQuillmereApp>(
        CWinApp::GetMessageTable(), OnCommand(ID_HELP, &CWinApp::OnHelp));
    return &table;
}

bool CQuillmereApp::RunStartUp() {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    CWinApp::RunStartUp();
    EnableControlContainer();

    // Held here only; on an exception the dialog goes first and the manager after it.
    auto shellManager = std::make_unique<CShellManager>();

    CVisualManager::SetDefaultManager(&CVisualManagerNative::classCVisualManagerNative);
    SetRegistryKey(u"Local Wizard-Generated Applications");

    CQuillmereDlg dialog;
    mainWindow = &dialog;
    dialog.DoModal();
    mainWindow = nullptr;

    // The dialog's windows, and with them every item record of the shell controls, are gone.
    shellManager.reset();
    return false;
}
