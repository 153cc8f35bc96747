/*
 * Creates, finds and destroys windows, each a WindowObject in a numbered slot paired with a Qt
 * widget. CreateWindowExW links the object into the tables, builds the widget and sends the
 * creation messages; DestroyWindow marks a subtree, sends the destroy messages and releases the
 * slots. The slots, the top-level list, the children lists and the widget map are shared state
 * that must change together. A window procedure may destroy windows, so code that goes on after
 * SendMessageW keeps handles and looks the object up again.
 */
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cstring>

#include "platform/win/WindowHostWidget.h"
#include "platform/win/WindowObject.h"

namespace {

// Owns the objects in the slots that windowSlots shows.
class WindowSlots {
public:
    // Reuses the slot vacated last before it grows the table. A new slot starts at generation 1; a
    // reused one already carries the higher generation that Remove wrote, so it gives out a
    // different handle.
    HWND Add(std::unique_ptr<WindowObject> object) {
        size_t index = 0;
        if (!vacant.empty()) {
            index = vacant.back();
            vacant.pop_back();
        } else {
            index = entries.size();
            entries.push_back(WindowSlot{nullptr, window_handles::Encode(index, 1), nullptr});
            // Growing may move the entries, so the view is published again each time.
            windowSlots = WindowSlotView{entries.data(), entries.size()};
        }
        WindowSlot& slot = entries[index];
        const auto handle = reinterpret_cast<HWND>(slot.handle);
        object->handle = handle;
        // The extra bytes are sized once, before the window gets its slot, and never move.
        slot.firstExtra =
            object->extraBytes.size() >= sizeof(LONG_PTR) ? object->extraBytes.data() : nullptr;
        // The slot holds the object by raw pointer from here on; Remove turns it back into an
        // owning one.
        slot.object = object.release();
        ++live;
        return handle;
    }

    // Takes the window's object out; its handle turns invalid at once.
    std::unique_ptr<WindowObject> Remove(HWND window) {
        // Checked before the index is used: the index of a stale handle may name a slot that now
        // belongs to another window.
        if (!FindLiveWindowObject(window))
            return nullptr;
        const size_t index = window_handles::IndexOf(window);
        WindowSlot& slot = entries[index];
        std::unique_ptr<WindowObject> object(slot.object);
        slot.object = nullptr;
        slot.firstExtra = nullptr;
        --live;
        // Raising the generation keeps old handles invalid once the slot is reused: a slot first
        // used at generation 1 comes back with 2. At the last generation the slot is retired and
        // not put in vacant, since wrapping round would give out an old handle again.
        const ULONG_PTR generation = window_handles::GenerationOf(slot.handle);
        if (generation < lastGeneration) {
            slot.handle = window_handles::Encode(index, generation + 1);
            vacant.push_back(index);
        } else {
            slot.handle = retiredHandle;
        }
        return object;
    }

    size_t Count() const { return live; }

private:
    static constexpr ULONG_PTR lastGeneration = (ULONG_PTR{1} << 31) - 1;
    // No window's handle: a retired slot answers nothing (a null handle finds no object there).
    static constexpr ULONG_PTR retiredHandle = 0;

