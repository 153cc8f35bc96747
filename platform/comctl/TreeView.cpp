// The tree view as a placeholder: an empty Qt tree that takes the control's styles and routes its
// input through the window procedure. It answers no tree-view messages yet.

#include "platform/comctl/TreeView.h"

#include <QTreeView>

#include "platform/comctl/CommonControls.h"
#include "platform/comctl/ControlClasses.h"
#include "platform/win/WindowWidgets.h"

namespace {

QWidget* MakeTreeView(HWND window, const CREATESTRUCTW& create, QWidget* parent) {
    auto* view = new QTreeView(parent);
    view->setHeaderHidden(true);
    ApplyBorder(view, static_cast<DWORD>(create.style), create.dwExStyle);
    RouteInputThrough(window, view->viewport());
    return view;
}

LRESULT TreeViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETDLGCODE)
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

void RegisterTreeViewClass() {
    RegisterStandardClass(WC_TREEVIEWW, TreeViewProc, CS_DBLCLKS, MakeTreeView);
}
