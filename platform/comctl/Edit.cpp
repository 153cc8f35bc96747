// The edit control, a single-line QLineEdit. Its text lives in the Qt widget, where the user
// types it, and WM_GETTEXT reads it from there.

#include <QLineEdit>

#include <algorithm>

#include "platform/comctl/ControlClasses.h"
#include "platform/win/WindowWidgets.h"

namespace {

QLineEdit* EditOf(HWND window) {
    // Null when the window has no widget or one of another type, so callers test the result.
    return qobject_cast<QLineEdit*>(WidgetOfWindow(window));
}

QWidget* MakeEdit(HWND /*window*/, const CREATESTRUCTW& create, QWidget* parent) {
    const auto style = static_cast<DWORD>(create.style);
    auto* edit = new QLineEdit(TextOfCreate(create), parent);
    edit->setReadOnly(style & ES_READONLY);
    edit->setFrame((style & WS_BORDER) || (create.dwExStyle & WS_EX_CLIENTEDGE));
    return edit;
}

// Start 0 with end -1 selects all, and start -1 removes the selection. Otherwise the end becomes a
// length: 2 and 5 select 3 characters from position 2, while 5 and 2 give length 0 rather than a
// negative one.
void SetSelection(QLineEdit& edit, WPARAM start, LPARAM end) {
    // The start arrives unsigned; going through INT_PTR brings -1 back.
    const auto first = static_cast<int>(static_cast<INT_PTR>(start));
    const auto last = static_cast<int>(end);
    if (first == -1)
        edit.deselect();
    else if (first == 0 && last == -1)
        edit.selectAll();
    else
        edit.setSelection(first, std::max(last, first) - first);
}

LRESULT EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    QLineEdit* edit = EditOf(window);
    switch (message) {
    case WM_GETDLGCODE:
        // Keeps characters and arrow keys for the edit instead of dialog navigation, and tells the
        // dialog that EM_SETSEL is understood.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETTEXT:
        if (edit)
            edit->setText(TextOfMessage(lParam));
        break;
    case WM_GETTEXT:
        return edit ? CopyTextOut(edit->text(), wParam, lParam) : 0;
    case WM_GETTEXTLENGTH:
        return edit ? edit->text().size() : 0;
    case EM_SETREADONLY: {
        if (edit)
            edit->setReadOnly(wParam != 0);
        // The style bit follows the widget, so code that reads GWL_STYLE sees the current
        // read-only state.
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
        SetWindowLongPtrW(
            window, GWL_STYLE,
            static_cast<LONG_PTR>(wParam ? style | ES_READONLY : style & ~ES_READONLY));
        return TRUE;
    }
    case EM_SETSEL:
        if (edit)
            SetSelection(*edit, wParam, lParam);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

void RegisterEditClass() {
    RegisterStandardClass(u"Edit", EditProc, 0, MakeEdit);
}
