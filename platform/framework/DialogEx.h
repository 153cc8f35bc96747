#pragma once
// The extended dialog: the dialog with the look of the current visual manager. The desktop's
// style draws its background, so it behaves as CDialog.

#include "platform/framework/Dialog.h"

class CDialogEx : public CDialog {
public:
    explicit CDialogEx(UINT templateId, CWnd* parent = nullptr);
    ~CDialogEx() override;

    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCDialogEx;
    const MessageTable* GetMessageTable() const override;
};
