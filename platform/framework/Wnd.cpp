/*
 * Ties C++ objects to windows and carries window messages to the objects' handlers. A window is
 * tied by Attach, by SubclassWindow, or by the creation hook that CreateEx installs; the last two
 * also put FrameworkWindowProcedure in place. That procedure finds the object in the permanent
 * table, records the message for Default and calls WindowProc, which tries the handlers before the
 * procedure the window had earlier. The binding value tells the destructor whether to destroy the
 * window or hand it back. WM_NCDESTROY ends the tie, with PostNcDestroy as the last step because
 * an override may delete the object.
 */
#include "platform/framework/Wnd.h"

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/framework/App.h"
#include "platform/win/WindowHandles.h"

const CRuntimeClass CWnd::classCWnd = {"CWnd", &CCommandTarget::classCCommandTarget, nullptr};

// Kept per thread, so a window created on one thread is not given to an object waiting on another.
thread_local CWnd* CWnd::windowBeingCreated = nullptr;

namespace {

// The objects attached to windows, by the slot index of the window's handle. An entry holds the
// whole handle, generation included, so a lookup is an index and one comparison, and an entry
// left by a dead window never answers for the window made in its slot later.
struct PermanentEntry {
    HWND window = nullptr;
    CWnd* object = nullptr;
};

std::vector<PermanentEntry>& PermanentTable() {
    static std::vector<PermanentEntry> table;
    return table;
}

// Grows the table just far enough for the slot: index 5 in a table of 3 entries resizes it to 6.
// What a dead window left in the slot is overwritten.
void MapPermanent(HWND window, CWnd* object) {
    auto& table = PermanentTable();
    const size_t index = window_handles::IndexOf(window);
    if (index >= table.size())
        table.resize(index + 1);
    table[index] = PermanentEntry{window, object};
}

// Owns the wrappers that FromHandle hands out, so callers must not delete them. Erasing an entry
// destroys its wrapper but not the window.
std::unordered_map<HWND, std::unique_ptr<CWnd>>& TemporaryMap() {
    static std::unordered_map<HWND, std::unique_ptr<CWnd>> map;
    return map;
}

// Windows whose framework procedure could not be taken out again (someone subclassed them after
// us) keep calling it after the object has gone; it forwards their messages here.
std::unordered_map<HWND, WNDPROC>& OrphanedProcedures() {
    static std::unordered_map<HWND, WNDPROC> map;
    return map;
}

// Windows of this class are plain framework windows: the system's default procedure under the
// framework's.
constexpr const WCHAR* plainWindowClass = u"FrameworkWindow";

HINSTANCE ModuleInstance() {
    return GetModuleHandleW(nullptr);
}

// A window's message as it is being handled, for CWnd::Default; the records of nested messages
// make a stack through `outer`.
struct CurrentMessage {
    CWnd* window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    HWND handle;
    CurrentMessage* outer;
};

// Every message sets it and sets it back.
thread_local CurrentMessage* currentMessage = nullptr;

// Makes a message the current one for a scope.
class CurrentMessageScope {
public:
    // The initializer copies the old currentMessage into `outer` before the body replaces it; the
    // destructor depends on that order to get back to the enclosing message.
    CurrentMessageScope(CWnd* window, HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
        : current{window, message, wParam, lParam, handle, currentMessage} {
        currentMessage = &current;
    }
    ~CurrentMessageScope() { currentMessage = current.outer; }
    CurrentMessageScope(const CurrentMessageScope&) = delete;
    CurrentMessageScope& operator=(const CurrentMessageScope&) = delete;

private:
    CurrentMessage current;
};

} // namespace

namespace {

// Registration runs once, at the first call, and its outcome is remembered, so a failure is also
// the answer to later calls.
bool RegisterPlainWindowClass() {
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = plainWindowClass;
        return RegisterClassW(&windowClass) != 0;
    }();
    return registered;
}

} // namespace

// The old slot and hook are saved before the new ones take effect, so a window created inside
// another window's creation handler gets its own scope and the outer one is put back afterwards.
CWnd::CreationScope::CreationScope(CWnd* window)
    : savedWindow(windowBeingCreated), savedHook(SetWindowCreationHook(&CWnd::CreationHook)) {
    windowBeingCreated = window;
}

