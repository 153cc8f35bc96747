#include "platform/framework/Dialog.h"

#include "platform/framework/App.h"
#include "platform/framework/Exceptions.h"
#include "platform/win/DialogApi.h"

const CRuntimeClass CDialog::classCDialog = {"CDialog", &CWnd::classCWnd, nullptr};

CDialog::CDialog(UINT templateId, CWnd* parent) : templateId(templateId), parentWindow(parent) {}

CDialog::~CDialog() = default;

const CRuntimeClass* CDialog::GetRuntimeClass() const {
    return &classCDialog;
}

const MessageTable* CDialog::GetMessageTable() const {
    static const MessageTable table = MessageTable::Of<CDialog>(
        CWnd::GetMessageTable(), OnCommand(IDOK, &CDialog::AcceptSelection),
        OnCommand(IDCANCEL, &CDialog::CancelDialog));
    return &table;
}

INT_PTR CDialog::DoModal() {
    if (windowHandle)
        return -1;
    HWND owner = parentWindow ? parentWindow->windowHandle : nullptr;
    if (!parentWindow) {
        if (CWinApp* application = GetApp();
            application && application->mainWindow && application->mainWindow != this)
            owner = application->mainWindow->windowHandle;
    }
    CreationScope scope(this);
    const INT_PTR result =
        DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(static_cast<WORD>(templateId)),
                        owner, &CDialog::FrameworkDialogProcedure, reinterpret_cast<LPARAM>(this));
    // The dialog window is gone; WM_NCDESTROY has detached the object.
    if (windowHandle)
        Detach();
    return result;
}

// The dialog manager calls this for the dialog's messages. The creation hook has attached the
// object that DoModal runs before the dialog's first message, so messages reach the message
// table before the dialog manager and only what the table leaves comes here; WM_INITDIALOG
// always does. Should the hook not have run, the first message here attaches the object.
INT_PTR CDialog::FrameworkDialogProcedure(HWND window, UINT message, WPARAM, LPARAM lParam) {
    CWnd* object = FromHandlePermanent(window);
    if (!object) {
        CWnd* creating = WindowBeingCreated();
        if (!creating && message == WM_INITDIALOG)
            creating = reinterpret_cast<CDialog*>(lParam);
        auto* dialog = dynamic_cast<CDialog*>(creating);
        if (!dialog || dialog->windowHandle)
            return FALSE;
        const auto previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::FrameworkWindowProcedure)));
        dialog->AttachWhileCreating(window, previous);
        object = dialog;
    }
    if (message == WM_INITDIALOG) {
        if (auto* dialog = dynamic_cast<CDialog*>(object))
            return dialog->InitializeDialog() ? TRUE : FALSE;
    }
    return FALSE;
}

void CDialog::EndDialog(int result) {
    if (windowHandle)
        ::EndDialog(windowHandle, result);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange exchange(this, saveAndValidate);
    ExchangeControlData(&exchange);
    return TRUE;
}

void CDialog::ExchangeControlData(CDataExchange*) {}

bool CDialog::InitializeDialog() {
    UpdateData(FALSE);
    return true;
}

void CDialog::AcceptSelection() {
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::CancelDialog() {
    EndDialog(IDCANCEL);
}

void BindControl(CDataExchange* exchange, int id, CWnd& control) {
    if (!exchange || !exchange->dialog || !exchange->dialog->windowHandle)
        ThrowInvalidArgException();
    if (control.windowHandle)
        return;
    const HWND child = GetDlgItem(exchange->dialog->windowHandle, id);
    if (!child || !control.SubclassWindow(child))
        ThrowInvalidArgException();
}
