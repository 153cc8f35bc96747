#pragma once
// The list of one shell folder's items: a row per item with its system icon, share overlay and
// cut state, and the columns Name, Size, Type and Modified. The list binds the folder it shows,
// attaches a ShellItemInfo record to every row and frees it when the row goes, and sorts by name
// after every fill in report view.

#include <array>
#include <memory>

#include "platform/shellapi/ShellTypes.h"
#include "shell/ShellItemInfo.h"
#include "shelllist/ItemStatus.h"
#include "shelllist/SortListCtrl.h"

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
    // Shows the parent of the current folder; E_FAIL (nothing changes) at the Desktop or with no
    // folder bound.
    virtual HRESULT ShowParentFolder();
    virtual void CreateColumns();
    virtual CString GetColumnText(int item, int column, const ShellItemInfo* record);
    virtual int GetIconIndex(int item, const ShellItemInfo* record);
    virtual void FormatSizeText(std::uint64_t size, CString& text);
    // time: seconds since 1970-01-01 UTC, shown in local time as localtime_r gives it, in the
    // zone read when the last folder was shown.
    virtual void FormatDateText(std::int64_t time, CString& text);
    virtual HRESULT FillItems(IShellFolder* folder, LPCITEMIDLIST folderList);
    // Opens a row: a folder is shown in this list, anything else gets the shell's default
    // command (and the parent "SHELLCTRL_WM_ON_AFTER_SHELL_COMMAND" once it succeeded).
    virtual void OpenItem(int item);

    // Stores the SHCONTF flags for EnumObjects and refills at once when they changed.
    void SetEnumerationFlags(DWORD flags);
    // The string resources of the Name, Size, Type and Modified titles (17128 to 17131 unless
    // the owner names others before the window is bound). A title whose string cannot be loaded
    // stays empty.
    void SetColumnTitleIds(const std::array<UINT, 4>& ids) { columnTitleIds = ids; }
    // The row's record, or null when the row does not exist.
    ShellItemInfo* ItemRecordOf(int item) const;
    // Rows the sorts so far have read sort keys for (for measurements and tests).
    std::size_t SortKeyedRows() const { return sortKeyedRows; }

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
    // Double click and Enter open the focused row.
    void OnOpenFocusedItem(NMHDR* notification, LRESULT* result);
    // The shell's context menu for the selected rows.
    LRESULT OnContextMenu(WPARAM wParam, LPARAM lParam);

    void BeginRowComparisons(int column) override;
    void EndRowComparisons() override;

    BOOL InitShellList();
    HRESULT BindFolder(const ShellItemInfo* record);
    void ReleaseFolder();
    static HIMAGELIST SystemImageList(BOOL large);

    // What a fill asks of each enumerated item: whether it becomes a row, the size of its
    // record, state bits beyond the item's own, and what follows each insertion. This one admits
    // every item into a three-word record, as the plain list does.
    class RowAdmission {
    public:
        RowAdmission(SIZE_T recordSize, UINT extraState)
            : recordSize(recordSize), extraState(extraState) {}
        virtual ~RowAdmission() = default;
        // Whether Admit may refuse items: then the fill asks for every verdict before it reads
        // any status, so that only the admitted items' status is read.
        virtual bool ChoosesItems() const { return false; }
        // `item` is the fetched list, relative to `folder` (without its status when the
        // enumeration asks first); the fill frees it, or a row takes an admitted one.
        virtual bool Admit(IShellFolder* folder, PCUITEMID_CHILD item);
        // After each insertion attempt: the row's index, or -1 when the list refused it.
        virtual void Inserted(int index);

        const SIZE_T recordSize;
        // LVIS_ bits set in state and mask of every admitted row.
        const UINT extraState;
    };
    // The one fill of every shell list: enumerates the folder with `enumerationFlags` and makes
    // a row of each item that `admission` admits, in the enumeration's (name) order, each at
    // position 0. Where the admission chooses and the enumeration can offer items first
    // (IAdmissionEnumIDList), every item gets its verdict, in that order, before the first row
    // is made. Returns the result of EnumObjects.
    HRESULT FillAdmittedItems(IShellFolder* folder, LPCITEMIDLIST folderList,
                              RowAdmission& admission);
    // The number of columns the header has now.
    int ColumnCount() const;

private:
    // Makes the record of one enumerated list and inserts its row at position 0 with its icon,
    // overlay and cut state plus `extraState` (LVIS_ bits), then sets every column's text.
    // Takes over `fetched`; a record that no row takes is freed. Returns the row's index, or -1
    // when the list refused the row.
    int InsertFetchedItem(IShellFolder* folder, LPCITEMIDLIST folderList, LPITEMIDLIST fetched,
                          SIZE_T recordSize, UINT extraState);

    // Each column's comparison, answered from the records and the file system for both rows.
    int CompareRowsDirectly(const ShellItemInfo* first, const ShellItemInfo* second, int column);
    static int CompareNames(const ShellItemInfo* first, const ShellItemInfo* second);

    // What the row being inserted shows, read once for its icon and all its cells.
    struct RowFacts {
        // Null outside an insertion.
        const ShellItemInfo* record = nullptr;
        bool describeTried = false;
        // Name, type and icon came from the one combined query, kept as it answered so that
        // each cell copies its text once.
        bool described = false;
        SHFILEINFOW description{};
        bool statusRead = false;
        ItemStatus status;
    };
    // The facts of the row being inserted when it is this record's; null otherwise.
    const RowFacts* DescribedRow(const ShellItemInfo* record);
    const ItemStatus* StatusOfInsertedRow(const ShellItemInfo* record);

    std::array<UINT, 4> columnTitleIds{17128, 17129, 17130, 17131};
    RowFacts rowFacts;
    // Read once per row for the sort in progress; null outside a sort, and in a Name sort of
    // rows known to stand as the last fill left them.
    std::unique_ptr<ShellRowSortKeys> sortKeys;
    // What the list knows of its rows' order (see IShellFolder::EnumObjects): whether they stand
    // as the last ascending Name sort left them, and whether the last fill, of a folder that
    // enumerates in name order, put its rows in front of such rows (or of none). Rows added or
    // reordered another way can make these stale, which costs a sort time, never its result.
    bool rowsInNameOrder = false;
    bool fillInReverseNameOrder = false;
    std::size_t sortKeyedRows = 0;
};
