#pragma once
// The main dialog: a shell folder tree over two shell file lists, the project files of the
// selected folder on the left and its other files on the right. Two buttons move the selected
// files between the lists, and after every move the folder's project set is rewritten from the
// left list. The "Root Folder:" group roots the tree at the Desktop or at a folder picked in the
// root folder selection dialog.

#include "platform/framework/DialogEx.h"
#include "platform/framework/String.h"
#include "project/ProjFilesArray.h"
#include "project/ProjectListCtrl.h"
#include "shelltree/ShellTreeCtrlEx.h"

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
    void OnRemoveFromProject();
    void OnAddToProject();
    void OnRootFolderChoice(UINT id);
    void OnFolderSelectionChanged(NMHDR* header, LRESULT* result);

    // Moves the selected rows of one list to the other (from the left list when
    // `removeFromProject`), then makes the folder's set the left list's names. Does nothing
    // unless both lists show the tree's selected folder.
    void MoveSelectedFiles(bool removeFromProject);

    HICON dialogIcon;
    // 0: the tree starts at the Desktop (radio "Default"), 1: at customRootPath ("Custom").
    int rootChoice = 0;
    CShellTreeCtrlEx folderTree;
    CProjectListCtrl projectList;
    CProjectListCtrl otherList;
    // Every folder's project set, by the folder's exact path; owns the sets.
    CProjFilesArray projectFiles;
    // The folder last chosen through Custom; choosing Default keeps it for the next Custom.
    CString customRootPath;
};
