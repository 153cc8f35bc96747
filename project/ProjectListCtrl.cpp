/*
 * Decides for each item of a folder whether the list shows it, by looking its name up in the
 * folder's project set. The folder path must arrive through OnFolderPathKnown before names are
 * asked about, since it is the key into the owner's store. During a fill the set is copied once
 * into a case-folding lookup; outside a fill the array is searched directly.
 */
#include "project/ProjectListCtrl.h"

#include "platform/framework/MessageTable.h"
#include "platform/framework/StringArray.h"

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

// Needs a non-null projectFileMap; IncludeItemName returns before calling it when there is none.
BOOL CProjectListCtrl::LookUpFolder(const CStringArray*& set) const {
    CObject* value = nullptr;
    set = nullptr;
    if (!projectFileMap->Lookup(folderPath, value))
        return FALSE;
    // A null or foreign value casts to null, yet the result stays TRUE: the folder is known and
    // its set counts as empty.
    set = dynamic_cast<const CStringArray*>(value);
    return TRUE;
}

BOOL CProjectListCtrl::IncludeItemName(LPCWSTR name) {
    if (listMode == ModeNoFiles)
        return FALSE;
    if (listMode == ModeAllFiles)
        return TRUE;
    if (!projectFileMap)
        return TRUE;
    const bool projectFiles = listMode == ModeProjectFiles;

    bool folderFound = false;
    bool inSet = false;
    if (const unsigned fill = FillInProgress()) {
        // The path is not part of this test, so it must stay the same throughout one fill. A new
        // fill number or another store rebuilds the lookup.
        if (fillLookup.fill != fill || fillLookup.store != projectFileMap) {
            const CStringArray* set = nullptr;
            fillLookup.names.Clear();
            fillLookup.folderFound = LookUpFolder(set) != FALSE;
            if (set) {
                fillLookup.names.Reserve(static_cast<std::size_t>(set->GetSize()));
                for (INT_PTR index = 0; index < set->GetSize(); ++index)
                    fillLookup.names.Add((*set)[index]);
            }
            fillLookup.fill = fill;
            fillLookup.store = projectFileMap;
        }
        folderFound = fillLookup.folderFound;
        inSet = folderFound && fillLookup.names.Contains(name);
    } else {
        const CStringArray* set = nullptr;
        folderFound = LookUpFolder(set) != FALSE;
        for (INT_PTR index = 0; set && !inSet && index < set->GetSize(); ++index)
            inSet = WideCompareNoCase(name, (*set)[index]) == 0;
    }
    if (!folderFound)
        return projectFiles ? FALSE : TRUE;
    // In ModeOtherFiles projectFiles is false, so a name in the set compares true with false and
    // is rejected, while a name outside it is admitted.
    return inSet == projectFiles ? TRUE : FALSE;
}