    std::vector<WindowSlot> entries;
    std::vector<size_t> vacant;
    size_t live = 0;
};

// A window without a parent is in topLevels, owned windows included; a child is in its parent's
// children list instead. Several widgets may map to one window, its own and those routed to it.
struct WindowTable {
    WindowSlots objects;
    std::vector<HWND> topLevels;
    QHash<const QWidget*, HWND> byWidget;
};

// Never destroyed: the objects hold Qt values that must not outlive the application object.
WindowTable& Table() {
    static auto* table = new WindowTable;
    return *table;
}

// A depth and not a flag, because dispatches nest and the inner one must not end the outer one.
int qtDispatchDepth = 0;

void MapWidget(HWND window, QWidget* widget) {
    Table().byWidget.insert(widget, window);
    // Qt may delete an inner widget (a replaced viewport) on its own; its entry goes with it.
    QObject::connect(widget, &QObject::destroyed, &InputFilter(), [widget, window] {
        // The widget is already half destroyed here, so its pointer serves only as a key. A later
        // MapWidget call may have given the same widget to another window, whose entry must stay.
        auto found = Table().byWidget.find(widget);
        if (found != Table().byWidget.end() && found.value() == window)
            Table().byWidget.erase(found);
    });
}

// A widget that Qt is delivering an event to must outlive the delivery: delete it later then.
void DisposeWidget(QWidget* widget) {
    // The filter and the map entry go first, so the events that hiding and deletion raise do not
    // pass through the filter for a window that is already gone.
    widget->removeEventFilter(&InputFilter());
    Table().byWidget.remove(widget);
    if (IsInsideQtDispatch()) {
        widget->hide();
        widget->deleteLater();
    } else {
        delete widget;
    }
}

void ApplyTopLevelFlags(QWidget* widget, DWORD style, DWORD exStyle, bool owned) {
    Qt::WindowFlags flags = (owned && !(exStyle & WS_EX_APPWINDOW)) ? Qt::Dialog : Qt::Window;
    // WS_CAPTION is made of two bits, so the whole mask is compared: a popup with WS_BORDER alone
    // still counts as having no caption and becomes frameless.
    if ((style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION) {
        flags |= Qt::FramelessWindowHint;
    } else {
        // CustomizeWindowHint turns off Qt's default decorations, so only the buttons the style
        // asks for appear.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (style & WS_SYSMENU)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (style & WS_MINIMIZEBOX)
            flags |= Qt::WindowMinimizeButtonHint;
        if (style & WS_MAXIMIZEBOX)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    // Setting the flags hides a widget that is showing, so this belongs before the ShowWindow at
    // the end of creation.
    widget->setWindowFlags(flags);
}

void PlaceTopLevel(QWidget* widget, DWORD style, int x, int y, int width, int height) {
    // One default dimension replaces both: a width of 300 with a default height gives 640 by 480.
    // The test comes before the clamp, which would turn the negative marker into 0.
    if (width == CW_USEDEFAULT || height == CW_USEDEFAULT) {
        width = 640;
        height = 480;
    }
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Without a sizing border the user cannot resize the window; the program still can.
    if (style & WS_THICKFRAME)
        widget->resize(width, height);
    else
        widget->setFixedSize(width, height);
    // The x value alone decides: when it is the default, y is ignored and the position is left to
    // Qt.
    if (x != CW_USEDEFAULT)
        widget->move(x, y);
}

// Unlike a top-level window, a child has each value settled by itself: a default becomes 0, and a
// negative width or height is raised to 0.
void PlaceChild(QWidget* widget, int x, int y, int width, int height) {
    auto value = [](int v) { return v == CW_USEDEFAULT ? 0 : v; };
    widget->setGeometry(value(x), value(y), std::max(value(width), 0), std::max(value(height), 0));
}

// Works on an object already taken out of its slot, as it needs only the stored handles. If the
// parent is gone, so is the list, and there is nothing to leave.
void Unlink(WindowObject& object) {
    WindowTable& table = Table();
    std::vector<HWND>* siblings = &table.topLevels;
    if (object.parent) {
        WindowObject* parent = FindWindowObject(object.parent);
        siblings = parent ? &parent->children : nullptr;
    }
    if (siblings)
        siblings->erase(std::remove(siblings->begin(), siblings->end(), object.handle),
                        siblings->end());
}

// The last step of a window's life, after WM_NCDESTROY.
void ReleaseWindow(HWND window) {
    WindowTable& table = Table();
    // Taken out first, so whatever the steps below set off finds the handle invalid. The object
    // itself lives until this function returns.
    std::unique_ptr<WindowObject> object = table.objects.Remove(window);
    if (!object)
        return;
    Unlink(*object);
    object->windowClass->liveWindows--;
    for (const QPointer<QWidget>& routed : object->routedWidgets)
        if (routed) {
            // Routed widgets are detached here but not deleted. They may outlive this call, as
            // DisposeWidget can put off deleting the window's own widget.
            routed->removeEventFilter(&InputFilter());
            table.byWidget.remove(routed.data());
        }
    if (object->widget)
        DisposeWidget(object->widget.data());
    // Asks the modal dialog's nested loop to end, whichever way its window was destroyed.
    if (object->dialog && object->dialog->modalRun)
        object->dialog->modalRun->loop.exit();
}

// Lists each window before its children, an order DestroyWindow relies on. With children B and C
// under A, and D under B, the list is A, B, D, C; read backwards, every child comes before its
// parent.
void CollectSubtree(HWND window, std::vector<HWND>& handles) {
    handles.push_back(window);
    if (WindowObject* object = FindWindowObject(window))
        for (HWND child : std::vector<HWND>(object->children))
            CollectSubtree(child, handles);
}

// The error is set after the destruction, since the handlers that run during it may set another.
// The window may already be gone if a handler destroyed it.
HWND FailCreation(HWND handle, DWORD error) {
    if (IsWindow(handle))
        DestroyWindow(handle);
    SetLastError(error);
    return nullptr;
}

} // namespace

constinit WindowSlotView windowSlots = {nullptr, 0};

WindowObject* RefuseWindowHandle() {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
}

// This is the live list, which creating or releasing a window changes. A loop that may do either
// must walk a copy, as DestroyWindow does.
const std::vector<HWND>& TopLevelWindows() {
    return Table().topLevels;
}

HINSTANCE GetModuleHandleW(LPCWSTR moduleName) {
    if (moduleName)
        return nullptr;
    return reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(0x400000));
}

namespace {
thread_local WindowCreationHook creationHook = nullptr;
} // namespace

// The hook belongs to the calling thread. The former one is returned so that the caller can put it
// back.
WindowCreationHook SetWindowCreationHook(WindowCreationHook hook) {
    const WindowCreationHook previous = creationHook;
    creationHook = hook;
    return previous;
}

// The order of steps matters: the slot comes before the widget, whose constructor or factory takes
// the handle, and the widget comes before the messages, whose handlers may use it. Any handler may
// destroy the window, so the handle is checked again after each stage, and the result is null if
// it is gone.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                     LPVOID createParam) {
    std::shared_ptr<WindowClassRecord> windowClass = FindWindowClass(className);
    if (!windowClass) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    const bool child = (style & WS_CHILD) != 0;
    WindowObject* parentObject = parent ? FindWindowObject(parent) : nullptr;
    // A parent that is being destroyed is refused because DestroyWindow has already listed its
    // subtree; a child added now would be missed and left behind.
    if ((parent && (!parentObject || parentObject->destroying || !parentObject->widget)) ||
        (child && !parentObject)) {
        SetLastError(child && !parent ? ERROR_TLW_WITH_WSCHILD : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // An owner is always a top-level window: if a button inside a dialog is given as the parent of
    // a popup, the dialog becomes the owner.
    HWND owner = (!child && parent) ? GetAncestorTopLevel(parent) : nullptr;
    QWidget* parentWidget = child ? parentObject->widget.data() : nullptr;

    auto owned = std::make_unique<WindowObject>();
    WindowObject& object = *owned;
    object.windowClass = windowClass;
    object.procedure = windowClass->info.lpfnWndProc;
    object.style = style & ~WS_VISIBLE; // set by the ShowWindow at the end of creation
    object.exStyle = exStyle;
    // For a child the menu argument carries its id. A top-level window gets id 0, though the
    // creation data below still passes the argument on.
    object.id = child ? reinterpret_cast<LONG_PTR>(menuOrId) : 0;
    object.instance = instance;
    object.extraBytes.assign(static_cast<size_t>(windowClass->info.cbWndExtra), 0);
    object.parent = child ? parent : nullptr;
    object.owner = owner;
    WindowTable& table = Table();
    // The reference to the object stays good after the move: the table takes over the pointer and
    // the object keeps its address.
    const HWND handle = table.objects.Add(std::move(owned));
    (child ? parentObject->children : table.topLevels).push_back(handle);
    windowClass->liveWindows++;

    // Holds the style as requested, WS_VISIBLE included, unlike the object's own style. It lives
    // on the stack, so the factory, the hook and the handlers may use its address only during this
    // call.
    CREATESTRUCTW create{
        createParam, instance,  menuOrId, parent, height, width, y, x, static_cast<LONG>(style),
        windowName,  className, exStyle};
    QWidget* widget = windowClass->factory ? windowClass->factory(handle, create, parentWidget)
                                           : new WindowHostWidget(handle, parentWidget);
    // No creation message has been sent yet, so the slot is released directly and the procedure
    // gets no destroy messages.
    if (!widget) {
        ReleaseWindow(handle);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    object.widget = widget;
    // Recorded before ApplyFocusPolicy overwrites the policy; later style changes could not tell
    // otherwise whether the widget takes focus at all.
    object.takesFocus = widget->focusPolicy() != Qt::NoFocus;
    // A click on a child window belongs to that window alone, never also to its parent.
    widget->setAttribute(Qt::WA_NoMousePropagation);
    widget->installEventFilter(&InputFilter());
    MapWidget(handle, widget);
    if (child) {
        PlaceChild(widget, x, y, width, height);
        ApplyFocusPolicy(object);
        // Qt shows children along with their parent unless they were hidden explicitly.
        widget->hide();
    } else {
        ApplyTopLevelFlags(widget, style, exStyle, owner != nullptr);
        PlaceTopLevel(widget, style, x, y, width, height);
        if (QWidget* ownerWidget = WidgetOfWindow(owner)) {
            // Keeps an owned window above its owner without a Qt parent, whose disabling or
            // deletion would otherwise spread to it.
            widget->winId();
            // Called for its side effect: until the native window exists, windowHandle() returns
            // null.
            ownerWidget->window()->winId();
            if (widget->windowHandle() && ownerWidget->window()->windowHandle())
                widget->windowHandle()->setTransientParent(ownerWidget->window()->windowHandle());
        }
    }
    if (style & WS_DISABLED)
        widget->setEnabled(false);

    // The hook sees the finished window before WM_NCCREATE, early enough to replace its procedure
    // and receive the creation messages.
    if (WindowCreationHook hook = creationHook)
        hook(handle, &create);
    if (!IsWindow(handle))
        return nullptr;
    // Zero refuses the window here, while WM_CREATE refuses with -1. DefWindowProcW answers 1 and
    // 0, which lets both pass, and its WM_NCCREATE also stores the window's text.
    if (!SendMessageW(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)))
        return FailCreation(handle, ERROR_INVALID_PARAMETER);
    if (!IsWindow(handle))
        return nullptr;
    if (SendMessageW(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1)
        return FailCreation(handle, ERROR_INVALID_PARAMETER);
    // The size comes from the widget, since defaults may have been replaced and a handler may have
    // resized it. A widget of 640 by 480 sends 640 in the low word and 480 in the high word.
    if (QWidget* made = WidgetOfWindow(handle))
        SendMessageW(
            handle, WM_SIZE, SIZE_RESTORED,
            MAKELPARAM(static_cast<WORD>(made->width()), static_cast<WORD>(made->height())));
    if (!IsWindow(handle))
        return nullptr;
    if (style & WS_VISIBLE)
        ShowWindow(handle, SW_SHOW);
    return IsWindow(handle) ? handle : nullptr;
}

BOOL DestroyWindow(HWND window) {
    WindowObject* object = FindWindowObject(window);
    if (!object || object->destroying)
        return FALSE;
    // Owned windows go before their owner.
    for (HWND other : std::vector<HWND>(TopLevelWindows())) {
        // Null for a window in the copied list that an earlier pass has already destroyed.
        WindowObject* candidate = FindWindowObject(other);
        if (candidate && candidate->owner == window)
            DestroyWindow(other);
    }
    // Looked up again, because destroying the owned windows ran their procedures, which may have
    // destroyed this window too.
    object = FindWindowObject(window);
    if (!object || object->destroying)
        return FALSE;

    std::vector<HWND> subtree;
    CollectSubtree(window, subtree);
    // The whole subtree is marked before the first message. A handler that calls DestroyWindow on
    // a member then gets FALSE instead of starting over, and CreateWindowExW accepts no member as
    // a parent.
    for (HWND handle : subtree)
        if (WindowObject* member = FindWindowObject(handle))
            member->destroying = true;
    if (object->widget)
        object->widget->hide();
    // WM_DESTROY parent first, WM_NCDESTROY children first; a handler may destroy others (or
    // end everything), so each handle is looked up again.
    for (HWND handle : subtree)
        if (IsWindow(handle))
            SendMessageW(handle, WM_DESTROY, 0, 0);
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
        if (IsWindow(*it)) {
            SendMessageW(*it, WM_NCDESTROY, 0, 0);
            ReleaseWindow(*it);
        }
    return TRUE;
}

// Still TRUE during WM_DESTROY and WM_NCDESTROY; it turns FALSE when ReleaseWindow empties the
// slot.
BOOL IsWindow(HWND window) {
    return FindLiveWindowObject(window) ? TRUE : FALSE;
}

// Follows parent links to any depth. Owner links do not count, and a window is not its own child.
BOOL IsChild(HWND parent, HWND window) {
    WindowObject* object = FindWindowObject(window);
    while (object && object->parent) {
        if (object->parent == parent)
            return TRUE;
        object = FindWindowObject(object->parent);
    }
    return FALSE;
}

// The named indexes select fields, and any other index is a byte offset into the extra bytes. A
// result of 0 may be a stored value as well as a failure.
LONG_PTR GetWindowLongPtrW(HWND window, int index) {
    WindowObject* object = FindWindowObject(window);
    if (!object)
        return 0;
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(object->procedure);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(object->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(object->parent ? object->parent : object->owner);
    case GWLP_ID:
        return object->id;
    case GWL_STYLE:
        return static_cast<LONG_PTR>(object->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(object->exStyle);
    case GWLP_USERDATA:
        return object->userData;
    default:
        break;
    }
    // The whole value must fit: with 12 extra bytes and an 8-byte LONG_PTR, offset 4 is accepted
    // and 5 is not. Negative indexes need their own test, as the unsigned sum wraps: -3 plus 8
    // gives 5 and would pass.
    if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > object->extraBytes.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    LONG_PTR value = 0;
    // Copied bytewise, since the offset need not be aligned for a LONG_PTR.
    std::memcpy(&value, object->extraBytes.data() + index, sizeof value);
    return value;
}

// Gives the same answers as GetWindowLongPtrW does for index 0.
LONG_PTR FirstExtraPointerOfOtherWindow(HWND window) {
    const WindowObject* object = FindWindowObject(window);
    if (!object)
        return 0;
    if (object->extraBytes.size() < sizeof(LONG_PTR)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    // A live window with the bytes always has its slot's pointer: nothing else gets here.
    LONG_PTR value = 0;
    std::memcpy(&value, object->extraBytes.data(), sizeof value);
    return value;
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
    WindowObject* object = FindWindowObject(window);
    if (!object)
        return 0;
    LONG_PTR previous = 0;
    switch (index) {
    case GWLP_WNDPROC:
        // SendMessageW calls the procedure without a check, so a null one must not get in.
        if (!value) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // The former procedure is returned so that a subclass can pass on the messages it does not
        // handle.
        previous = reinterpret_cast<LONG_PTR>(object->procedure);
        object->procedure = reinterpret_cast<WNDPROC>(value);
        return previous;
    case GWLP_HINSTANCE:
        previous = reinterpret_cast<LONG_PTR>(object->instance);
        object->instance = reinterpret_cast<HINSTANCE>(value);
        return previous;
    case GWLP_HWNDPARENT:
        // A child keeps its parent here; only a top-level window's owner changes. The Qt transient
        // parent set at creation is left as it was.
        previous = reinterpret_cast<LONG_PTR>(object->parent ? object->parent : object->owner);
        if (!object->parent)
            object->owner = reinterpret_cast<HWND>(value);
        return previous;
    case GWLP_ID:
        previous = object->id;
        object->id = value;
        return previous;
    case GWL_STYLE: {
        const DWORD old = object->style;
        const DWORD style = static_cast<DWORD>(value);
        // Stored before the widget follows, so code that runs on the widget's change events
        // already reads the new style.
        object->style = style;
        if (object->widget) {
            // The exclusive-or leaves only the changed bits: going from WS_VISIBLE to WS_VISIBLE
            // with WS_DISABLED disables the widget and does not touch its visibility.
            if ((old ^ style) & WS_DISABLED)
                object->widget->setEnabled(!(style & WS_DISABLED));
            if ((old ^ style) & WS_VISIBLE)
                object->widget->setVisible(style & WS_VISIBLE);
            if (((old ^ style) & WS_TABSTOP) && object->parent)
                ApplyFocusPolicy(*object);
        }
        // Controls follow their style changes (a list view switching its view, say).
        if (old != style) {
            STYLESTRUCT change{old, style};
            SendMessageW(window, WM_STYLECHANGED, static_cast<WPARAM>(GWL_STYLE),
                         reinterpret_cast<LPARAM>(&change));
        }
        // Answered from the local copy, as the WM_STYLECHANGED handler may have destroyed the
        // window.
        return static_cast<LONG_PTR>(old);
    }
    // Only stored: the Qt window flags derived from it at creation stay as they are.
    case GWL_EXSTYLE:
        previous = static_cast<LONG_PTR>(object->exStyle);
        object->exStyle = static_cast<DWORD>(value);
        return previous;
    case GWLP_USERDATA:
        previous = object->userData;
        object->userData = value;
        return previous;
    default:
        break;
    }
    if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > object->extraBytes.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    // The bytes are changed in place and never resized, which keeps the slot's firstExtra pointer
    // good.
    std::memcpy(&previous, object->extraBytes.data() + index, sizeof previous);
    std::memcpy(object->extraBytes.data() + index, &value, sizeof value);
    return previous;
}

// For a window without a parent this gives the owner, so a walk with it can cross from a dialog to
// its owner. GetAncestorTopLevel stops at the dialog.
HWND GetParent(HWND window) {
    WindowObject* object = FindWindowObject(window);
    if (!object)
        return nullptr;
    return object->parent ? object->parent : object->owner;
}

HWND GetAncestorTopLevel(HWND window) {
    WindowObject* object = FindWindowObject(window);
    while (object && object->parent)
        object = FindWindowObject(object->parent);
    return object ? object->handle : nullptr;
}

HWND GetWindow(HWND window, UINT relation) {
    WindowObject* object = FindWindowObject(window);
    if (!object)
        return nullptr;
    if (relation == GW_CHILD)
        return object->children.empty() ? nullptr : object->children.front();
    if (relation == GW_OWNER)
        return object->owner;
    // Windows without a parent count as siblings of one another. New windows are appended, so with
    // A, B and C created in that order, the next after B is C, and nothing precedes A.
    const std::vector<HWND>* siblings = &Table().topLevels;
    if (object->parent) {
        WindowObject* parent = FindWindowObject(object->parent);
        if (!parent)
            return nullptr;
        siblings = &parent->children;
    }
    if (siblings->empty())
        return nullptr;
    auto at = std::find(siblings->begin(), siblings->end(), window);
    switch (relation) {
    case GW_HWNDFIRST:
        return siblings->front();
    case GW_HWNDLAST:
        return siblings->back();
    case GW_HWNDNEXT:
        return (at == siblings->end() || at + 1 == siblings->end()) ? nullptr : *(at + 1);
    case GW_HWNDPREV:
        return (at == siblings->end() || at == siblings->begin()) ? nullptr : *(at - 1);
    default:
        return nullptr;
    }
}

QWidget* WidgetOfWindow(HWND window) {
    // A null window is answered without a lookup; CreateWindowExW passes one for a window with no
    // owner.
    WindowObject* object = window ? FindWindowObject(window) : nullptr;
    return object ? object->widget.data() : nullptr;
}

HWND WindowOfWidget(const QWidget* widget) {
    if (!widget)
        return nullptr;
    HWND window = Table().byWidget.value(widget, nullptr);
    // ReleaseWindow invalidates the handle before it removes the map entries, so an entry found in
    // between must not be returned.
    return IsWindow(window) ? window : nullptr;
}

// Starts at the widget itself and climbs, so an unmapped widget deep inside a control leads to
// that control's window.
HWND WindowContainingWidget(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget())
        if (HWND window = WindowOfWidget(widget))
            return window;
    return nullptr;
}

// A dialog answers with itself. The walk follows parents and not owners, so a top-level window
// that is no dialog gives null even if a dialog owns it.
HWND DialogOfWindow(HWND window) {
    WindowObject* object = FindWindowObject(window);
    while (object && !object->dialog)
        object = object->parent ? FindWindowObject(object->parent) : nullptr;
    return object ? object->handle : nullptr;
}

// Makes an inner widget, such as a viewport, count as the window for input and lookups.
// ReleaseWindow undoes this through routedWidgets.
void RouteInputThrough(HWND window, QWidget* widget) {
    WindowObject* object = FindWindowObject(window);
    if (!object || !widget)
        return;
    // Without this, a click the inner widget ignores would go on to the window's own widget and
    // reach the filter a second time.
    widget->setAttribute(Qt::WA_NoMousePropagation);
    widget->installEventFilter(&InputFilter());
    MapWidget(window, widget);
    object->routedWidgets.emplace_back(widget);
}

// WS_TABSTOP decides between focus by Tab and click and focus by click alone. A widget that took
// no focus when it was created gets none whatever the style says.
void ApplyFocusPolicy(WindowObject& window) {
    if (!window.widget)
        return;
    if (!window.takesFocus)
        window.widget->setFocusPolicy(Qt::NoFocus);
    else
        window.widget->setFocusPolicy((window.style & WS_TABSTOP) ? Qt::StrongFocus
                                                                  : Qt::ClickFocus);
}

// While at least one of these objects exists, DisposeWidget puts off deletion. UpdateWindow holds
// one around repaint, during which a paint handler may destroy its own window.
ScopedQtDispatch::ScopedQtDispatch() {
    ++qtDispatchDepth;
}
ScopedQtDispatch::~ScopedQtDispatch() {
    --qtDispatchDepth;
}
bool IsInsideQtDispatch() {
    return qtDispatchDepth > 0;
}

bool IsRedrawSuspended(HWND window) {
    WindowObject* object = FindWindowObject(window);
    return object && object->redrawSuspended;
}

// Counts children as well as top-level windows, and includes a window being destroyed until its
// slot is released.
int LiveWindowCount() {
    return static_cast<int>(Table().objects.Count());
}
