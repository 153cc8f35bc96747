// Keyboard navigation of dialogs: Tab through the tab stops in template order, arrows within a
// group, Enter for the default button and Escape for cancel. A control keeps a key for itself by
// answering WM_GETDLGCODE.

#include <algorithm>

#include "platform/win/DialogApi.h"
#include "platform/win/WindowObject.h"

namespace {

// The dialog's direct child that is or contains the control.
HWND DirectChild(HWND dialog, HWND control) {
    // Climbs the parent links until the next parent is the dialog. For an edit inside a combo
    // inside the dialog it returns the combo. The dialog itself, or a window of another tree, ends
    // at a window without a parent and gives null.
    while (control) {
        WindowObject* object = FindWindowObject(control);
        if (!object || !object->parent)
            return nullptr;
        if (object->parent == dialog)
            return control;
        control = object->parent;
    }
    return nullptr;
}

// Tests the window's own style bits only, not its ancestors', so a visible control in a hidden
// dialog still counts.
bool CanTakeFocus(HWND window) {
    WindowObject* object = FindWindowObject(window);
    return object && (object->style & WS_VISIBLE) && !(object->style & WS_DISABLED);
}

bool HasStyle(HWND window, DWORD style) {
    return (static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)) & style) != 0;
}

// Steps cyclically through [first, last) of the children from the control's position.
template <typename Accept>
HWND StepThrough(const std::vector<HWND>& children, size_t first, size_t last, size_t start,
                 bool previous, Accept accept) {
    // Callers pass a non-empty range with start inside it. The start is tried last, after one full
    // turn, so it is returned only when nothing else is accepted. With first 2, last 5 and start
    // 4, going forward tries 2, 3, 4.
    const size_t count = last - first;
    size_t at = start;
    for (size_t step = 0; step < count; ++step) {
        at = previous ? (at == first ? last - 1 : at - 1) : (at + 1 == last ? first : at + 1);
        if (accept(children[at]))
            return children[at];
    }
    return nullptr;
}

// The key message travels along in an MSG so the control can answer for that key alone. The MSG
// lives on this stack frame and is valid only during the send. Callers pass key 0 to ask about the
// control in general.
LRESULT DialogCode(HWND control, UINT message, WPARAM key, LPARAM lParam) {
    MSG msg{control, message, key, lParam, 0, POINT{0, 0}};
    return SendMessageW(control, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(&msg));
}

void SendCommand(HWND dialog, int id, HWND control) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(control));
}

