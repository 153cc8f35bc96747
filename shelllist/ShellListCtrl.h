#pragma once
// The list of one shell folder's items: a row per item with its system icon, share overlay and
// cut state, and the columns Name, Size, Type and Modified. The list binds the folder it shows,
// attaches a ShellItemInfo record to every row and frees it when the row goes, and sorts by name
// after every fill in report view.

#include <functional>
#include <memory>

#include "platform/framework/File.h"
#include "shell/ShellItemInfo.h"
#include "shelllist/SortListCtrl.h"

class ShellRowFacts;
class ShellRowSortKeys;

class CShellListCtrl : public CSortListCtrl {
public:
    CShellListCtrl();
    ~CShellListCtrl() override;

    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCShellListCtrl;
    const MessageTable* GetMessageTable() const override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Empties and refills the bound folder; E_FAIL (and an empty list) when none is bound.
    virtual HRESULT RefreshFolder();
    // Shows the folder a record names (null: refills the bound one). The record is not kept: it
    // may belong to one of the rows that this call deletes.
    virtual HRESULT ShowFolder(const ShellItemInfo* record);
    // Any parsing name the Desktop accepts.
    virtual HRESULT ShowFolderPath(LPCWSTR path);
    // One level up; not available yet (E_NOTIMPL).
    virtual HRESULT ShowParentFolder();
    virtual void CreateColumns();
    virtual CString GetColumnText(int item, int column, const ShellItemInfo* record);
    virtual int GetIconIndex(int item, const ShellItemInfo* record);
    virtual void FormatSizeText(std::uint64_t size, CString& text);
    // time: seconds since 1970-01-01 UTC.
    virtual void FormatDateText(std::int64_t time, CString& text);
    virtual HRESULT FillItems(IShellFolder* folder, LPCITEMIDLIST folderList);
    // Opening a row; does nothing yet.
    virtual void OpenItem(int item);

    // Stores the SHCONTF flags for EnumObjects and refills at once when they changed.
    void SetEnumerationFlags(DWORD flags);
    // The row's record, or null when the row does not exist.
    ShellItemInfo* ItemRecordOf(int item) const;

    int CompareRows(LPARAM data1, LPARAM data2, int column) override;

    IShellFolder* currentFolder = nullptr;
    LPITEMIDLIST currentFolderIdList = nullptr;
    DWORD enumerationFlags = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS;

    // Set only while a shell list shows the shell's context menu.
    static IContextMenu2* activeContextMenu;

    // "SHELLCTRL_WM_CHANGE_CURRENT_FOLDER", sent to the parent after a new folder is shown.
    static UINT ChangeCurrentFolderMessage();

protected:
    void OnAttached() override;
    LRESULT OnCreate(WPARAM wParam, LPARAM lParam);
    void OnDestroy();
    void OnDeleteItem(NMHDR* notification, LRESULT* result);

    void BeginRowComparisons(int column) override;
    void EndRowComparisons() override;

    BOOL InitShellList();
    HRESULT BindFolder(const ShellItemInfo* record);
    void ReleaseFolder();
    static HIMAGELIST SystemImageList(BOOL large);

    // The rows of a fill are made in batches: the enumerated lists of a batch become records,
    // their names, types, icons and file status are read together, then the rows are inserted
    // in enumeration order, each at position 0, with `extraState` (LVIS_ bits) added to its
    // state. Takes over every list in `fetched` (a record that no row takes is freed). Derived
    // lists that enumerate themselves insert through this too.
    // `afterInsert` sees each insertion's index (-1 when refused) once the row's texts are set.
    void InsertFetchedItems(IShellFolder* folder, LPCITEMIDLIST folderList, LPITEMIDLIST* fetched,
                            size_t count, SIZE_T recordSize, UINT extraState,
                            const std::function<void(int index)>& afterInsert = {});
    // The number of columns the header has now.
    int ColumnCount() const;

private:
    // The Part-defined comparison, answered from the file system for both rows.
    int CompareRowsDirectly(const ShellItemInfo* first, const ShellItemInfo* second, int column);

    // Read ahead for the batch of rows being inserted; null outside a fill.
    ShellRowFacts* rowFacts = nullptr;
    // Read once per row for the sort in progress; null outside a sort.
    std::unique_ptr<ShellRowSortKeys> sortKeys;
};