CWnd::CreationScope::~CreationScope() {
    windowBeingCreated = savedWindow;
    SetWindowCreationHook(savedHook);
}

CWnd::CWnd() = default;

CWnd::~CWnd() {
    if (!windowHandle)
        return;
    // A temporary wrapper never owned its window or a table entry, so it just forgets the handle.
    if (temporary) {
        windowHandle = nullptr;
        return;
    }
    if (binding == Binding::subclassed) {
        UnsubclassWindow();
        return;
    }
    // The handle is copied because a window running the framework's procedure clears windowHandle
    // during this call. Derived parts are already destroyed by now, so the PostNcDestroy that runs
    // is the empty one of this class.
    const HWND window = windowHandle;
    ::DestroyWindow(window);
    // Still set when the object was only attached and so never saw WM_NCDESTROY; the table entry
    // must not outlive the object.
    if (windowHandle == window)
        Detach();
}

const CRuntimeClass* CWnd::GetRuntimeClass() const {
    return &classCWnd;
}

const MessageTable* CWnd::GetMessageTable() const {
    static const MessageTable table = MessageTable::Of<CWnd>(CCommandTarget::GetMessageTable());
    return &table;
}

namespace {

// The procedure of a window whose object has gone while the framework's procedure stayed.
LRESULT ForwardOrphanedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& orphans = OrphanedProcedures();
    WNDPROC original = nullptr;
    // The procedure is copied out before the entry is erased, so WM_NCDESTROY itself still reaches
    // it.
    if (auto found = orphans.find(window); found != orphans.end()) {
        original = found->second;
        if (message == WM_NCDESTROY)
            orphans.erase(found);
    }
    return original ? CallWindowProcW(original, window, message, wParam, lParam)
                    : DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

CWnd* CWnd::FromHandlePermanent(HWND window) {
    const auto& table = PermanentTable();
    const size_t index = window_handles::IndexOf(window);
    return window && index < table.size() && table[index].window == window ? table[index].object
                                                                           : nullptr;
}

// The permanent table is asked first, so an object attached after a temporary wrapper was made
// takes precedence over that wrapper.
CWnd* CWnd::FromHandle(HWND window) {
    if (CWnd* permanent = FromHandlePermanent(window))
        return permanent;
    if (!window || !IsWindow(window))
        return nullptr;
    auto& temporaries = TemporaryMap();
    if (auto found = temporaries.find(window); found != temporaries.end())
        return found->second.get();
    // Handles are never reused, so wrappers of destroyed windows can only be dropped.
    std::erase_if(temporaries, [](const auto& entry) { return !IsWindow(entry.first); });
    // The wrapper is not put in the permanent table, so no messages run through it. The
    // `temporary` mark keeps its destructor from destroying someone else's window.
    auto wrapper = std::make_unique<CWnd>();
    wrapper->windowHandle = window;
    wrapper->temporary = true;
    return temporaries.emplace(window, std::move(wrapper)).first->second.get();
}

// Refuses a second window for this object and a second object for the window, which keeps the tie
// one to one. OnAttached does not run here; SubclassWindow calls it once the procedure is in
// place.
BOOL CWnd::Attach(HWND window) {
    if (!window || windowHandle || !IsWindow(window) || FromHandlePermanent(window))
        return FALSE;
    MapPermanent(window, this);
    windowHandle = window;
    binding = Binding::attached;
    return TRUE;
}

HWND CWnd::Detach() {
    const HWND window = windowHandle;
    if (window) {
        // The entry is cleared only if it names this object, so a temporary wrapper cannot remove
        // the entry of the object really attached. The match also proves that the index lies
        // inside the table.
        if (FromHandlePermanent(window) == this)
            PermanentTable()[window_handles::IndexOf(window)] = PermanentEntry{};
    }
    windowHandle = nullptr;
    binding = Binding::none;
    return window;
}

// Attaches before swapping the procedure, so a message that arrives right after the swap already
// finds its object.
BOOL CWnd::SubclassWindow(HWND window) {
    if (!Attach(window))
        return FALSE;
    const auto previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::FrameworkWindowProcedure)));
    // A window that an earlier object could not unhook still runs the framework's procedure:
    // its real previous procedure was kept for it.
    previousProcedure = previous;
    // Keeping the framework's procedure as its own predecessor would make DefWindowProc call back
    // into it without end. With no kept procedure the field stays null, and DefWindowProc uses the
    // system's default.
    if (previous == &CWnd::FrameworkWindowProcedure) {
        auto& orphans = OrphanedProcedures();
        auto found = orphans.find(window);
        previousProcedure = found != orphans.end() ? found->second : nullptr;
        if (found != orphans.end())
            orphans.erase(found);
    }
    binding = Binding::subclassed;
    OnAttached();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    if (!parent || !parent->windowHandle)
        return FALSE;
    const HWND control = ::GetDlgItem(parent->windowHandle, static_cast<int>(id));
    return control ? SubclassWindow(control) : FALSE;
}

