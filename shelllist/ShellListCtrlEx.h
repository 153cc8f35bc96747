#pragma once
// The shell list with admission by name and transfer of rows from another list. Every fill
// first reports the folder's whole parsing name (OnFolderPathKnown), then offers each
// enumerated item's display name to IncludeItemName and makes rows only of the admitted items.
// Rows carry four-word records whose last word belongs to the owner. TransferItemsFrom adds the
// items of chosen rows of another list by enumerating the folder again and admitting exactly
// their names; the new rows come in selected.

#include "platform/framework/StringArray.h"
#include "platform/framework/StringArrayLookup.h"
#include "platform/framework/UIntArray.h"
#include "shelllist/ShellListCtrl.h"

class CShellListCtrlEx : public CShellListCtrl {
public:
    CShellListCtrlEx();
    ~CShellListCtrlEx() override;

    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCShellListCtrlEx;
    const MessageTable* GetMessageTable() const override;
    HRESULT FillItems(IShellFolder* folder, LPCITEMIDLIST folderList) override;

    // At the start of every fill, before the folder is enumerated: the folder's parsing name
    // (for a file-system folder its whole path), empty when the Desktop cannot name it. Not
    // called when the Desktop folder itself cannot be had.
    virtual void OnFolderPathKnown(LPCWSTR path);
    // Whether an item of a fill outside a transfer becomes a row, by its display name. Admits
    // every item.
    virtual BOOL IncludeItemName(LPCWSTR name);
    // For each row being deleted, before its record is freed: the notification's row index and
    // the record's userWord.
    virtual void OnItemRemoved(int item, DWORD_PTR userWord);
    // After each insertion of a fill, once the row's texts are set: the row's index, or -1 when
    // the list refused the row.
    virtual void OnItemAdded(int item);

    // Whether a pending name equals `name` as the folder's file system compares names
    // (FolderMatching).
    BOOL IsPendingName(LPCWSTR name) const;
    // Adds to this list, selected, the items of the source's rows at `indices` (read as signed
    // ints; those outside the source are skipped) whose names this list does not show yet, as
    // the folder's file system compares names. Every item of the current folder with such a name
    // is added, and the list is sorted by name in report view. FALSE when no folder is bound, no
    // name was collected or the fill failed. The source is not changed; a null source throws
    // CInvalidArgException.
    BOOL TransferItemsFrom(CShellListCtrlEx* source, const CUIntArray& indices);

    // The names a transfer admits; empty outside TransferItemsFrom. A fill that starts with
    // names here admits only items so named (and does not consult IncludeItemName); they must
    // not change while it runs.
    CStringArray pendingNames;

protected:
    void OnDeleteItem(NMHDR* notification, LRESULT* result);

    // How the file system of the folder last filled compares names, decided once per fill as
    // its path is known: exactly where it tells case apart, A to Z folded where it folds case
    // itself. Exact before any fill, and where the folder has no file-system path.
    NameMatching FolderMatching() const { return folderMatching; }

private:
    class NameAdmission;
    void ReportFolderPath(LPCITEMIDLIST folderList);

    NameMatching folderMatching = NameMatching::Exact;
    mutable StringArrayLookup pendingLookup;
};
