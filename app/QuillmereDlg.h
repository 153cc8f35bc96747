#pragma once
// The main dialog: a shell folder tree over two shell file lists, the project files of the
// selected folder on the left and its other files on the right. Two buttons move the selected
// files between the lists, and after every move the folder's project set is rewritten from the
// left list. The "Root Folder:" group roots the tree at the Desktop or at a folder picked in the
// root folder selection dialog. Rows dragged from one list onto the other move as the button
// toward that list moves them; files of the shown folder dropped from another program onto a
// list move to it from the other list. Rows dragged elsewhere offer their paths, as a copy.

#include "platform/framework/DialogEx.h"
#include "platform/framework/String.h"
#include "platform/framework/UIntArray.h"
#include "project/ProjFilesArray.h"
#include "project/ProjectListCtrl.h"
#include "shelltree/ShellTreeCtrlEx.h"

class CStringArray;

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
    void OnBeginDrag(NMHDR* header, LRESULT* result);
    void OnItemDragEnter(NMHDR* header, LRESULT* result);
    void OnItemDrop(NMHDR* header, LRESULT* result);

    // Moves the selected rows of one list to the other (from the left list when
    // `removeFromProject`), then makes the folder's set the left list's names. Does nothing
    // unless both lists show the tree's selected folder.
    void MoveSelectedFiles(bool removeFromProject);
    // The project set of the folder selected in the tree; null for a folder without a path or
    // a set, and while the lists show another folder (the selected one could not be shown).
    CStringArray* SelectedFolderSet();
    // Whether a drop on a list would move rows to it, and from which side. For items from
    // outside the lists, `foreignRows` (when given) gets the rows of the other list whose
    // paths were dropped; the other items are ignored.
    bool PlanDrop(const NMHDR* header, bool& removeFromProject, CUIntArray* foreignRows);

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
