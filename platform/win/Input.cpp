// Qt input to window messages. See the input rule in Messages.cpp: an event reaches Qt's own
// handling only when the window procedure passed its message on to DefWindowProcW.

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "platform/win/DialogApi.h"
#include "platform/win/WindowObject.h"

namespace {

// The modifiers and buttons of the input being translated, for GetKeyState during its dispatch.
struct InputState {
    // While false, GetKeyState asks Qt for the live keyboard and mouse instead of using the fields
    // below.
    bool active = false;
    Qt::KeyboardModifiers modifiers;
    Qt::MouseButtons buttons;
};
// Written by ScopedInputState alone and read by GetKeyState.
InputState currentInput;

// Puts one event's modifiers and buttons into currentInput and brings the earlier record back when
// the scope ends. Scopes nest: a window procedure may run a modal loop that translates further
// events, and the outer dispatch must then find its own state again.
class ScopedInputState {
public:
    ScopedInputState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
        : saved(currentInput) {
        currentInput = {true, modifiers, buttons};
    }
    ~ScopedInputState() { currentInput = saved; }
    // A copy would restore the saved record a second time, so the class allows neither copying nor
    // assignment.
    ScopedInputState(const ScopedInputState&) = delete;
    ScopedInputState& operator=(const ScopedInputState&) = delete;

private:
    InputState saved;
};

// Puts x in the low word and y in the high word, each as a signed 16-bit number, so points left of
// or above the origin survive: (-5, 10) gives the words 0xFFFB and 0x000A. A receiver has to read
// the words back as signed.
LPARAM PackPoint(QPoint point) {
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(point.x())),
                      static_cast<WORD>(static_cast<SHORT>(point.y())));
}

// Builds the flags that go with a mouse message; the left button held with Shift gives 0x0001 |
// 0x0004 = 0x0005. Alt has no flag here, so a window procedure learns of it through GetKeyState.
WPARAM MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    WPARAM flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

// Returns 0 for buttons that have no message, which makes the caller leave the event to Qt. A
// double click counts as a press too, so a class without CS_DBLCLKS gets a second button-down
// message instead of losing the click.
UINT ButtonMessage(QEvent::Type type, Qt::MouseButton button, bool classWantsDoubleClicks) {
    const bool doubleClick = type == QEvent::MouseButtonDblClick && classWantsDoubleClicks;
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    switch (button) {
    case Qt::LeftButton:
        return doubleClick ? WM_LBUTTONDBLCLK : press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case Qt::RightButton:
        return doubleClick ? WM_RBUTTONDBLCLK : press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case Qt::MiddleButton:
        // The middle button has no double-click message here, so its double click arrives as a
        // plain press.
        return press ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default:
        return 0;
    }
}

