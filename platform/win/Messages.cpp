#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <deque>
#include <map>

#include "platform/win/QtHandles.h"
#include "platform/win/WindowObject.h"

namespace {

// The input rule. The input filter sends a Qt input event to the window procedure as a message
// and lets Qt handle the event itself only if the message reached DefWindowProcW for that window
// during that dispatch: a procedure that handles a click without passing it on keeps the Qt
// widget from seeing it, as a Windows control never sees a message its subclass swallowed. Each
// dispatch pushes a record; DefWindowProcW marks the innermost record of the same window and
// message. Records are addressed by index, since nested dispatches grow the stack.
struct DispatchRecord {
    HWND window;
    UINT message;
    bool passedOn;
};

// Plain data, so it is there before any window and needs no guard on each look.
std::vector<DispatchRecord> dispatchStack;

std::vector<DispatchRecord>& DispatchStack() {
    return dispatchStack;
}

[[gnu::noinline]] void MarkPassedOnStack(HWND window, UINT message) {
    std::vector<DispatchRecord>& stack = DispatchStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (it->window == window && it->message == message) {
            it->passedOn = true;
            return;
        }
}

// Outside the dispatch of an input message the stack is empty, and there is nothing to mark.
inline void MarkPassedOn(HWND window, UINT message) {
    if (!dispatchStack.empty()) [[unlikely]]
        MarkPassedOnStack(window, message);
}

struct PostedMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

std::deque<PostedMessage>& PostedQueue() {
    static std::deque<PostedMessage> queue;
    return queue;
}

// Runs the messages that were queued when it started; later posts wait for the next round, so a
// handler that posts to itself cannot starve Qt's events.
void DeliverPostedRound() {
    std::deque<PostedMessage>& queue = PostedQueue();
    for (size_t count = queue.size(); count > 0 && !queue.empty(); --count) {
        const PostedMessage posted = queue.front();
        queue.pop_front();
        if (IsWindow(posted.window))
            SendMessageW(posted.window, posted.message, posted.wParam, posted.lParam);
    }
}

void ScheduleDelivery();

// Delivers the queue from whichever Qt event loop runs (the modal dialog's nested loop included).
class PostedMessageDispatcher : public QObject {
public:
    using QObject::QObject;
    static QEvent::Type EventType() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    bool scheduled = false;

protected:
    bool event(QEvent* event) override {
        if (event->type() != EventType())
            return QObject::event(event);
        scheduled = false;
        DeliverPostedRound();
        if (!PostedQueue().empty())
            ScheduleDelivery();
        return true;
    }
};

PostedMessageDispatcher* Dispatcher() {
    static QPointer<PostedMessageDispatcher> dispatcher;
    if (!dispatcher && QCoreApplication::instance())
        dispatcher = new PostedMessageDispatcher(QCoreApplication::instance());
    return dispatcher.data();
}

void ScheduleDelivery() {
    PostedMessageDispatcher* dispatcher = Dispatcher();
    if (dispatcher && !dispatcher->scheduled) {
        dispatcher->scheduled = true;
        QCoreApplication::postEvent(dispatcher, new QEvent(PostedMessageDispatcher::EventType()));
    }
}

std::u16string FoldedMessageName(LPCWSTR name) {
    std::u16string folded = WideString(name);
    for (char16_t& unit : folded)
        if (unit >= u'A' && unit <= u'Z')
            unit = static_cast<char16_t>(unit - u'A' + u'a');
    return folded;
}

LPARAM PackPoint(POINT point) {
    return MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
}

LRESULT SetIcon(WindowObject& object, WPARAM kind, HICON icon) {
    HICON& slot = kind == ICON_BIG ? object.bigIcon : object.smallIcon;
    HICON previous = slot;
    slot = icon;
    if (object.widget && object.widget->isWindow()) {
        const QIcon* shown = IconOfHandle(object.bigIcon ? object.bigIcon : object.smallIcon);
        object.widget->setWindowIcon(shown ? *shown : QIcon());
    }
    return reinterpret_cast<LRESULT>(previous);
}

void SetStoredText(WindowObject& object, LPCWSTR text) {
    object.text = IS_INTRESOURCE(text) ? std::u16string() : WideString(text);
    if (object.widget && object.widget->isWindow())
        object.widget->setWindowTitle(QString::fromStdU16String(object.text));
}

// A message for a dead or bad handle: answers 0, out of the way of the live ones.
[[gnu::noinline]] LRESULT RefuseMessage() {
    RefuseWindowHandle();
    return 0;
}

} // namespace

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The object may be gone once the procedure returns; nothing here touches it afterwards.
    if (WindowObject* object = FindLiveWindowObject(window)) [[likely]]
        return object->procedure(window, message, wParam, lParam);
    return RefuseMessage();
}

