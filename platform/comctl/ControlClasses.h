#pragma once
// Internal to platform/comctl: registration of each control class and the helpers they share.

#include <QString>

#include "platform/win/WindowApi.h"
#include "platform/win/WindowWidgets.h"

class QFrame;

void RegisterButtonClass();
void RegisterEditClass();
void RegisterStaticClass();

// Registers a control class with one pointer of extra bytes for the control's state.
void RegisterStandardClass(LPCWSTR name, WNDPROC procedure, UINT classStyle,
                           QWidget* (*factory)(HWND, const CREATESTRUCTW&, QWidget*));

// The control's state, kept in its first extra slot from WM_NCCREATE to WM_NCDESTROY.
template <typename State>
State* ControlStateOf(HWND window) {
    return reinterpret_cast<State*>(FirstExtraPointer(window));
}

QString TextOfCreate(const CREATESTRUCTW& create);
QString TextOfMessage(LPARAM lParam);
// Copies into a WM_GETTEXT buffer; returns the units copied.
int CopyTextOut(const QString& text, WPARAM bufferLength, LPARAM buffer);
// A WS_BORDER or client-edge control shows a frame.
void ApplyBorder(QFrame* frame, DWORD style, DWORD exStyle);
