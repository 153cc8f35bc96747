#pragma once
// The root folder selection dialog: a Desktop-rooted folder tree with OK and Cancel. It opens
// on `selectedPath` (the file system's root "/" when that is empty), and after OK
// `selectedPath` holds the file-system path of the folder selected, or is empty when the
// selected item has none or nothing is selected. Cancel leaves `selectedPath` as it was given.

#include "platform/framework/Dialog.h"
#include "platform/framework/String.h"
#include "shelltree/ShellTreeCtrlEx.h"

class CSelRootFolderDlg : public CDialog {
public:
    CSelRootFolderDlg();
    ~CSelRootFolderDlg() override;

    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCSelRootFolderDlg;
    const MessageTable* GetMessageTable() const override;

    // In: the folder to open on; out (after OK): the folder chosen.
    CString selectedPath;
    CShellTreeCtrlEx rootTree;

protected:
    void ExchangeControlData(CDataExchange* exchange) override;
    bool InitializeDialog() override;
    void AcceptSelection() override;
};
