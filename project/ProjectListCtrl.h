#pragma once
// The list of a folder's project files or of its other files. Both lists of the main window
// enumerate the same folder and decide per item, by display name, whether it is shown: a name
// belongs to the folder's project set when an entry of the set equals it as the folder's file
// system compares names (exactly, or with only A to Z folded where the file system folds case).
// The owner sets listMode and projectFileMap after the window exists; the next fill uses them.

#include "project/ProjFilesArray.h"
#include "shelllist/ShellListCtrlEx.h"

class CProjectListCtrl : public CShellListCtrlEx {
public:
    enum ListMode : int {
        ModeAllFiles = 0,
        ModeProjectFiles = 1,
        ModeOtherFiles = 2,
        ModeNoFiles = 3,
    };

    CProjectListCtrl();
    ~CProjectListCtrl() override;

    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCProjectListCtrl;
    const MessageTable* GetMessageTable() const override;

    // Keeps the path of the folder being enumerated; null keeps the empty path.
    void OnFolderPathKnown(LPCWSTR path) override;
    // By listMode, projectFileMap and the folder's set:
    //   mode                no store   folder not in store   name in set   name not in set
    //   0 ModeAllFiles      admit      admit                 admit         admit
    //   1 ModeProjectFiles  admit      reject                admit         reject
    //   2 ModeOtherFiles    admit      admit                 reject        admit
    //   3 ModeNoFiles       reject     reject                reject        reject
    // A folder entry with a null value is an empty set; modes other than these four act as
    // ModeOtherFiles.
    BOOL IncludeItemName(LPCWSTR name) override;

    int listMode = ModeNoFiles;
    CString folderPath;
    // The owner's store; never freed here.
    CProjFilesArray* projectFileMap = nullptr;
};