// Maps a Qt key to a virtual key code, or 0 when there is none; a key with 0 can still reach the
// window as WM_CHAR. Letters, digits and function keys rely on both sides numbering them in a row:
// F5 gives 0x70 + 4 = 0x74, and 7 gives 0x37 on the main keys but 0x67 on the keypad.
UINT VirtualKeyOf(const QKeyEvent& event) {
    const int key = event.key();
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + static_cast<UINT>(key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (keypad ? VK_NUMPAD0 : '0') + static_cast<UINT>(key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own. The receiver gets the same VK_TAB for both and
    // tells them apart by the Shift state.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Menu:
        return VK_APPS;
    case Qt::Key_Meta:
        return VK_LWIN;
    // These five characters have a code on the keypad only. Typed on the main keys they return 0
    // and travel as text.
    case Qt::Key_Asterisk:
        return keypad ? VK_MULTIPLY : 0;
    case Qt::Key_Plus:
        return keypad ? VK_ADD : 0;
    case Qt::Key_Minus:
        return keypad ? VK_SUBTRACT : 0;
    case Qt::Key_Slash:
        return keypad ? VK_DIVIDE : 0;
    case Qt::Key_Period:
        return keypad ? VK_DECIMAL : 0;
    default:
        return 0;
    }
}

// Packs the repeat count in the low word, the scan code in bits 16 to 23, "was already down" in
// bit 30 and "is being released" in bit 31. Releasing a key with scan code 0x1E gives 0xC01E0001.
LPARAM KeyLParam(const QKeyEvent& event, bool release) {
    ULONG_PTR value = 1; // repeat count
    value |= (static_cast<ULONG_PTR>(event.nativeScanCode()) & 0xFF) << 16;
    if (event.isAutoRepeat() || release)
        value |= 1UL << 30;
    if (release)
        value |= 1UL << 31;
    // The detour through DWORD and LONG extends the sign from bit 31, so a release yields a
    // negative value even where LPARAM is wider.
    return static_cast<LPARAM>(static_cast<LONG>(static_cast<DWORD>(value)));
}

// Converts an event position to the coordinates of the window's own widget, since the receiver may
// be a widget inside it. A click at (10, 5) in an inner widget placed at (2, 2) becomes (12, 7).
QPoint ClientPosition(const WindowObject& object, QWidget* receiver, QPointF position,
                      QPointF globalPosition) {
    QWidget* windowWidget = object.widget.data();
    const QPoint local = position.toPoint();
    if (receiver == windowWidget)
        return local;
    // mapTo needs an ancestor as its target; a receiver outside the window's widget tree goes
    // through screen coordinates instead.
    if (windowWidget->isAncestorOf(receiver))
        return receiver->mapTo(windowWidget, local);
    return windowWidget->mapFromGlobal(globalPosition.toPoint());
}

// Qt may announce the second click of a double click twice: as a press marked as made by the
// double click and then as the double-click event. Windows sends one message for it, so the press
// carries the message and the double-click event repeats the press's decision.
struct DoubleClickMemory {
    // Null while no press is waiting for its double-click event.
    HWND window = nullptr;
    bool eaten = false;
};
DoubleClickMemory pendingDoubleClick;

// Sends one mouse event as a message and returns true when Qt must not handle it. The window
// procedure may destroy the window, so neither the object nor the receiver is touched after the
// dispatch.
bool TranslateMouse(HWND window, const WindowObject& object, QWidget* receiver,
                    QMouseEvent& event) {
    const bool doubleClickPress = event.type() == QEvent::MouseButtonPress &&
                                  (event.flags() & Qt::MouseEventCreatedDoubleClick);
    // The memory serves one event and one window; a double click in another window is translated
    // afresh.
    if (event.type() == QEvent::MouseButtonDblClick && pendingDoubleClick.window == window) {
        pendingDoubleClick.window = nullptr;
        return pendingDoubleClick.eaten;
    }
    // Any other mouse event makes the remembered press stale.
    pendingDoubleClick.window = nullptr;
    UINT message = WM_MOUSEMOVE;
    if (event.type() != QEvent::MouseMove) {
        const bool wantsDoubleClicks = object.windowClass->info.style & CS_DBLCLKS;
        message = ButtonMessage(doubleClickPress ? QEvent::MouseButtonDblClick : event.type(),
                                event.button(), wantsDoubleClicks);
        if (!message)
            return false;
    }
    const QPoint client =
        ClientPosition(object, receiver, event.position(), event.globalPosition());
    ScopedInputState state(event.modifiers(), event.buttons());
    const bool eaten = !DispatchInputMessage(
        window, message, MouseKeyFlags(event.buttons(), event.modifiers()), PackPoint(client));
    // Stored only after the dispatch, because mouse events translated during it clear the memory.
    if (doubleClickPress)
        pendingDoubleClick = {window, eaten};
    return eaten;
}

// Handles vertical turns only; a purely horizontal one has delta 0 and stays with Qt. One notch up
// with Control held gives wParam 0x00780008. Unlike the other mouse messages, this one carries the
// screen position.
bool TranslateWheel(HWND window, QWheelEvent& event) {
    const int delta = event.angleDelta().y();
    if (delta == 0)
        return false;
    ScopedInputState state(event.modifiers(), event.buttons());
    const WPARAM wParam =
        MAKEWPARAM(static_cast<WORD>(MouseKeyFlags(event.buttons(), event.modifiers())),
                   static_cast<WORD>(static_cast<SHORT>(delta)));
    return !DispatchInputMessage(window, WM_MOUSEWHEEL, wParam,
                                 PackPoint(event.globalPosition().toPoint()));
}

// Offers a key first to the dialog, then to the window as a key message, then as characters, and
// returns true as soon as one of them has used it up. The window may be gone after each dispatch,
// so it is checked before going on.
bool TranslateKey(HWND window, QKeyEvent& event) {
    // Key messages go to the focus window only. Qt hands a key that a widget ignored on to its
    // parent widgets; their windows must not see it a second time.
    if (QWidget* focus = QApplication::focusWidget())
        if (WindowContainingWidget(focus) != window)
            return false;
    ScopedInputState state(event.modifiers(), QGuiApplication::mouseButtons());
    const bool release = event.type() == QEvent::KeyRelease;
    const bool alt = event.modifiers() & Qt::AltModifier;
    const UINT virtualKey = VirtualKeyOf(event);
    const LPARAM lParam = KeyLParam(event, release);
    if (release) {
        if (!virtualKey)
            return false;
        return !DispatchInputMessage(window, alt ? WM_SYSKEYUP : WM_KEYUP, virtualKey, lParam);
    }
    // When the dialog takes the key, for example to move the focus, neither WM_KEYDOWN nor WM_CHAR
    // follows. Keys with Alt skip this step.
    if (virtualKey && !alt)
        if (HWND dialog = DialogOfWindow(window))
            if (IsDialogMessageW(dialog, WM_KEYDOWN, virtualKey, lParam, window))
                return true;
    // Stays true for a key without a virtual key code, so that its text is still sent.
    bool passedOn = true;
    if (virtualKey)
        passedOn =
            DispatchInputMessage(window, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, virtualKey, lParam);
    if (!IsWindow(window))
        return true;
    // A key that types text also arrives as characters, as after a message loop's translation.
    if (passedOn && !alt)
        for (QChar unit : event.text()) {
            // The call stands before the && so that each UTF-16 unit is sent even after an earlier
            // one was eaten. A character beyond the basic plane arrives as two messages.
            passedOn = DispatchInputMessage(window, WM_CHAR, unit.unicode(), lParam) && passedOn;
            if (!IsWindow(window))
                return true;
        }
    return !passedOn;
}

void TranslateFocus(HWND window, QFocusEvent& event) {
    if (event.type() == QEvent::FocusIn) {
        static HWND lastFocus = nullptr;
        // The remembered window may have been destroyed since, and the focus may come back to the
        // same window; both cases report no previous window.
        const HWND previous = IsWindow(lastFocus) && lastFocus != window ? lastFocus : nullptr;
        lastFocus = window;
        SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    } else {
        // Qt names the new focus widget before it tells the old one.
        const HWND next = WindowContainingWidget(QApplication::focusWidget());
        SendMessageW(window, WM_KILLFOCUS,
                     reinterpret_cast<WPARAM>(next != window ? next : nullptr), 0);
    }
}

bool IsInputEvent(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

class WindowInputFilter : public QObject {
protected:
    // Returning true keeps the event from Qt. Focus and size changes are only reported and always
    // go on to Qt; mouse, wheel and key events stop here when the window procedure ate them.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (!IsInputEvent(type) && type != QEvent::ContextMenu && type != QEvent::FocusIn &&
            type != QEvent::FocusOut && type != QEvent::Resize)
            return false;
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        const HWND window = WindowOfWidget(widget);
        WindowObject* object = window ? FindWindowObject(window) : nullptr;
        if (!object || object->destroying || !object->widget)
            return false;
        // Context menus are the window procedures' business: WM_RBUTTONUP and the menu keys
        // reach DefWindowProcW, which sends WM_CONTEXTMENU.
        if (type == QEvent::ContextMenu)
            return true;
        // Widgets inside the window can lead to the same handle. Without this test each of them
        // would report its own focus and size changes as the window's.
        const bool ownWidget = object->widget == widget;
        ScopedQtDispatch dispatch;
        switch (type) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            if (ownWidget)
                TranslateFocus(window, *static_cast<QFocusEvent*>(event));
            return false;
        // The size travels like a point, width in the low word: 640 by 480 gives 0x01E00280.
        case QEvent::Resize:
            if (ownWidget)
                SendMessageW(window, WM_SIZE,
                             widget->isMinimized() ? SIZE_MINIMIZED : SIZE_RESTORED,
                             PackPoint(QPoint(widget->width(), widget->height())));
            return false;
        default:
            break;
        }
        // Checked after the focus and size cases, so a disabled widget still reports those but
        // gets no input messages.
        if (!widget->isEnabled())
            return false;
        switch (type) {
        case QEvent::Wheel:
            return TranslateWheel(window, *static_cast<QWheelEvent*>(event));
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return TranslateKey(window, *static_cast<QKeyEvent*>(event));
        default:
            // Only the four mouse event types can get this far, which makes the cast valid.
            return TranslateMouse(window, *object, widget, *static_cast<QMouseEvent*>(event));
        }
    }
};

} // namespace

