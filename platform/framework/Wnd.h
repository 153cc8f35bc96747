#pragma once
// The window wrapper. A CWnd object stands for one window while it is attached to it: the
// permanent map takes the window's handle to the object, and once the framework's procedure is
// the window's procedure (SubclassWindow, CreateEx) every message runs through WindowProc: the
// class's message table first, then DefWindowProc, which calls the procedure the window had
// before. A parent reflects WM_COMMAND and WM_NOTIFY from a child control that has an object to
// that object first (OnChildNotify); only what the control leaves goes to the parent's table.
//
// Lifetime: on WM_NCDESTROY the object detaches itself (windowHandle becomes null) and then
// PostNcDestroy runs. An object destroyed while still attached destroys the window when it made
// it (CreateEx) or took it over (Attach); a subclassed window, which belongs to someone else
// (usually a dialog), gets its old procedure back and lives on.

#include "platform/framework/CommandTarget.h"
#include "platform/framework/String.h"
#include "platform/win/WindowApi.h"

class CWnd : public CCommandTarget {
public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCWnd;
    const MessageTable* GetMessageTable() const override;

    HWND windowHandle = nullptr;

    HWND GetSafeHwnd() const { return windowHandle; }
    // The object attached to a window, or null.
    static CWnd* FromHandlePermanent(HWND window);
    // The attached object, else a temporary wrapper that the framework owns and drops once its
    // window is gone; null for a null or invalid handle.
    static CWnd* FromHandle(HWND window);

    // The object that CreateEx or DoModal is making a window for, while the window's first
    // message attaches it (OnAttached sees it set then); null at every other time.
    static CWnd* WindowBeingCreated() { return windowBeingCreated; }

    // Takes the window into the permanent map without changing its procedure.
    BOOL Attach(HWND window);
    HWND Detach();
    // Makes the framework's procedure the window's procedure, keeps the old one for
    // DefWindowProc, then runs OnAttached.
    BOOL SubclassWindow(HWND window);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    // Gives the window its old procedure back and detaches.
    HWND UnsubclassWindow();

    // Creates a window of a registered class with this object attached before its first message,
    // so WM_NCCREATE and WM_CREATE already go through the message table. A null class name makes
    // a plain window (the system's default procedure under the framework's). FALSE when the
    // window could not be made (WM_CREATE answered -1, say); the object is then detached.
    BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                  int width, int height, CWnd* parent, UINT id, LPVOID createParam = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                  const RECT& rect, CWnd* parent, UINT id, LPVOID createParam = nullptr);
    virtual BOOL DestroyWindow();

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The window's previous procedure, or the system's default one.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // DefWindowProc for the message being handled now.
    LRESULT Default();

    // Wrappers of the window calls for this window.
    CWnd* GetDlgItem(int id) const;
    HWND GetDlgItemHandle(int id) const;
    BOOL SetWindowText(LPCWSTR text);
    int GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    CWnd* GetParent() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    BOOL ShowWindow(int command);
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsWindowVisible() const;
    void Invalidate(BOOL erase = TRUE);
    BOOL RedrawWindow(const RECT* rect = nullptr, HRGN region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    void UpdateWindow();
    void GetClientRect(RECT* rect) const;
    void GetWindowRect(RECT* rect) const;
    BOOL IsIconic() const;
    // The previous icon of that size.
    HICON SetIcon(HICON icon, BOOL bigIcon);
    void CheckRadioButton(int firstId, int lastId, int checkId);
    void SetDlgItemText(int id, LPCWSTR text);
    int GetDlgCtrlID() const;
    // WM_SETREDRAW: FALSE stops drawing until TRUE turns it on again.
    void SetRedraw(BOOL redraw = TRUE);
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // Takes the remove bits out of the style and puts the add bits in; FALSE when nothing
    // changed. Non-zero flags also go to SetWindowPos (with SWP_NOSIZE, SWP_NOMOVE,
    // SWP_NOZORDER and SWP_NOACTIVATE).
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);

protected:
    // The attach hook: runs when the object has been attached to a window, by SubclassWindow for
    // an existing window and during creation (then WindowBeingCreated() is this object). Derived
    // classes call the base first.
    virtual void OnAttached();
    // Runs after WM_NCDESTROY, when the object has been detached from its window.
    virtual void PostNcDestroy();
    // The table's view of WindowProc: true when something took the message.
    virtual bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // A command or notification that this control sent to its parent, handed back by the
    // parent: true when the control handled it and the parent must not see it.
    virtual bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // The framework's window procedure; the creation hook that attaches the object in the
    // creation slot to the new window before its first message; the attach step itself. Used by
    // CDialog too.
    static LRESULT FrameworkWindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    static void CreationHook(HWND window, const CREATESTRUCTW* create);
    void AttachWhileCreating(HWND window, WNDPROC previous);

    // Names the object in the creation slot and installs the creation hook for a scope; both
    // get their old values back at the end.
    class CreationScope {
    public:
        explicit CreationScope(CWnd* window);
        ~CreationScope();
        CreationScope(const CreationScope&) = delete;
        CreationScope& operator=(const CreationScope&) = delete;

    private:
        CWnd* savedWindow;
        WindowCreationHook savedHook;
    };

private:
    enum class Binding { none, attached, subclassed, created };

    bool RouteCommand(WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool RouteNotify(WPARAM wParam, LPARAM lParam, LRESULT& result);
    void FinishNcDestroy();
    static thread_local CWnd* windowBeingCreated;

    WNDPROC previousProcedure = nullptr;
    Binding binding = Binding::none;
    bool temporary = false;
};