bool DispatchInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(window))
        return false;
    std::vector<DispatchRecord>& stack = DispatchStack();
    const size_t index = stack.size();
    stack.push_back({window, message, false});
    SendMessageW(window, message, wParam, lParam);
    const bool passedOn = stack[index].passedOn;
    stack.resize(index);
    return passedOn;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window && !IsWindow(window))
        return FALSE;
    // A message for no window has no message loop to take it here; it is accepted and dropped.
    PostedQueue().push_back({window, message, wParam, lParam});
    ScheduleDelivery();
    return TRUE;
}

void PumpPendingMessages() {
    for (int round = 0; round < 16; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        DeliverPostedRound();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (PostedQueue().empty())
            break;
    }
}

UINT RegisterWindowMessageW(LPCWSTR name) {
    static std::map<std::u16string, UINT> registered;
    static UINT next = FIRST_REGISTERED_MESSAGE;
    const std::u16string key = FoldedMessageName(name);
    if (key.empty())
        return 0;
    auto found = registered.find(key);
    if (found != registered.end())
        return found->second;
    registered.emplace(key, next);
    return next++;
}

namespace {

// The messages that DefaultAction does something for; every other one answers 0.
bool HasDefaultAction(UINT message) {
    switch (message) {
    case WM_NCCREATE:
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_CLOSE:
    case WM_SYSCOMMAND:
    case WM_SETREDRAW:
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_SETICON:
    case WM_GETICON:
    case WM_RBUTTONUP:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CONTEXTMENU:
        return true;
    default:
        return false;
    }
}

[[gnu::noinline]] LRESULT DefaultAction(WindowObject* object, HWND window, UINT message,
                                        WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (create)
            SetStoredText(*object, create->lpszName);
        return TRUE;
    }
    case WM_SETTEXT:
        SetStoredText(*object, reinterpret_cast<LPCWSTR>(lParam));
        return TRUE;
    case WM_GETTEXT:
        return CopyWideText(object->text, reinterpret_cast<LPWSTR>(lParam),
                            static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(object->text.size());
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessageW(window, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(window, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(window, SW_SHOWMAXIMIZED);
            break;
        case SC_RESTORE:
            ShowWindow(window, SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    case WM_SETREDRAW:
        // Held drawing spreads to the widget's children (an item view's viewport among them).
        object->redrawSuspended = wParam == FALSE;
        if (object->widget)
            object->widget->setUpdatesEnabled(wParam != FALSE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        if (BeginPaint(window, &paint))
            EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_SETICON:
        return SetIcon(*object, wParam, reinterpret_cast<HICON>(lParam));
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG  ? object->bigIcon
                                         : object->smallIcon ? object->smallIcon
                                                             : object->bigIcon);
    case WM_RBUTTONUP: {
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(window, &point);
        SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), PackPoint(point));
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (wParam == VK_APPS || (wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0))
            SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window),
                         MAKELPARAM(0xFFFF, 0xFFFF));
        return 0;
    case WM_CONTEXTMENU:
        // A child that does not want its context menu leaves it to its parent.
        if (object->parent)
            return SendMessageW(object->parent, WM_CONTEXTMENU, wParam, lParam);
        return 0;
    default:
        return 0;
    }
}

} // namespace

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MarkPassedOn(window, message);
    WindowObject* object = FindLiveWindowObject(window);
    if (!object) [[unlikely]]
        return RefuseMessage();
    // Most messages that reach here have nothing to do: they leave without a call.
    if (!HasDefaultAction(message))
        return 0;
    return DefaultAction(object, window, message, wParam, lParam);
}