QObject& InputFilter() {
    // Lives as long as the process: widgets may still hold it while they are deleted late.
    static auto* filter = new WindowInputFilter;
    return *filter;
}

// During a translated event this answers with that event's state, not the live one, so a key let
// go in the meantime still reads as held.
SHORT GetKeyState(int virtualKey) {
    const Qt::KeyboardModifiers modifiers =
        currentInput.active ? currentInput.modifiers : QGuiApplication::keyboardModifiers();
    const Qt::MouseButtons buttons =
        currentInput.active ? currentInput.buttons : QGuiApplication::mouseButtons();
    bool down = false;
    switch (virtualKey) {
    case VK_SHIFT:
        down = modifiers & Qt::ShiftModifier;
        break;
    case VK_CONTROL:
        down = modifiers & Qt::ControlModifier;
        break;
    case VK_MENU:
        down = modifiers & Qt::AltModifier;
        break;
    case VK_LBUTTON:
        down = buttons & Qt::LeftButton;
        break;
    case VK_RBUTTON:
        down = buttons & Qt::RightButton;
        break;
    // Keys other than the five above read as up.
    default:
        break;
    }
    // -32768 sets just the top bit, so callers can test for a negative value. The low bit, the
    // toggle state, is never set.
    return down ? static_cast<SHORT>(-32768) : static_cast<SHORT>(0);
}
