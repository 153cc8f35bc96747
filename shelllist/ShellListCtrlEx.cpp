#include "shelllist/ShellListCtrlEx.h"

#include "platform/framework/Exceptions.h"
#include "platform/framework/MessageTable.h"
#include "platform/framework/RedrawSuspension.h"
#include "platform/framework/WaitCursor.h"
#include "platform/shellapi/ShellApi.h"

const CRuntimeClass CShellListCtrlEx::classCShellListCtrlEx = {
    "CShellListCtrlEx", &CShellListCtrl::classCShellListCtrl, nullptr};

// Admits by display name: the pending names in a transfer's fill, IncludeItemName otherwise.
class CShellListCtrlEx::NameAdmission final : public RowAdmission {
public:
    // The extended record size gives each row the userWord that OnDeleteItem later passes on. Only
    // a transfer's rows come in selected.
    NameAdmission(CShellListCtrlEx& list, bool pending)
        : RowAdmission(ExtendedShellItemInfoSize, pending ? LVIS_SELECTED : 0), list(list),
          pending(pending) {}

    bool ChoosesItems() const override { return true; }
    // The item's normal display name, as ShellItemDisplayName gives it, in one string for the
    // whole fill.
    bool Admit(IShellFolder* folder, PCUITEMID_CHILD item) override {
        ShellItemNameOf(folder, item, SHGDN_NORMAL, name);
        return pending ? list.IsPendingName(name) : list.IncludeItemName(name) != FALSE;
    }
    void Inserted(int index) override { list.OnItemAdded(index); }

private:
    CShellListCtrlEx& list;
    const bool pending;
    CString name;
};

CShellListCtrlEx::CShellListCtrlEx() = default;

CShellListCtrlEx::~CShellListCtrlEx() = default;

const CRuntimeClass* CShellListCtrlEx::GetRuntimeClass() const {
    return &classCShellListCtrlEx;
}

const MessageTable* CShellListCtrlEx::GetMessageTable() const {
    // OnDeleteItem is not virtual, so this entry, not an override, brings the notification to this
    // class's handler, which then calls the base one itself.
    static const MessageTable table = MessageTable::Of<CShellListCtrlEx>(
        CShellListCtrl::GetMessageTable(),
        OnReflectedNotify(LVN_DELETEITEM, &CShellListCtrlEx::OnDeleteItem));
    return &table;
}

void CShellListCtrlEx::OnFolderPathKnown(LPCWSTR) {}

BOOL CShellListCtrlEx::IncludeItemName(LPCWSTR) {
    return TRUE;
}

void CShellListCtrlEx::OnItemRemoved(int, DWORD_PTR) {}

void CShellListCtrlEx::OnItemAdded(int) {}

void CShellListCtrlEx::OnDeleteItem(NMHDR* notification, LRESULT* result) {
    const auto* deleted = reinterpret_cast<const NMLISTVIEW*>(notification);
    if (const auto* record = reinterpret_cast<const ShellItemInfo*>(deleted->lParam)) {
        // The hook runs first because the base handler frees the record. If the hook throws, the
        // base handler still runs before the exception goes on, or the record would leak.
        try {
            OnItemRemoved(deleted->iItem, record->userWord);
        } catch (...) {
            CShellListCtrl::OnDeleteItem(notification, result);
            throw;
        }
    }
    CShellListCtrl::OnDeleteItem(notification, result);
}

BOOL CShellListCtrlEx::IsPendingName(LPCWSTR name) const {
    return pendingLookup.Contains(pendingNames, name, folderMatching) ? TRUE : FALSE;
}

void CShellListCtrlEx::ReportFolderPath(LPCITEMIDLIST folderList) {
    folderMatching = NameMatching::Exact;
    IShellFolder* desktop = nullptr;
    if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop)
        return;
    // The whole name: a path cut short would name another folder.
    CString path;
    try {
        ShellItemNameOf(desktop, folderList, SHGDN_FORPARSING, path);
    } catch (...) {
        desktop->Release();
        throw;
    }
    desktop->Release();
    folderMatching = FolderNameMatching(path);
    OnFolderPathKnown(path);
}

HRESULT CShellListCtrlEx::FillItems(IShellFolder* folder, LPCITEMIDLIST folderList) {
    const bool pending = !pendingNames.IsEmpty();
    ReportFolderPath(folderList);
    NameAdmission admission(*this, pending);
    return FillAdmittedItems(folder, folderList, admission);
}

BOOL CShellListCtrlEx::TransferItemsFrom(CShellListCtrlEx* source, const CUIntArray& indices) {
    if (!source)
        ThrowInvalidArgException();
    if (!currentFolder)
        return FALSE;
    // Names are compared with the rows there are now, read once, whatever the fill adds.
    const int rowsBefore = GetItemCount();
    // Whatever happens, the list leaves the transfer with no pending names.
    struct ClearPending {
        CStringArray& names;
        ~ClearPending() { names.RemoveAll(); }
    } clearPending{pendingNames};
    NameStringSet shownNames(folderMatching);
    bool shownNamesRead = false;
    for (INT_PTR entry = 0; entry < indices.GetSize(); ++entry) {
        const int index = static_cast<int>(indices[entry]);
        if (index < 0 || index >= source->GetItemCount())
            continue;
        const ShellItemInfo* record = source->ItemRecordOf(index);
        if (!record || !record->parentFolder)
            continue;
        const CString name = ShellItemDisplayName(record->parentFolder, record->relativeIdList, 0);
        if (!shownNamesRead) {
            shownNamesRead = true;
            // One buffer for every row: only a text that may have been cut is read again.
            shownNames.Reserve(static_cast<std::size_t>(rowsBefore));
            WCHAR text[MAX_PATH];
            for (int row = 0; row < rowsBefore; ++row) {
                if (GetItemText(row, 0, text, MAX_PATH) < MAX_PATH - 1)
                    shownNames.Add(text);
                else
                    shownNames.Add(GetItemText(row, 0));
            }
        }
        if (!shownNames.Contains(name))
            pendingNames.Add(name);
    }
    if (pendingNames.IsEmpty())
        return FALSE;

    CWaitCursor waitCursor;
    RedrawSuspension redraw(*this);
    const HRESULT result = FillItems(currentFolder, currentFolderIdList);
    pendingNames.RemoveAll();
    if (SUCCEEDED(result) && (GetStyle() & LVS_REPORT))
        SortByColumn(0, TRUE, FALSE);
    return SUCCEEDED(result) ? TRUE : FALSE;
}
