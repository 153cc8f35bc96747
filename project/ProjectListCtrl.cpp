/*
 * Decides, while a folder is being listed, which of its items this list shows. The folder's path
 * has to arrive through OnFolderPathKnown first, since IncludeItemName looks up the project set
 * under it.
 */
#include "project/ProjectListCtrl.h"

#include "platform/framework/MessageTable.h"

const CRuntimeClass CProjectListCtrl::classCProjectListCtrl = {
    "CProjectListCtrl", &CShellListCtrlEx::classCShellListCtrlEx, nullptr};

CProjectListCtrl::CProjectListCtrl() = default;

CProjectListCtrl::~CProjectListCtrl() = default;

const CRuntimeClass* CProjectListCtrl::GetRuntimeClass() const {
    return &classCProjectListCtrl;
}

const MessageTable* CProjectListCtrl::GetMessageTable() const {
    static const MessageTable table =
        MessageTable::Of<CProjectListCtrl>(CShellListCtrlEx::GetMessageTable());
    return &table;
}

void CProjectListCtrl::OnFolderPathKnown(LPCWSTR path) {
    folderPath = path ? path : u"";
}

BOOL CProjectListCtrl::IncludeItemName(LPCWSTR name) {
    if (listMode == ModeNoFiles)
        return FALSE;
    if (listMode == ModeAllFiles)
        return TRUE;
    if (!projectFileMap)
        return TRUE;
    const bool inSet = projectFileMap->FindName(folderPath, name, FolderMatching()) ==
                       CProjFilesArray::NameStanding::InSet;
    // Membership must agree with the mode: in ModeProjectFiles a name in the set gives true ==
    // true, in ModeOtherFiles a name outside it gives false == false, and both are admitted.
    return inSet == (listMode == ModeProjectFiles) ? TRUE : FALSE;
}
