#pragma once
// Dialogs built from templates. A template is data, registered under a resource id by the program
// (app/ registers dialogs 102 and 129). Positions are dialog units, converted to pixels from the
// dialog font's average character width (x / 4) and height (y / 8).

#include <initializer_list>
#include <vector>

#include "platform/win/WindowApi.h"

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct DialogItemTemplate {
    LPCWSTR className; // u"Button", u"Edit", u"Static", u"SysTreeView32", u"SysListView32", ...
    LPCWSTR text;
    int id;
    short x;
    short y;
    short cx;
    short cy;
    DWORD style; // WS_CHILD | WS_VISIBLE are implied
    DWORD exStyle;
};

struct DialogTemplate {
    DWORD style;
    DWORD exStyle;
    short x;
    short y;
    short cx;
    short cy;
    LPCWSTR caption;
    LPCWSTR fontName; // u"MS Shell Dlg" stands for the desktop's default interface font
    WORD pointSize;
    WORD fontWeight;
    std::vector<DialogItemTemplate> items; // template order, which is also the tab order
};

// Registers a template under a resource id; the template must outlive its use. A dialog made from
// a template shows its caption and texts in the user's language (platform/win/LanguageTables.h)
// on the template's own layout.
void RegisterDialogResource(WORD id, const DialogTemplate* dialogTemplate);
const DialogTemplate* FindDialogResource(HINSTANCE instance, LPCWSTR name);
// The registered ids, for the check that every language translates every text.
std::vector<WORD> DialogResourceIds();

// Modal run: creates the dialog, disables the owner, runs a nested event loop until EndDialog,
// destroys the dialog, re-enables the owner and returns EndDialog's result (-1 when the dialog
// could not be made).
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC procedure,
                        LPARAM initParam);
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC procedure,
                        LPARAM initParam);
HWND CreateDialogIndirectParamW(HINSTANCE instance, const DialogTemplate* dialogTemplate,
                                HWND owner, DLGPROC procedure, LPARAM initParam);
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL MapDialogRect(HWND dialog, RECT* rect);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// The next (or previous) control of the control's group, from its WS_GROUP control up to the next.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// Keyboard navigation of a dialog for a key message aimed at one of its controls: Tab, Enter,
// Escape and the arrow keys in a group. TRUE when the dialog took the key.
BOOL IsDialogMessageW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, HWND target);