// Returns the handle of the window, which lives on, or null if there was none.
HWND CWnd::UnsubclassWindow() {
    const HWND window = windowHandle;
    if (!window)
        return nullptr;
    if (binding == Binding::subclassed && previousProcedure && IsWindow(window)) {
        // The old procedure may be written back only while ours is the outermost. If someone has
        // hooked the window since, writing would cut their procedure out, so ours stays and the
        // old one is kept for ForwardOrphanedMessage.
        const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
        if (current == &CWnd::FrameworkWindowProcedure)
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProcedure));
        else
            OrphanedProcedures()[window] = previousProcedure;
    }
    previousProcedure = nullptr;
    return Detach();
}

// The binding is `subclassed` for the length of the creation; CreateEx raises it to `created` once
// the window exists.
void CWnd::AttachWhileCreating(HWND window, WNDPROC previous) {
    MapPermanent(window, this);
    windowHandle = window;
    previousProcedure = previous;
    binding = Binding::subclassed;
    OnAttached();
    // Emptied after OnAttached, which may ask for WindowBeingCreated, and before the creation
    // messages, whose handlers may create further windows.
    windowBeingCreated = nullptr;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                    int width, int height, CWnd* parent, UINT id, LPVOID createParam) {
    if (windowHandle)
        return FALSE;
    if (!className) {
        if (!RegisterPlainWindowClass())
            return FALSE;
        className = plainWindowClass;
    }
    HWND created = nullptr;
    {
        // The block ends the scope right after the call, so the hook and the slot are back to
        // their old values before the result is examined.
        CreationScope scope(this);
        // The control id travels in the menu parameter, which is how a child window receives its
        // id.
        created = CreateWindowExW(exStyle, className, windowName, style, x, y, width, height,
                                  parent ? parent->windowHandle : nullptr,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                  ModuleInstance(), createParam);
    }
    if (!created) {
        // A failed creation has destroyed the window, and WM_NCDESTROY has detached us.
        if (windowHandle)
            Detach();
        previousProcedure = nullptr;
        return FALSE;
    }
    // The object must still be tied to the window just made; if it was detached during creation,
    // the call reports FALSE and the binding is left alone.
    if (windowHandle != created)
        return FALSE;
    // From here on the destructor destroys the window instead of giving its procedure back.
    binding = Binding::created;
    return TRUE;
}

void CWnd::CreationHook(HWND window, const CREATESTRUCTW*) {
    CWnd* creating = windowBeingCreated;
    // Leaves alone windows created with no object waiting, windows made from inside OnAttached,
    // when the waiting object already has its handle, and windows that already have an object.
    if (!creating || creating->windowHandle || FromHandlePermanent(window))
        return;
    const auto previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::FrameworkWindowProcedure)));
    creating->AttachWhileCreating(window, previous);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id, LPVOID createParam) {
    // Turns edges into a size: left 10, top 20, right 110, bottom 70 gives position 10, 20 and
    // size 100 by 50.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, parent, id, createParam);
}

BOOL CWnd::DestroyWindow() {
    const HWND window = windowHandle;
    if (!window)
        return FALSE;
    // Read before the call because PostNcDestroy may delete the object. When it is true, the test
    // below stops there and touches no member.
    const bool seesNcDestroy = binding == Binding::subclassed || binding == Binding::created;
    const BOOL destroyed = ::DestroyWindow(window);
    // A subclassed object has detached itself on WM_NCDESTROY and may be gone by now; one that
    // is only attached never sees the message.
    if (!seesNcDestroy && destroyed && windowHandle == window)
        Detach();
    return destroyed;
}

