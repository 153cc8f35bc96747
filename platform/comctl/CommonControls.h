#pragma once
// Registration of the common control window classes.

#include "platform/win/BaseTypes.h"

struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};

inline constexpr DWORD ICC_LISTVIEW_CLASSES = 0x00000001;
inline constexpr DWORD ICC_TREEVIEW_CLASSES = 0x00000002;
inline constexpr DWORD ICC_BAR_CLASSES = 0x00000004;
inline constexpr DWORD ICC_TAB_CLASSES = 0x00000008;
inline constexpr DWORD ICC_UPDOWN_CLASS = 0x00000010;
inline constexpr DWORD ICC_PROGRESS_CLASS = 0x00000020;
inline constexpr DWORD ICC_HOTKEY_CLASS = 0x00000040;
inline constexpr DWORD ICC_ANIMATE_CLASS = 0x00000080;
inline constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;

// Registers the list-view, tree-view and header classes; TRUE when the structure is well formed.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls);

// Registers Button, Edit, Static and the common controls, once, with the controls' accessibility
// (so after the QApplication is made: Qt's own widget factory must not come after it). The
// framework's start-up calls it before the program's, so that dialog templates find the
// standard classes without any set-up call of their own; a test or benchmark process calls it
// at its start.
void EnsureStandardControlClasses();

inline constexpr const WCHAR* WC_LISTVIEWW = u"SysListView32";
inline constexpr const WCHAR* WC_TREEVIEWW = u"SysTreeView32";
inline constexpr const WCHAR* WC_HEADERW = u"SysHeader32";
