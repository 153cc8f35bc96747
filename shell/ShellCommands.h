#pragma once
// What the shell tree and the shell list share about the shell's context menus: the message that
// tells a control's parent a command has been carried out, and the call that carries it out.

#include "platform/shellapi/ShellTypes.h"

// The command identifiers a control hands to QueryContextMenu.
inline constexpr UINT FirstShellCommand = 1;
inline constexpr UINT LastShellCommand = 0x7FFF;

// "SHELLCTRL_WM_ON_AFTER_SHELL_COMMAND": sent to a shell control's parent after the shell has
// carried out a command for it, wParam the command identifier, lParam 0. The same number for
// every window of the process.
UINT AfterShellCommandMessage();

// Lets the shell carry out the menu's command `command` (an identifier from FirstShellCommand
// on) with `owner` as the owner of any window it shows; the shell's result.
HRESULT InvokeShellCommand(IContextMenu* menu, HWND owner, UINT command);