LRESULT CWnd::FrameworkWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Looked up again after WindowProc, since a handler may have detached or deleted the object
    // and this pointer would then be stale.
    CWnd* object = FromHandlePermanent(window);
    if (!object)
        return ForwardOrphanedMessage(window, message, wParam, lParam);
    LRESULT result = 0;
    {
        CurrentMessageScope scope(object, window, message, wParam, lParam);
        result = object->WindowProc(message, wParam, lParam);
    }
    // The object detaches after its last message, unless a handler has already done so.
    if (message == WM_NCDESTROY && FromHandlePermanent(window) == object)
        object->FinishNcDestroy();
    return result;
}

// Puts the old procedure back if ours is still outermost, then detaches, so the application and
// PostNcDestroy both see a null windowHandle.
void CWnd::FinishNcDestroy() {
    const HWND window = windowHandle;
    if (previousProcedure && IsWindow(window) &&
        reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) ==
            &CWnd::FrameworkWindowProcedure)
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProcedure));
    previousProcedure = nullptr;
    Detach();
    if (CWinApp* application = GetApp(); application && application->mainWindow == this)
        application->OnMainWindowDestroyed();
    // Nothing may touch the object after this call, as an override may delete it.
    PostNcDestroy();
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (previousProcedure)
        return CallWindowProcW(previousProcedure, windowHandle, message, wParam, lParam);
    return DefWindowProcW(windowHandle, message, wParam, lParam);
}

// Repeats the innermost message with its original parameters. Gives 0 if that message belongs to
// another window: a control handling a reflected WM_COMMAND gets 0, because the current message is
// its parent's.
LRESULT CWnd::Default() {
    if (!currentMessage || currentMessage->window != this)
        return 0;
    return DefWindowProc(currentMessage->message, currentMessage->wParam, currentMessage->lParam);
}

bool CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_COMMAND)
        return RouteCommand(wParam, lParam, result);
    if (message == WM_NOTIFY)
        return RouteNotify(wParam, lParam, result);
    return DispatchMessageTable(message, wParam, lParam, result);
}

// Offers the command to the sending control, then to this window's table, then, for a window
// without WS_CHILD, to the application. A menu command has a null lParam, finds no control and
// starts at the table.
bool CWnd::RouteCommand(WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (CWnd* control = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
        control && control != this && control->OnChildNotify(WM_COMMAND, wParam, lParam, result))
        return true;
    if (DispatchMessageTable(WM_COMMAND, wParam, lParam, result))
        return true;
    // Commands that a top-level window leaves go to the application object.
    if (!(GetStyle() & WS_CHILD)) {
        // The low word is the command id and the high word the notification code: 0x00010064 is id
        // 100 with code 1.
        if (CWinApp* application = GetApp();
            application && application->OnCmdMsg(LOWORD(wParam), HIWORD(wParam))) {
            result = 0;
            return true;
        }
    }
    return false;
}

// Works like RouteCommand, but the sender comes from the header and there is no application step.
// A null header goes straight to the table.
bool CWnd::RouteNotify(WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (const auto* header = reinterpret_cast<const NMHDR*>(lParam)) {
        if (CWnd* control = FromHandlePermanent(header->hwndFrom);
            control && control != this && control->OnChildNotify(WM_NOTIFY, wParam, lParam, result))
            return true;
    }
    return DispatchMessageTable(WM_NOTIFY, wParam, lParam, result);
}

bool CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    return DispatchReflected(message, wParam, lParam, result);
}

void CWnd::OnAttached() {}

// Does nothing, so the object outlives its window unless an override deletes it.
void CWnd::PostNcDestroy() {}

CWnd* CWnd::GetDlgItem(int id) const {
    return FromHandle(GetDlgItemHandle(id));
}

HWND CWnd::GetDlgItemHandle(int id) const {
    return ::GetDlgItem(windowHandle, id);
}

