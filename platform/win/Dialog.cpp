// Dialogs from templates: the dialog window class, whose procedure DefDlgProcW asks the dialog
// procedure first, and the modal run in a nested Qt event loop.

#include <QApplication>
#include <QScreen>

#include <algorithm>
#include <cstring>

#include "platform/win/DialogApi.h"
#include "platform/win/DialogUnits.h"
#include "platform/win/LanguageTables.h"
#include "platform/win/WindowObject.h"

namespace {

// The class name Windows itself gives to dialogs.
constexpr const WCHAR* kDialogClassName = u"#32770";

// Registers the class on first use. The flag keeps the outcome, so a failed registration is tried
// again with the next dialog. The extra bytes asked for here hold the DWLP_ slots that
// PrepareDialogProcedure reads.
void EnsureDialogClass() {
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefDlgProcW;
    windowClass.cbWndExtra = DLGWINDOWEXTRA;
    windowClass.lpszClassName = kDialogClassName;
    registered = RegisterClassW(&windowClass) != 0;
}

// Window creation takes a child's control id in its menu argument.
HMENU MenuOfId(int id) {
    return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
}

// Where the window's outer corner may go so that it lies on the screen's free area, or, when it
// is larger than the area, so that its title bar's start does.
QPoint OnScreen(QPoint corner, QSize size, const QRect& area) {
    // QRect::right() is the last pixel inside, hence the + 1. On an area from 0 to 1919, a window
    // 400 wide wanted at 1700 moves to 1520. One 2000 wide gives -80, which the outer max turns
    // into 0: the left edge wins.
    corner.setX(std::max(std::min(corner.x(), area.right() + 1 - size.width()), area.left()));
    corner.setY(std::max(std::min(corner.y(), area.bottom() + 1 - size.height()), area.top()));
    return corner;
}

// Finds the corner from the owner or the template, then keeps it on the screen. The widget must
// already have its final size, which both the centring and the limits use.
void PlaceDialog(QWidget* widget, const DialogTemplate& dialogTemplate, HWND owner,
                 const DialogBaseUnits& units) {
    QWidget* ownerWidget = WidgetOfWindow(owner);
    const QScreen* screen = ownerWidget ? ownerWidget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    QPoint corner;
    // A template position of 0, 0 counts as none given, so such a dialog is centred even without
    // DS_CENTER.
    if ((dialogTemplate.style & DS_CENTER) || (dialogTemplate.x == 0 && dialogTemplate.y == 0)) {
        QRect around = area;
        if (ownerWidget && ownerWidget->window()->isVisible())
            around = ownerWidget->window()->frameGeometry();
        // With neither a visible owner nor a screen there is nothing to centre on, and the window
        // stays where it was created.
        if (!around.isValid())
            return;
        corner = around.center() - QPoint(widget->width() / 2, widget->height() / 2);
    } else {
        // Template positions count from the top left of the owner's widget, or of the desktop when
        // there is no owner. With a base unit of 6, an x of 10 is 10 * 6 / 4 = 15 pixels.
        const QPoint origin = ownerWidget ? ownerWidget->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
        corner = origin + QPoint(MulDivRounded(dialogTemplate.x, units.x, 4),
                                 MulDivRounded(dialogTemplate.y, units.y, 8));
    }
    widget->move(area.isValid() ? OnScreen(corner, widget->size(), area) : corner);
}

// Links each tab stop to the one before it, in the order of `children`. Runs once all controls
// exist, as every link needs both widgets.
void SetQtTabOrder(HWND dialog) {
    WindowObject* object = FindWindowObject(dialog);
    if (!object)
        return;
    QWidget* previous = nullptr;
    for (HWND child : object->children) {
        WindowObject* control = FindWindowObject(child);
        if (!control || !control->widget || !(control->style & WS_TABSTOP))
            continue;
        if (previous)
            QWidget::setTabOrder(previous, control->widget.data());
        previous = control->widget.data();
    }
}

// Creates the hidden window, attaches its DialogState, installs the procedure, makes the controls
// and then sends WM_INITDIALOG. The calls on the way can run the program's own code, which may
// destroy the dialog, so its handle is checked again after them. `run` is null for a modeless
// dialog.
HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate* dialogTemplate, HWND owner,
                              DLGPROC procedure, LPARAM initParam, ModalRun* run) {
    if (!dialogTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    EnsureDialogClass();
    const QFont font = DialogFontOf(*dialogTemplate);
    const DialogBaseUnits units = BaseUnitsOf(font);
    auto pixelsX = [&units](int du) { return MulDivRounded(du, units.x, 4); };
    auto pixelsY = [&units](int du) { return MulDivRounded(du, units.y, 8); };

    // Shown only after WM_INITDIALOG, with its controls in place.
    const DWORD style = dialogTemplate->style & ~WS_VISIBLE;
    HWND dialog = CreateWindowExW(dialogTemplate->exStyle | WS_EX_CONTROLPARENT, kDialogClassName,
                                  TranslateText(dialogTemplate->caption), style, CW_USEDEFAULT, 0,
                                  pixelsX(dialogTemplate->cx), pixelsY(dialogTemplate->cy), owner,
                                  nullptr, instance, nullptr);
    WindowObject* object = FindWindowObject(dialog);
    if (!object)
        return nullptr;
    // Until this is set, DefaultDialogHandling finds no state and passes messages, such as those
    // sent during creation, to DefWindowProcW.
    object->dialog = std::make_unique<DialogState>();
    object->dialog->font = font;
    object->dialog->baseUnitX = units.x;
    object->dialog->baseUnitY = units.y;
    object->dialog->modalRun = run;
    object->widget->setFont(font);
    if (!object->parent)
        PlaceDialog(object->widget.data(), *dialogTemplate, owner, units);
    // From here the dialog procedure gets messages, so it can be called before WM_INITDIALOG,
    // while controls are still missing.
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(procedure));

    for (const DialogItemTemplate& item : dialogTemplate->items) {
        HWND control = CreateWindowExW(item.exStyle, item.className, TranslateText(item.text),
                                       item.style | WS_CHILD | WS_VISIBLE, pixelsX(item.x),
                                       pixelsY(item.y), pixelsX(item.cx), pixelsY(item.cy), dialog,
                                       MenuOfId(item.id), instance, nullptr);
        // One failed control fails the whole dialog. The error is saved first because
        // DestroyWindow may replace it.
        if (!control) {
            const DWORD error = GetLastError();
            DestroyWindow(dialog);
            SetLastError(error);
            return nullptr;
        }
        if (!IsWindow(dialog))
            return nullptr;
    }
    SetQtTabOrder(dialog);

    // The procedure gets the first tab stop as wParam. A nonzero answer lets the focus go there;
    // zero means that it has placed the focus itself.
    HWND firstControl = GetNextDlgTabItem(dialog, nullptr, FALSE);
    const LRESULT setFocus =
        SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstControl), initParam);
    if (!IsWindow(dialog))
        return nullptr;
    if (setFocus && IsWindow(firstControl))
        SetFocus(firstControl);
    // A modal dialog is left hidden here, as DialogBoxParamW shows it, and only if it hasn't
    // already ended.
    if ((dialogTemplate->style & WS_VISIBLE) && !run)
        ShowWindow(dialog, SW_SHOWNORMAL);
    return IsWindow(dialog) ? dialog : nullptr;
}

