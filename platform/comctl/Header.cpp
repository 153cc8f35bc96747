// The header control as a placeholder: an empty horizontal Qt header.

#include "platform/comctl/Header.h"

#include <QHeaderView>

#include "platform/comctl/CommonControls.h"
#include "platform/comctl/ControlClasses.h"
#include "platform/win/WindowWidgets.h"

namespace {

QWidget* MakeHeader(HWND window, const CREATESTRUCTW& /*create*/, QWidget* parent) {
    auto* header = new QHeaderView(Qt::Horizontal, parent);
    RouteInputThrough(window, header->viewport());
    return header;
}

LRESULT HeaderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

void RegisterHeaderClass() {
    RegisterStandardClass(WC_HEADERW, HeaderProc, CS_DBLCLKS, MakeHeader);
}
