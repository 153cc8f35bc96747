#pragma once
// Modal dialogs from templates. DoModal attaches the object to the dialog window before
// WM_INITDIALOG, so every message of the dialog runs through its message table. WM_INITDIALOG
// calls InitializeDialog; the OK command calls AcceptSelection and the cancel command (Escape,
// the close box, a Cancel button) calls CancelDialog.

#include "platform/framework/DataExchange.h"
#include "platform/framework/Wnd.h"

class CDialog : public CWnd {
public:
    // The dialog made from the template registered under this id.
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCDialog;
    const MessageTable* GetMessageTable() const override;

    // Runs the dialog modally and returns the value given to EndDialog (-1 when the dialog
    // could not be made). Without a parent the application's main window, if any, owns it.
    virtual INT_PTR DoModal();
    void EndDialog(int result);

    // Exchanges the data between the controls and the members (ExchangeControlData); TRUE when
    // the exchange succeeded.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // The data-exchange hook: binds controls and moves data.
    virtual void ExchangeControlData(CDataExchange* exchange);
    // The initialisation hook, on WM_INITDIALOG: this base runs UpdateData(FALSE) and returns
    // true, which lets the dialog give the focus to its first tab-stop control.
    virtual bool InitializeDialog();
    // The OK command: UpdateData(TRUE), then EndDialog(IDOK) when it succeeded.
    virtual void AcceptSelection();
    // The cancel command: EndDialog(IDCANCEL).
    virtual void CancelDialog();

    UINT GetTemplateId() const { return templateId; }

protected:
    static INT_PTR FrameworkDialogProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);

    UINT templateId;
    CWnd* parentWindow;
};