// Null for a window that is gone or is no dialog. The state belongs to the window object, so fetch
// it again after sending messages instead of keeping the pointer.
DialogState* DialogStateOf(HWND dialog) {
    WindowObject* object = FindWindowObject(dialog);
    return object ? object->dialog.get() : nullptr;
}

// The id of the dialog's default push button: the one DM_SETDEFID named, else the first control
// that says it is one.
int DefaultButtonId(HWND dialog, const DialogState& state) {
    // Zero stands for no default chosen, and the controls are asked instead.
    if (state.defaultId)
        return state.defaultId;
    WindowObject* object = FindWindowObject(dialog);
    if (!object)
        return 0;
    // Walks a copy, since a control's answer to the message may change the child list.
    for (HWND child : std::vector<HWND>(object->children))
        if (SendMessageW(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
            return GetDlgCtrlID(child);
    return 0;
}

// Finds the old default before storing the new one, or its button would keep the default look.
// Going from 1 to 2 restyles button 1 as plain and button 2 as default; controls that don't report
// themselves as push buttons are left alone.
void SetDefaultButton(HWND dialog, DialogState& state, int id) {
    const int previous = DefaultButtonId(dialog, state);
    if (HWND old = previous ? GetDlgItem(dialog, previous) : nullptr)
        if (SendMessageW(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
            SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    if (HWND button = GetDlgItem(dialog, id))
        if (SendMessageW(button, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON)
            SendMessageW(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    // The messages above may have destroyed the dialog and `state` with it. The id is stored even
    // when no control has it.
    if (DialogState* still = DialogStateOf(dialog))
        still->defaultId = id;
}

LRESULT DefaultDialogHandling(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* state = DialogStateOf(dialog);
    if (!state)
        return DefWindowProcW(dialog, message, wParam, lParam);
    switch (message) {
    case WM_CLOSE: {
        // The close box cancels a dialog, unless its cancel button is disabled.
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel))
            return 0;
        // Closing only sends the cancel command; the dialog procedure has to end the dialog. The
        // command also goes out when there is no cancel button, with a null lParam.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case DM_GETDEFID: {
        const int id = DefaultButtonId(dialog, *state);
        // DC_HASDEFID in the high word tells a found id from the plain 0 that means none.
        return id ? static_cast<LRESULT>(MAKELONG(static_cast<WORD>(id), DC_HASDEFID)) : 0;
    }
    case DM_SETDEFID:
        SetDefaultButton(dialog, *state, static_cast<int>(wParam));
        return TRUE;
    case WM_NEXTDLGCTL: {
        // A nonzero low word of lParam makes wParam the control to focus; otherwise wParam is a
        // direction, nonzero for the previous tab stop.
        HWND next = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                   : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
        if (next)
            SetFocus(next);
        return 0;
    }
    default:
        return DefWindowProcW(dialog, message, wParam, lParam);
    }
}

// For these messages the procedure's return value is the answer itself. For the rest it only says
// whether the message was handled, and the answer is in DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT message) {
    return message == WM_INITDIALOG || message == WM_QUERYDRAGICON;
}

// The dialog procedure in the window's extra bytes, with DWLP_MSGRESULT cleared for its answer;
// null when there is none. Every message of a dialog asks: a dialog's bytes are read in place,
// other windows go the general way (and get its errors).
DLGPROC PrepareDialogProcedure(HWND dialog, WindowObject& object) {
    constexpr size_t slotsNeeded = static_cast<size_t>(DWLP_DLGPROC) + sizeof(LONG_PTR);
    if (object.extraBytes.size() < slotsNeeded) [[unlikely]] {
        auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
        if (procedure)
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
        return procedure;
    }
    DLGPROC procedure = nullptr;
    // Copied bytewise, as the slot lies in raw storage that need not be aligned for a pointer.
    std::memcpy(&procedure, object.extraBytes.data() + DWLP_DLGPROC, sizeof procedure);
    if (procedure) {
        // Without this, a procedure that returns TRUE and sets no result would pass on the one
        // left by an earlier message.
        const LONG_PTR cleared = 0;
        std::memcpy(object.extraBytes.data() + DWLP_MSGRESULT, &cleared, sizeof cleared);
    }
    return procedure;
}

} // namespace

// Offers the message to the dialog procedure and falls back to DefaultDialogHandling when that
// returns 0. If it stores 5 in DWLP_MSGRESULT and returns TRUE, the sender gets 5. A nested
// message to the same dialog clears the slot, so a procedure must store its result last.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowObject* object = FindLiveWindowObject(dialog);
    if (!object)
        return 0;
    if (DLGPROC procedure = PrepareDialogProcedure(dialog, *object)) {
        const INT_PTR handled = procedure(dialog, message, wParam, lParam);
        // The procedure may have destroyed the dialog, and the result slot with it, so its own
        // return value is all that is left.
        if (!IsWindow(dialog))
            return handled;
        if (handled)
            return ReturnsResultDirectly(message) ? handled
                                                  : GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
    }
    return DefaultDialogHandling(dialog, message, wParam, lParam);
}

// With no modal run, EndDialog merely hides this dialog; the caller has to destroy it.
HWND CreateDialogIndirectParamW(HINSTANCE instance, const DialogTemplate* dialogTemplate,
                                HWND owner, DLGPROC procedure, LPARAM initParam) {
    return CreateDialogFromTemplate(instance, dialogTemplate, owner, procedure, initParam, nullptr);
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC procedure,
                        LPARAM initParam) {
    const DialogTemplate* dialogTemplate = FindDialogResource(instance, templateName);
    if (!dialogTemplate) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return CreateDialogIndirectParamW(instance, dialogTemplate, owner, procedure, initParam);
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC procedure,
                        LPARAM initParam) {
    const DialogTemplate* dialogTemplate = FindDialogResource(instance, templateName);
    if (!dialogTemplate) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    // The owner is disabled before the dialog exists, so WM_INITDIALOG already sees it so.
    HWND ownerTop = owner ? GetAncestorTopLevel(owner) : nullptr;
    // Remembers whether this call is the one that disables the owner. An owner that was disabled
    // already, say by another dialog, stays so afterwards.
    const bool disabledOwner = ownerTop && IsWindowEnabled(ownerTop);
    // The owner's control with the focus gets it back when the dialog ends.
    const HWND focus = GetFocus();
    const HWND ownerFocus =
        ownerTop && focus && (focus == ownerTop || IsChild(ownerTop, focus)) ? focus : nullptr;
    // Comes after the focus is noted, because disabling a window can take the focus from it.
    if (disabledOwner)
        EnableWindow(ownerTop, FALSE);
    ModalRun run;
    HWND dialog =
        CreateDialogFromTemplate(instance, dialogTemplate, owner, procedure, initParam, &run);
    // EndDialog may already have been called in WM_INITDIALOG. Starting the loop then would hang,
    // since an exit asked for before exec() is not remembered.
    if (dialog && !run.ended) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        // Ends by EndDialog, or when the window is destroyed without it (the run's result then
        // stays -1).
        if (!run.ended && IsWindow(dialog))
            run.loop.exec(QEventLoop::DialogExec);
    }
    // `run` lives on this stack frame. Once the link is cut, an EndDialog during the destruction
    // below can't change the result.
    if (DialogState* state = DialogStateOf(dialog))
        state->modalRun = nullptr;
    // The owner comes back before the dialog goes, so that activation returns to it.
    if (disabledOwner && IsWindow(ownerTop))
        EnableWindow(ownerTop, TRUE);
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    if (disabledOwner && IsWindowVisible(ownerTop))
        SetActiveWindow(ownerTop);
    // While the dialog ran, the control may have been destroyed, hidden or disabled.
    if (IsWindow(ownerFocus) && IsWindowVisible(ownerFocus) && IsWindowEnabled(ownerFocus))
        SetFocus(ownerFocus);
    return run.ended ? run.result : -1;
}

// Records the result and lets the modal loop stop, but destroys nothing: the caller's code goes
// on, and DialogBoxParamW removes the window after the loop returns. A second call before that
// replaces the result.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogState* state = DialogStateOf(dialog);
    if (!state)
        return FALSE;
    state->ended = true;
    state->result = result;
    if (ModalRun* run = state->modalRun) {
        run->ended = true;
        run->result = result;
        run->loop.exit();
    } else {
        ShowWindow(dialog, SW_HIDE);
    }
    return TRUE;
}

// Uses the base units stored at creation, so the result matches the controls' own scale. With
// units 6 and 13, left 4, top 8, right 40, bottom 16 become 6, 13, 60, 26.
BOOL MapDialogRect(HWND dialog, RECT* rect) {
    DialogState* state = DialogStateOf(dialog);
    if (!state || !rect)
        return FALSE;
    rect->left = MulDivRounded(rect->left, state->baseUnitX, 4);
    rect->right = MulDivRounded(rect->right, state->baseUnitX, 4);
    rect->top = MulDivRounded(rect->top, state->baseUnitY, 8);
    rect->bottom = MulDivRounded(rect->bottom, state->baseUnitY, 8);
    return TRUE;
}
