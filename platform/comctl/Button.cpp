// The button control: push buttons, radio buttons, check boxes and group boxes. The check state
// is the control's own; the Qt button only shows it, so Qt never toggles a button by itself and
// an automatic radio button clears the others of its group as a dialog expects.

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "platform/comctl/ControlClasses.h"
#include "platform/win/WindowWidgets.h"

namespace {

// One ButtonState is allocated per window in WM_NCCREATE and freed in WM_NCDESTROY. type holds
// just the BS_TYPEMASK bits of the style, so it can be compared directly with the BS_ constants.
struct ButtonState {
    DWORD type = BS_PUSHBUTTON;
    UINT check = BST_UNCHECKED;
};

template <typename Base>
class ControlledCheckButton : public Base {
public:
    using Base::Base;

protected:
    // Qt calls this before it emits clicked. Left empty, a click changes nothing on screen until
    // OnClicked has settled the new check and ShowCheck applies it; otherwise a BS_CHECKBOX would
    // appear to toggle although its owner never asked for it.
    void nextCheckState() override {}
    // The whole control answers clicks, not only the indicator and its label.
    bool hitButton(const QPoint& position) const override {
        return this->rect().contains(position);
    }
};

bool IsRadio(DWORD type) {
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}
bool IsCheckBox(DWORD type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
}
bool IsPushButton(DWORD type) {
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

DWORD StyleOf(HWND window) {
    return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
}

// QCheckBox is tested first because it is a QAbstractButton too, and the second branch knows no
// third state: a radio button given BST_INDETERMINATE is drawn unchecked.
void ShowCheck(HWND window, UINT check) {
    QWidget* widget = WidgetOfWindow(window);
    if (auto* box = qobject_cast<QCheckBox*>(widget))
        box->setCheckState(check == BST_CHECKED         ? Qt::Checked
                           : check == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                        : Qt::Unchecked);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setChecked(check == BST_CHECKED);
}

// Handles both a click and BM_SETCHECK. Push buttons and group boxes return early, so their check
// stays BST_UNCHECKED.
void SetCheck(HWND window, ButtonState& state, UINT check) {
    if (!IsRadio(state.type) && !IsCheckBox(state.type))
        return;
    state.check = check;
    ShowCheck(window, check);
    if (IsRadio(state.type)) {
        // The checked radio button is its group's one tab stop.
        const DWORD style = StyleOf(window);
        const DWORD wanted = check == BST_CHECKED ? style | WS_TABSTOP : style & ~WS_TABSTOP;
        // The style is written only when the tab stop really changes, which spares a style update
        // when a group is cleared and most of its buttons are unchecked already.
        if (wanted != style)
            SetWindowLongPtrW(window, GWL_STYLE, static_cast<LONG_PTR>(wanted));
    }
}

// A group runs from its WS_GROUP control up to the next one.
void UncheckGroupSiblings(HWND window) {
    // Walks back to the control that opens the group, or to the first sibling when none has
    // WS_GROUP. With siblings A (WS_GROUP), B, C and D (WS_GROUP), a click on C walks back to A,
    // clears A and B if they are radio buttons, skips C and stops at D.
    HWND first = window;
    while (!(StyleOf(first) & WS_GROUP)) {
        HWND previous = GetWindow(first, GW_HWNDPREV);
        if (!previous)
            break;
        first = previous;
    }
    for (HWND sibling = first; sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
        // The first control normally carries WS_GROUP itself, so it must not end the loop.
        if (sibling != first && (StyleOf(sibling) & WS_GROUP))
            break;
        // WM_GETDLGCODE picks out the radio buttons without touching another control's state.
        // DialogCodeOf gives the same flag for BS_RADIOBUTTON, so manual radio buttons in the
        // group are cleared as well.
        if (sibling != window && (SendMessageW(sibling, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            SendMessageW(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// Runs for a user's click and for BM_CLICK. The check and the siblings are updated before the
// parent is told, so a WM_COMMAND handler that sends BM_GETCHECK reads the new state. Buttons
// without an automatic type go straight to the notification.
void OnClicked(HWND window) {
    ScopedQtDispatch dispatch;
    ButtonState* state = ControlStateOf<ButtonState>(window);
    if (!state)
        return;
    if (state->type == BS_AUTORADIOBUTTON) {
        SetCheck(window, *state, BST_CHECKED);
        UncheckGroupSiblings(window);
    } else if (state->type == BS_AUTOCHECKBOX) {
        // An indeterminate box becomes checked, since only BST_CHECKED leads to BST_UNCHECKED.
        SetCheck(window, *state, state->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    }
    // The messages sent to the siblings run other window procedures, which may have destroyed this
    // button; state must not be used after this point either.
    if (!IsWindow(window))
        return;
    SendMessageW(GetParent(window), WM_COMMAND,
                 MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(window)), BN_CLICKED),
                 reinterpret_cast<LPARAM>(window));
}

// Chooses the Qt widget once, from the type bits at creation. A group box returns early and so is
// never connected to OnClicked.
QWidget* MakeButton(HWND window, const CREATESTRUCTW& create, QWidget* parent) {
    const DWORD type = static_cast<DWORD>(create.style) & BS_TYPEMASK;
    const QString text = TextOfCreate(create);
    QAbstractButton* button = nullptr;
    if (type == BS_GROUPBOX) {
        auto* box = new QGroupBox(text, parent);
        box->setFocusPolicy(Qt::NoFocus);
        // Clicks pass through to the controls drawn inside the box.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        return box;
    }
    if (IsRadio(type)) {
        auto* radio = new ControlledCheckButton<QRadioButton>(text, parent);
        // With auto-exclusion Qt would treat the radio buttons under one parent as a single group,
        // ignoring WS_GROUP, and would refuse to uncheck the checked one, which
        // UncheckGroupSiblings relies on.
        radio->setAutoExclusive(false);
        button = radio;
    } else if (IsCheckBox(type)) {
        button = new ControlledCheckButton<QCheckBox>(text, parent);
    } else {
        auto* push = new QPushButton(text, parent);
        // Enter is the dialog's to route, not Qt's.
        push->setAutoDefault(false);
        push->setDefault(type == BS_DEFPUSHBUTTON);
        button = push;
    }
    // The lambda keeps the window handle, not the state, so OnClicked looks the state up on each
    // click. With the button as context, the connection ends with the widget.
    QObject::connect(button, &QAbstractButton::clicked, button, [window] { OnClicked(window); });
    return button;
}

LRESULT DialogCodeOf(DWORD type) {
    switch (type) {
    case BS_DEFPUSHBUTTON:
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX:
        return DLGC_STATIC;
    default:
        return DLGC_BUTTON;
    }
}

// Switches only between the plain and the default push button. Other changes are ignored, because
// the widget made by MakeButton cannot turn into another kind.
void SetPushStyle(HWND window, ButtonState& state, DWORD type) {
    if (!IsPushButton(state.type) || !IsPushButton(type))
        return;
    state.type = type;
    SetWindowLongPtrW(window, GWL_STYLE,
                      static_cast<LONG_PTR>((StyleOf(window) & ~BS_TYPEMASK) | type));
    if (auto* push = qobject_cast<QPushButton*>(WidgetOfWindow(window)))
        push->setDefault(type == BS_DEFPUSHBUTTON);
}

LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ButtonState* state = ControlStateOf<ButtonState>(window);
    switch (message) {
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* made = new ButtonState;
        made->type = create ? static_cast<DWORD>(create->style) & BS_TYPEMASK : BS_PUSHBUTTON;
        SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(made));
        break;
    }
    case WM_NCDESTROY:
        delete state;
        // Clearing the slot makes ControlStateOf return null for a later message, which the other
        // cases check for.
        SetWindowLongPtrW(window, 0, 0);
        break;
    case WM_GETDLGCODE:
        return state ? DialogCodeOf(state->type) : 0;
    case BM_GETCHECK:
    case BM_GETSTATE:
        return state ? static_cast<LRESULT>(state->check) : 0;
    case BM_SETCHECK:
        if (state)
            SetCheck(window, *state, static_cast<UINT>(wParam));
        return 0;
    case BM_CLICK:
        // Going through click() makes the Qt button emit clicked, so OnClicked runs just as for
        // the mouse. A disabled button or a group box does nothing.
        if (auto* button = qobject_cast<QAbstractButton*>(WidgetOfWindow(window)))
            if (button->isEnabled())
                button->click();
        return 0;
    case BM_SETSTYLE:
        if (state)
            SetPushStyle(window, *state, static_cast<DWORD>(wParam) & BS_TYPEMASK);
        return 0;
    case WM_SETTEXT:
        // QGroupBox is not a QAbstractButton and needs its own branch. The break then lets
        // DefWindowProcW handle the text too.
        if (auto* box = qobject_cast<QGroupBox*>(WidgetOfWindow(window)))
            box->setTitle(TextOfMessage(lParam));
        else if (auto* button = qobject_cast<QAbstractButton*>(WidgetOfWindow(window)))
            button->setText(TextOfMessage(lParam));
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

void RegisterButtonClass() {
    RegisterStandardClass(u"Button", ButtonProc, 0, MakeButton);
}