void PressEnter(HWND dialog, HWND target, LRESULT code) {
    // A focused push button takes Enter itself, ahead of the dialog's default button.
    if ((code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && IsWindowEnabled(target)) {
        SendCommand(dialog, GetDlgCtrlID(target), target);
        return;
    }
    const LRESULT defaultId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    // The low word is sign-extended, so an id stored as 0xFFFF comes back as -1. A dialog that
    // reports no default id falls back to IDOK.
    const int id = HIWORD(defaultId) == DC_HASDEFID ? static_cast<SHORT>(LOWORD(defaultId)) : IDOK;
    HWND button = GetDlgItem(dialog, id);
    // A disabled default button swallows Enter. When no control has the id, the command still goes
    // out, with a null control handle.
    if (button && !IsWindowEnabled(button))
        return;
    SendCommand(dialog, id, button);
}

bool MoveInGroup(HWND dialog, HWND target, bool previous) {
    HWND current = DirectChild(dialog, target);
    if (!current)
        return false;
    // Asked of the direct child, not of the target, because the group walk moves between direct
    // children.
    const bool fromRadio = DialogCode(current, WM_KEYDOWN, 0, 0) & DLGC_RADIOBUTTON;
    HWND next = current;
    // Radio buttons move among the radio buttons of their group.
    for (int guard = 0; guard < 1024; ++guard) {
        // Each pass continues from the last candidate, which is how non-radio controls are
        // skipped. The pass limit is needed because a disabled or hidden current control is never
        // returned by the walk, so the test below might not end it.
        next = GetNextDlgGroupItem(dialog, next, previous ? TRUE : FALSE);
        // Back at the start means there is nowhere to go; the key still counts as taken.
        if (!next || next == current)
            return true;
        if (!fromRadio || (DialogCode(next, WM_KEYDOWN, 0, 0) & DLGC_RADIOBUTTON))
            break;
    }
    // Focus moves before the click, and focus handlers may destroy the control, hence the IsWindow
    // test. The click makes an arrow key select the radio button as well as focus it.
    SetFocus(next);
    if (fromRadio && IsWindow(next))
        SendMessageW(next, BM_CLICK, 0, 0);
    return true;
}

} // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    WindowObject* object = FindWindowObject(dialog);
    if (!object || object->children.empty())
        return nullptr;
    const std::vector<HWND> children = object->children;
    // A control outside the dialog is treated like no control at all.
    HWND child = control ? DirectChild(dialog, control) : nullptr;
    // Chosen so that the first step lands on an end of the list: with 5 children, forward starts
    // at 4 and wraps to 0, backward starts at 0 and wraps to 4.
    size_t start = previous ? 0 : children.size() - 1;
    if (child)
        start = static_cast<size_t>(std::find(children.begin(), children.end(), child) -
                                    children.begin());
    HWND next = StepThrough(children, 0, children.size(), start, previous != FALSE,
                            [](HWND c) { return CanTakeFocus(c) && HasStyle(c, WS_TABSTOP); });
    // Without a usable tab stop the result is the control's own direct child, or null if no
    // control was given.
    return next ? next : child;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    WindowObject* object = FindWindowObject(dialog);
    HWND child = DirectChild(dialog, control);
    if (!object || !child)
        return nullptr;
    const std::vector<HWND> children = object->children;
    const size_t at =
        static_cast<size_t>(std::find(children.begin(), children.end(), child) - children.begin());
    // The group is the range [first, last): back to the nearest WS_GROUP control, itself included,
    // and on to just before the next one. With 6 children and WS_GROUP on 0 and 3, child 4 gives
    // [3, 6), so stepping forward from 5 wraps to 3. Without any WS_GROUP, all children form one
    // group.
    size_t first = at;
    while (first > 0 && !HasStyle(children[first], WS_GROUP))
        --first;
    size_t last = at + 1;
    while (last < children.size() && !HasStyle(children[last], WS_GROUP))
        ++last;
    HWND next = StepThrough(children, first, last, at, previous != FALSE, CanTakeFocus);
    return next ? next : child;
}

BOOL IsDialogMessageW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, HWND target) {
    if (message != WM_KEYDOWN || !IsWindow(dialog) || !IsWindow(target))
        return FALSE;
    const LRESULT code = DialogCode(target, message, wParam, lParam);
    // Answering WM_GETDLGCODE runs the control's code, which may destroy the dialog. The key is
    // then reported as taken so that it goes no further.
    if (!IsWindow(dialog))
        return TRUE;
    if (code & DLGC_WANTALLKEYS)
        return FALSE;
    switch (wParam) {
    case VK_TAB: {
        if (code & DLGC_WANTTAB)
            return FALSE;
        // With the dialog itself as target, Tab starts from an end of the list. A negative key
        // state means Shift is held, which reverses the direction.
        HWND next = GetNextDlgTabItem(dialog, target == dialog ? nullptr : target,
                                      GetKeyState(VK_SHIFT) < 0 ? TRUE : FALSE);
        if (next) {
            SetFocus(next);
            // Controls with a text selection get all their text selected on arrival by Tab, so
            // typing replaces it; 0 to -1 is the whole text.
            if (DialogCode(next, WM_KEYDOWN, 0, 0) & DLGC_HASSETSEL)
                SendMessageW(next, EM_SETSEL, 0, -1);
        }
        return TRUE;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        if ((code & DLGC_WANTARROWS) || target == dialog)
            return FALSE;
        return MoveInGroup(dialog, target, wParam == VK_LEFT || wParam == VK_UP) ? TRUE : FALSE;
    case VK_RETURN:
        PressEnter(dialog, target, code);
        return TRUE;
    case VK_ESCAPE:
        // Sent even when the dialog has no cancel button, so its procedure can still react to
        // Escape; the control handle is null then.
        SendCommand(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL));
        return TRUE;
    default:
        return FALSE;
    }
}
