// Window text and the dialog item helpers built on messages, so that every control shows what
// it is told through its own procedure; and the locale-aware text comparison.

#include <QString>

#include "platform/win/WindowObject.h"

// The window's own procedure stores the text when it answers WM_SETTEXT, so a control can update
// what it shows. Any nonzero answer becomes TRUE.
BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    if (!IsWindow(window))
        return FALSE;
    return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND window, LPWSTR buffer, int bufferLength) {
    if (!buffer || bufferLength <= 0)
        return 0;
    // Terminated before the message goes out, so a procedure that writes nothing still leaves the
    // caller an empty string.
    buffer[0] = u'\0';
    return static_cast<int>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(bufferLength),
                                         reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND window) {
    return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}

// Searches direct children only, in the order of the children list. When two share an id, the
// first one wins.
HWND GetDlgItem(HWND dialog, int id) {
    WindowObject* object = FindWindowObject(dialog);
    if (!object)
        return nullptr;
    for (HWND child : object->children)
        if (WindowObject* control = FindWindowObject(child))
            if (static_cast<int>(control->id) == id)
                return child;
    return nullptr;
}

int GetDlgCtrlID(HWND window) {
    WindowObject* object = FindWindowObject(window);
    // A window without a parent answers 0 whatever its id field holds.
    return object && object->parent ? static_cast<int>(object->id) : 0;
}

namespace {

[[gnu::noinline]] HWND RefuseNotificationParent(UINT_PTR* id) {
    RefuseWindowHandle();
    *id = 0;
    return nullptr;
}

} // namespace

// The lookup that leaves the error alone serves the usual path; only a dead handle goes through
// RefuseNotificationParent, which sets the error. A top-level window gives its owner, possibly
// null, with id 0.
HWND NotificationParent(HWND control, UINT_PTR* id) {
    const WindowObject* object = FindLiveWindowObject(control);
    if (!object) [[unlikely]]
        return RefuseNotificationParent(id);
    *id = static_cast<UINT_PTR>(object->parent ? static_cast<int>(object->id) : 0);
    return object->parent ? object->parent : object->owner;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageW(control, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextW(control, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int bufferLength) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        // Without the control no WM_GETTEXT is sent, so the buffer is emptied here and the caller
        // does not read stale text.
        if (buffer && bufferLength > 0)
            buffer[0] = u'\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(control, buffer, bufferLength));
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    WindowObject* object = FindWindowObject(dialog);
    if (!object)
        return FALSE;
    // Walks a copy of the list, because BM_SETCHECK runs window procedures that may create or
    // destroy children and so change the original. With firstId 10, lastId 12 and checkId 11,
    // controls 10 and 12 are unchecked and 11 is checked; a checkId outside the range unchecks the
    // whole group.
    for (HWND child : std::vector<HWND>(object->children)) {
        const int id = GetDlgCtrlID(child);
        if (id >= firstId && id <= lastId)
            SendMessageW(child, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return FALSE;
    SendMessageW(control, BM_SETCHECK, check, 0);
    // TRUE says that the control exists; its answer to the message is ignored.
    return TRUE;
}

// A missing control gives 0, the same value as BST_UNCHECKED.
UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}

// Folds the case of both texts before the locale's comparison, takes null as empty, and narrows
// the result to -1, 0 or 1.
int lstrcmpiW(LPCWSTR first, LPCWSTR second) {
    const QString left = QString::fromUtf16(first ? first : u"").toCaseFolded();
    const QString right = QString::fromUtf16(second ? second : u"").toCaseFolded();
    const int order = QString::localeAwareCompare(left, right);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}