BOOL CWnd::SetWindowText(LPCWSTR text) {
    return SetWindowTextW(windowHandle, text);
}

// Asks for one character more than the length, for the terminator: a text of 5 needs a buffer of
// 6. The string is then cut to the count really copied, and a failed copy leaves it empty.
int CWnd::GetWindowText(CString& text) const {
    const int length = GetWindowTextLengthW(windowHandle);
    const int copied = GetWindowTextW(windowHandle, text.GetBuffer(length + 1), length + 1);
    text.ReleaseBuffer(copied > 0 ? copied : 0);
    return text.GetLength();
}

int CWnd::GetWindowTextLength() const {
    return GetWindowTextLengthW(windowHandle);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return SendMessageW(windowHandle, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return PostMessageW(windowHandle, message, wParam, lParam);
}

CWnd* CWnd::GetParent() const {
    return FromHandle(::GetParent(windowHandle));
}

// Returns the window that had the focus before, not this one; null if there was none.
CWnd* CWnd::SetFocus() {
    return FromHandle(::SetFocus(windowHandle));
}

CWnd* CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}

// The result tells whether the window was visible before the call, not whether the call worked.
BOOL CWnd::ShowWindow(int command) {
    return ::ShowWindow(windowHandle, command);
}

// The result is non-zero if the window was disabled before the call.
BOOL CWnd::EnableWindow(BOOL enable) {
    return ::EnableWindow(windowHandle, enable);
}

BOOL CWnd::IsWindowEnabled() const {
    return ::IsWindowEnabled(windowHandle);
}

BOOL CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(windowHandle);
}

// The null rectangle marks the whole client area.
void CWnd::Invalidate(BOOL erase) {
    InvalidateRect(windowHandle, nullptr, erase);
}

BOOL CWnd::RedrawWindow(const RECT* rect, HRGN region, UINT flags) {
    return ::RedrawWindow(windowHandle, rect, region, flags);
}

void CWnd::UpdateWindow() {
    ::UpdateWindow(windowHandle);
}

void CWnd::GetClientRect(RECT* rect) const {
    ::GetClientRect(windowHandle, rect);
}

void CWnd::GetWindowRect(RECT* rect) const {
    ::GetWindowRect(windowHandle, rect);
}

BOOL CWnd::IsIconic() const {
    return ::IsIconic(windowHandle);
}

// The replaced icon is returned and not destroyed here, so its owner must still see to it.
HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

void CWnd::CheckRadioButton(int firstId, int lastId, int checkId) {
    ::CheckRadioButton(windowHandle, firstId, lastId, checkId);
}

void CWnd::SetDlgItemText(int id, LPCWSTR text) {
    SetDlgItemTextW(windowHandle, id, text);
}

int CWnd::GetDlgCtrlID() const {
    return ::GetDlgCtrlID(windowHandle);
}

// Turning drawing on again does not invalidate anything here; a caller that changed the content
// meanwhile should do so itself.
void CWnd::SetRedraw(BOOL redraw) {
    SendMessage(WM_SETREDRAW, redraw ? TRUE : FALSE, 0);
}

DWORD CWnd::GetStyle() const {
    return static_cast<DWORD>(GetWindowLongPtrW(windowHandle, GWL_STYLE));
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
    if (!IsWindow(windowHandle))
        return FALSE;
    const DWORD style = GetStyle();
    // Bits are removed first and added second, so a bit named in both ends up set: style 1100 with
    // remove 0100 and add 0001 becomes 1001 in binary.
    const DWORD changed = (style & ~remove) | add;
    if (changed == style)
        return FALSE;
    SetWindowLongPtrW(windowHandle, GWL_STYLE, static_cast<LONG_PTR>(changed));
    // The zero position and size are ignored because of the added flags; the call serves to pass
    // on flags such as SWP_FRAMECHANGED, which makes the window apply a changed frame style.
    if (flags)
        ::SetWindowPos(windowHandle, nullptr, 0, 0, 0, 0,
                       flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

DWORD CWnd::GetExStyle() const {
    return static_cast<DWORD>(GetWindowLongPtrW(windowHandle, GWL_EXSTYLE));
}

BOOL CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    return ::MoveWindow(windowHandle, x, y, width, height, repaint);
}
