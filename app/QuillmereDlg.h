#pragma once
// The main dialog: a shell folder tree over two shell file lists, the project files of the
// selected folder on the left and its other files on the right.

#include "platform/framework/DialogEx.h"
#include "platform/framework/String.h"

class CQuillmereDlg : public CDialogEx {
public:
    CQuillmereDlg();
    ~CQuillmereDlg() override;

    const MessageTable* GetMessageTable() const override;

protected:
    void ExchangeControlData(CDataExchange* exchange) override;
    bool InitializeDialog() override;

    LRESULT OnPaint(WPARAM wParam, LPARAM lParam);
    LRESULT OnQueryDragIcon(WPARAM wParam, LPARAM lParam);

    HICON dialogIcon;
    // 0: the tree starts at the Desktop (radio "Default"), 1: at customRootPath ("Custom").
    int rootChoice = 0;
    CString customRootPath;
};
