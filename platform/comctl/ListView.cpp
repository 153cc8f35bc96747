// The list view as a placeholder: an empty Qt list with a header row that takes the control's
// styles and routes its input through the window procedure. It answers no list-view messages yet.

#include "platform/comctl/ListView.h"

#include <QTreeView>

#include "platform/comctl/CommonControls.h"
#include "platform/comctl/ControlClasses.h"
#include "platform/win/WindowWidgets.h"

namespace {

QWidget* MakeListView(HWND window, const CREATESTRUCTW& create, QWidget* parent) {
    auto* view = new QTreeView(parent);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    ApplyBorder(view, static_cast<DWORD>(create.style), create.dwExStyle);
    RouteInputThrough(window, view->viewport());
    return view;
}

LRESULT ListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETDLGCODE)
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

void RegisterListViewClass() {
    RegisterStandardClass(WC_LISTVIEWW, ListViewProc, CS_DBLCLKS, MakeListView);
}
