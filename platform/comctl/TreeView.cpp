// The tree-view window class: the procedure hands every message to the window's TreeViewControl,
// which lives from WM_NCCREATE to WM_NCDESTROY.

#include "platform/comctl/TreeView.h"

#include <QWidget>

#include "platform/comctl/CommonControls.h"
#include "platform/comctl/ControlAccessibility.h"
#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/TreeViewControl.h"
#include "platform/win/WindowWidgets.h"

namespace {

QWidget* MakeTreeView(HWND window, const CREATESTRUCTW& create, QWidget* parent) {
    auto* view = new TreeViewWidget(static_cast<DWORD>(create.style), parent);
    ApplyBorder(view, static_cast<DWORD>(create.style), create.dwExStyle);
    SetControlAccessibleName(view, TextOfCreate(create));
    // A Qt scroll area gets its mouse input on the viewport, so that is the widget to route.
    RouteInputThrough(window, view->viewport());
    return view;
}

LRESULT TreeViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // The cast gives null for a widget of another type; the control then makes no model and
        // its methods check for that.
        auto* view = dynamic_cast<TreeViewWidget*>(WidgetOfWindow(window));
        SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(new TreeViewControl(window, view)));
        return DefWindowProcW(window, message, wParam, lParam);
    }
    auto* control = ControlStateOf<TreeViewControl>(window);
    // Covers messages that arrive before the control is made or after it is gone.
    if (!control)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_SETTEXT)
        SetControlAccessibleName(WidgetOfWindow(window), TextOfMessage(lParam));
    if (message == WM_NCDESTROY) {
        // Cleared before the delete, so that a message sent during destruction finds no control
        // instead of a half-destroyed one.
        SetWindowLongPtrW(window, 0, 0);
        delete control;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return control->WindowProc(message, wParam, lParam);
}

} // namespace

void RegisterTreeViewClass() {
    // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and double clicks would not
    // reach the control.
    RegisterStandardClass(WC_TREEVIEWW, TreeViewProc, CS_DBLCLKS, MakeTreeView);
}
