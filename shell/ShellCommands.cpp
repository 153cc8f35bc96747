/*
 * Registers the notification message once per process and runs a chosen context menu command by
 * its offset.
 */
#include "shell/ShellCommands.h"

#include "platform/win/WindowApi.h"

UINT AfterShellCommandMessage() {
    static const UINT message = RegisterWindowMessageW(u"SHELLCTRL_WM_ON_AFTER_SHELL_COMMAND");
    return message;
}

// The menu counts commands from zero, so identifier 5 is sent as verb 4. An identifier below
// FirstShellCommand would wrap to a huge offset.
HRESULT InvokeShellCommand(IContextMenu* menu, HWND owner, UINT command) {
    CMINVOKECOMMANDINFO invoke{};
    invoke.cbSize = sizeof invoke;
    invoke.fMask = 0;
    invoke.hwnd = owner;
    // The command's offset from the first identifier, as an integer verb.
    invoke.lpVerb = reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(command - FirstShellCommand));
    invoke.lpParameters = nullptr;
    invoke.lpDirectory = nullptr;
    invoke.nShow = SW_SHOWNORMAL;
    invoke.dwHotKey = 0;
    invoke.hIcon = nullptr;
    return menu->InvokeCommand(&invoke);
}
