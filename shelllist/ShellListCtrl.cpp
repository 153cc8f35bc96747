/*
 * Shows one shell folder as a four-column list in which each row's lParam owns the ShellItemInfo
 * record of its item. Opening a path, the parent, a folder row or a refresh comes down to
 * ShowFolder, which binds the folder, deletes the old rows, refills through FillAdmittedItems and
 * InsertFetchedItem, and in report view sorts by name. Deleting a row frees its record through
 * OnDeleteItem, so a record pointer lasts no longer than its row. A CShellManager has to outlive
 * the control, as it frees the item lists. Flags set by the fill tell the next sort what order the
 * rows are in.
 */
#include "shelllist/ShellListCtrl.h"

#include <bit>
#include <cstring>
#include <ctime>
#include <type_traits>
#include <vector>

#include "platform/framework/Exceptions.h"
#include "platform/framework/File.h"
#include "platform/framework/MessageTable.h"
#include "platform/framework/RedrawSuspension.h"
#include "platform/framework/WaitCursor.h"
#include "platform/shellapi/ShellApi.h"
#include "platform/win/ImageListApi.h"
#include "platform/win/MemoryApi.h"
#include "platform/win/MenuApi.h"
#include "shell/ShellCommands.h"
#include "shell/ShellManager.h"
#include "shelllist/ShellRowSortKeys.h"

const CRuntimeClass CShellListCtrl::classCShellListCtrl = {
    "CShellListCtrl", &CSortListCtrl::classCSortListCtrl, nullptr};

// One pointer shared by all controls of this class. It is set while OnContextMenu has a shell menu
// in hand, and WindowProc then passes menu messages to it; OnContextMenu refuses a second menu
// until it is null again.
IContextMenu2* CShellListCtrl::activeContextMenu = nullptr;

namespace {

// Each column's alignment and width; the titles are string resources (columnTitleIds).
struct ColumnLayout {
    int format;
    int width;
};
// Indexed by the column constants below, so the order of the rows here must match them.
// CreateColumns also uses the same index into columnTitleIds, so a new entry needs a title there
// as well.
constexpr ColumnLayout columnLayout[] = {
    {LVCFMT_LEFT, 140},
    {LVCFMT_RIGHT, 75},
    {LVCFMT_LEFT, 140},
    {LVCFMT_LEFT, 140},
};

// The numbers run without a gap from nameColumn to modifiedColumn, and BeginRowComparisons relies
// on that when it tests whether a column can have sort keys.
constexpr int nameColumn = 0;
constexpr int sizeColumn = 1;
constexpr int typeColumn = 2;
constexpr int modifiedColumn = 3;

// For code that cannot go on without the manager: it throws instead of returning null. Entry
// points that report a missing manager as E_FAIL or FALSE test ShellManagerInstance themselves.
CShellManager& Manager() {
    if (!ShellManagerInstance)
        ThrowInvalidArgException();
    return *ShellManagerInstance;
}

// The messages by which a shell menu handler fills its submenus and measures and draws its own
// items. Windows sends them to the window that owns the menu, not to the handler.
bool IsMenuMessage(UINT message) {
    return message == WM_INITMENUPOPUP || message == WM_DRAWITEM || message == WM_MEASUREITEM;
}

// The pop-up menu of a request, destroyed on every way out.
class PopupMenu {
public:
    // Creation can fail, so users test Get() before they fill the menu.
    PopupMenu() : menu(CreatePopupMenu()) {}
    ~PopupMenu() {
        if (menu)
            DestroyMenu(menu);
    }
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;
    HMENU Get() const { return menu; }

private:
    HMENU menu;
};

// Takes over a reference that the caller already holds and releases it once; it does not call
// AddRef. Code that wraps a borrowed pointer must add a reference first, as OpenItem does.
template <typename Interface>
class Reference {
public:
    explicit Reference(Interface* object = nullptr) : object(object) {}
    ~Reference() {
        if (object)
            object->Release();
    }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;
    Interface* Get() const { return object; }
    Interface* operator->() const { return object; }

private:
    Interface* object;
};

bool IsFolderItem(IShellFolder* folder, LPCITEMIDLIST relativeList) {
    // The value goes in as the question and comes back as the answer: SFGAO_FOLDER alone is asked
    // for, and the bit is still set afterwards if the item is a folder. A failed query counts as
    // not a folder.
    SFGAOF attributes = SFGAO_FOLDER;
    return SUCCEEDED(folder->GetAttributesOf(1, &relativeList, &attributes)) &&
           (attributes & SFGAO_FOLDER);
}

bool TypeNameOf(const ShellItemInfo* record, SHFILEINFOW& info) {
    // With SHGFI_PIDL the first argument is read as an absolute item list, which is why a list is
    // cast to a string pointer here.
    return SHGetFileInfoW(reinterpret_cast<LPCWSTR>(record->fullIdList), 0, &info, sizeof info,
                          SHGFI_TYPENAME | SHGFI_PIDL) != 0;
}

} // namespace

UINT CShellListCtrl::ChangeCurrentFolderMessage() {
    // Registering the same string yields the same number in every window that asks, so a parent
    // can recognise the message by registering the string too. The static keeps this control to
    // one registration.
    static const UINT message = RegisterWindowMessageW(u"SHELLCTRL_WM_CHANGE_CURRENT_FOLDER");
    return message;
}

CShellListCtrl::CShellListCtrl() {
    // Called for the registration alone, so that the message number exists before the control has
    // a window.
    ChangeCurrentFolderMessage();
    AfterShellCommandMessage();
}

CShellListCtrl::~CShellListCtrl() {
    // The rows' records can only be freed while this object still handles their deletion.
    if (IsWindow(windowHandle) && ShellManagerInstance)
        DeleteAllItems();
    // With a list still held and no manager, ReleaseFolder would throw through Manager(), and an
    // exception leaving a destructor ends the program.
    if (ShellManagerInstance)
        ReleaseFolder();
}

const CRuntimeClass* CShellListCtrl::GetRuntimeClass() const {
    return &classCShellListCtrl;
}

const MessageTable* CShellListCtrl::GetMessageTable() const {
    // Double-click and Enter share one handler. LVN_DELETEITEM must stay in this table, since its
    // handler is what frees the rows' records.
    static const MessageTable table = MessageTable::Of<CShellListCtrl>(
        CSortListCtrl::GetMessageTable(), OnMessage(WM_CREATE, &CShellListCtrl::OnCreate),
        OnMessage(WM_DESTROY, &CShellListCtrl::OnDestroy),
        OnReflectedNotify(LVN_DELETEITEM, &CShellListCtrl::OnDeleteItem),
        OnReflectedNotify(NM_DBLCLK, &CShellListCtrl::OnOpenFocusedItem),
        OnReflectedNotify(NM_RETURN, &CShellListCtrl::OnOpenFocusedItem),
        OnMessage(WM_CONTEXTMENU, &CShellListCtrl::OnContextMenu));
    return &table;
}

LRESULT CShellListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // While a shell menu is up its messages go to the handler and stop here. Otherwise submenus
    // that the handler fills on opening would stay empty and its owner-drawn items blank.
    if (activeContextMenu && IsMenuMessage(message)) {
        activeContextMenu->HandleMenuMsg(message, wParam, lParam);
        return 0;
    }
    return CSortListCtrl::WindowProc(message, wParam, lParam);
}

void CShellListCtrl::OnAttached() {
    CSortListCtrl::OnAttached();
    // A window that is still being created gets its set-up from OnCreate; without this test the
    // columns and the first fill would be made twice.
    if (WindowBeingCreated() != this)
        InitShellList();
}

LRESULT CShellListCtrl::OnCreate(WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CSortListCtrl::OnCreate(wParam, lParam);
    if (result == -1)
        return -1;
    // Returning -1 from WM_CREATE makes Windows abandon the window, so without a manager the
    // control cannot be created.
    return InitShellList() ? result : -1;
}

void CShellListCtrl::OnDestroy() {
    // The rows are unaffected, because each record holds its own reference to its folder. Both
    // members end up null, so the destructor's later call finds nothing to release.
    ReleaseFolder();
    Default();
}

void CShellListCtrl::OnDeleteItem(NMHDR* notification, LRESULT* result) {
    auto* deleted = reinterpret_cast<NMLISTVIEW*>(notification);
    // The row owned the record, so this is where its two lists, its folder reference and its
    // memory go. Code that deletes rows must not use their records afterwards.
    FreeShellItemInfo(reinterpret_cast<ShellItemInfo*>(deleted->lParam));
    *result = 0;
}

BOOL CShellListCtrl::InitShellList() {
    if (!ShellManagerInstance)
        return FALSE;
    // The image lists set next belong to the system and are shared by other windows. Without this
    // style the control would destroy them together with its window.
    ModifyStyle(0, LVS_SHAREIMAGELISTS);
    SetImageList(SystemImageList(TRUE), LVSIL_NORMAL);
    SetImageList(SystemImageList(FALSE), LVSIL_SMALL);
    CreateColumns();
    // A control that already shows a folder keeps it.
    if (currentFolder)
        return TRUE;
    LPITEMIDLIST desktop = nullptr;
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop))) {
        // A null parent folder makes BindFolder take the Desktop. ShowFolder keeps a copy of the
        // list, so the original is freed here. If the Desktop's list cannot be had, set-up still
        // succeeds and the list starts empty.
        const ShellItemInfo record{nullptr, desktop, nullptr, 0};
        ShowFolder(&record);
        ShellManagerInstance->FreeIdList(desktop);
    }
    return TRUE;
}

HIMAGELIST CShellListCtrl::SystemImageList(BOOL large) {
    // The directory's name is short, but its length is asked for rather than assumed.
    std::u16string directory(MAX_PATH, u'\0');
    // The call returns the length without the terminator when the name fits, and the room needed
    // with the terminator when it does not. A return of 300 therefore leads to a buffer of 301
    // units, and the second call then returns 299.
    UINT length = GetWindowsDirectoryW(directory.data(), MAX_PATH);
    if (length >= MAX_PATH) {
        directory.assign(length + 1, u'\0');
        length = GetWindowsDirectoryW(directory.data(), length + 1);
    }
    if (length == 0 || length >= directory.size())
        return nullptr;
    directory.resize(length);
    SHFILEINFOW info{};
    // With SHGFI_SYSICONINDEX the return value is the system image list itself. The path serves
    // merely as an existing item to ask about; its own icon index in info goes unused.
    return reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(directory.c_str(), 0, &info, sizeof info,
                       SHGFI_SYSICONINDEX | (large ? 0 : SHGFI_SMALLICON)));
}

int CShellListCtrl::ColumnCount() const {
    // Asks the header known to the framework, then the control's own, and without either probes
    // column after column until GetColumn fails; the first failing index is the count.
    HWND header = headerCtrl.windowHandle;
    if (!IsWindow(header))
        header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (IsWindow(header))
        return static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    int count = 0;
    for (;; ++count) {
        LVCOLUMNW column{};
        column.mask = LVCF_FMT;
        if (!GetColumn(count, &column))
            return count;
    }
}

void CShellListCtrl::CreateColumns() {
    // Index 0 is deleted each time because the remaining columns move down by one. This clears
    // columns that an attached window may already have.
    for (int count = ColumnCount(); count > 0; --count)
        DeleteColumn(0);
    for (int index = 0; index < static_cast<int>(std::size(columnLayout)); ++index) {
        CString title;
        title.LoadString(columnTitleIds[static_cast<size_t>(index)]);
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = columnLayout[index].format;
        column.cx = columnLayout[index].width;
        column.pszText = const_cast<LPWSTR>(title.GetString());
        column.iSubItem = index;
        InsertColumn(index, &column);
    }
}

// Overwrites both folder members without releasing them, so ReleaseFolder must run first, as in
// ShowFolder. A record with a parent folder is bound through its relative list; a null record or a
// null parent means the Desktop. On failure both members are null.
HRESULT CShellListCtrl::BindFolder(const ShellItemInfo* record) {
    currentFolderIdList = nullptr;
    HRESULT result;
    if (record && record->parentFolder) {
        if (!record->relativeIdList)
            ThrowInvalidArgException();
        void* folder = nullptr;
        result = record->parentFolder->BindToObject(record->relativeIdList, nullptr,
                                                    IID_IShellFolder, &folder);
        currentFolder = SUCCEEDED(result) ? static_cast<IShellFolder*>(folder) : nullptr;
    } else {
        result = SHGetDesktopFolder(&currentFolder);
        if (FAILED(result))
            currentFolder = nullptr;
    }
    // The control keeps its own copy, because the record may belong to a row that is about to be
    // deleted or to a caller that frees its list.
    if (SUCCEEDED(result) && record)
        currentFolderIdList = Manager().DuplicateIdList(record->fullIdList);
    return result;
}

void CShellListCtrl::ReleaseFolder() {
    if (currentFolder) {
        currentFolder->Release();
        currentFolder = nullptr;
    }
    if (currentFolderIdList) {
        Manager().FreeIdList(currentFolderIdList);
        currentFolderIdList = nullptr;
    }
}

// With a record, switches to that folder; with null, refills the current one. The record may
// belong to one of this list's own rows, so binding has to come before the rows are deleted.
HRESULT CShellListCtrl::ShowFolder(const ShellItemInfo* record) {
    if (!ShellManagerInstance)
        return E_FAIL;
    HRESULT result = E_FAIL;
    if (record) {
        ReleaseFolder();
        result = BindFolder(record);
        if (FAILED(result))
            return result;
    }
    // From here on `record` may be freed with the rows: only whether one was given counts.
    const bool recordGiven = record != nullptr;
    DeleteAllItems();
    if (currentFolder) {
        CWaitCursor waitCursor;
        RedrawSuspension redraw(*this);
        // localtime_r reads TZ only the first time; reading it once a fill (a tzset per row would
        // cost more than the row's date) lets the Modified texts follow a changed zone.
        tzset();
        result = FillItems(currentFolder, currentFolderIdList);
        // The fill puts each item in front of the one before, so in the other views the rows keep
        // that reversed order.
        if (GetStyle() & LVS_REPORT)
            SortByColumn(nameColumn, TRUE, FALSE);
    }
    if (FAILED(result) || !recordGiven)
        return result;
    // The parent hears of a change of folder, not of a refresh or a failure. The message is sent,
    // not posted, and the rows are already in place when it arrives.
    if (HWND parent = ::GetParent(windowHandle))
        ::SendMessageW(parent, ChangeCurrentFolderMessage(), 0, 0);
    return result;
}

HRESULT CShellListCtrl::RefreshFolder() {
    // If no folder is bound, the rows are still cleared and the result is E_FAIL.
    return ShowFolder(nullptr);
}

HRESULT CShellListCtrl::ShowFolderPath(LPCWSTR path) {
    if (!ShellManagerInstance)
        return E_FAIL;
    if (!path)
        ThrowInvalidArgException();
    LPITEMIDLIST list = nullptr;
    HRESULT result = ShellManagerInstance->IdListFromPath(path, list);
    if (FAILED(result))
        return result;
    IShellFolder* desktop = nullptr;
    result = SHGetDesktopFolder(&desktop);
    if (SUCCEEDED(result)) {
        struct Release {
            IShellFolder* folder;
            ~Release() { folder->Release(); }
        } releaseDesktop{desktop};
        // An absolute list is also the list relative to the Desktop, so one list fills both
        // places. The record merely borrows it; this method frees it whether ShowFolder returns or
        // throws.
        const ShellItemInfo record{desktop, list, list, 0};
        try {
            result = ShowFolder(&record);
        } catch (...) {
            ShellManagerInstance->FreeIdList(list);
            throw;
        }
    }
    ShellManagerInstance->FreeIdList(list);
    return result;
}

HRESULT CShellListCtrl::ShowParentFolder() {
    if (!currentFolderIdList)
        return E_FAIL;
    CShellManager& manager = Manager();
    LPITEMIDLIST parentList = nullptr;
    // A current list of three records gives a parent of the first two and the count 2. A list of
    // one record gives the Desktop's list and the count 0. The Desktop itself has no records, so
    // the count is -1 and there is no parent to show.
    const int parentCount = manager.MakeParentIdList(currentFolderIdList, &parentList);
    if (parentCount < 0)
        return E_FAIL;
    struct FreeParent {
        CShellManager& manager;
        LPITEMIDLIST list;
        ~FreeParent() { manager.FreeIdList(list); }
    } freeParent{manager, parentList};
    // The Desktop cannot be reached by a child list from itself, so a null parent folder sends
    // BindFolder to SHGetDesktopFolder.
    if (parentCount == 0) {
        const ShellItemInfo record{nullptr, parentList, nullptr, 0};
        return ShowFolder(&record);
    }
    IShellFolder* desktop = nullptr;
    const HRESULT bound = SHGetDesktopFolder(&desktop);
    if (FAILED(bound))
        return bound;
    const Reference<IShellFolder> desktopReference(desktop);
    const ShellItemInfo record{desktop, parentList, parentList, 0};
    return ShowFolder(&record);
}

void CShellListCtrl::OnOpenFocusedItem(NMHDR*, LRESULT* result) {
    *result = 0;
    const int focused = GetNextItem(-1, LVNI_FOCUSED);
    if (focused >= 0)
        OpenItem(focused);
}

// A folder is shown in this list. For another item the shell's context menu is built but not
// displayed, and its default command is run, as a double-click in a folder window would.
void CShellListCtrl::OpenItem(int item) {
    const ShellItemInfo* record = ItemRecordOf(item);
    if (!record || !record->parentFolder || !record->relativeIdList)
        return;
    // ShowFolder deletes the rows, and their records release the folder with them. This extra
    // reference keeps the folder valid until the method returns.
    record->parentFolder->AddRef();
    const Reference<IShellFolder> folder(record->parentFolder);
    if (IsFolderItem(folder.Get(), record->relativeIdList)) {
        ShowFolder(record);
        return;
    }
    const HWND list = windowHandle;
    void* handler = nullptr;
    LPCITEMIDLIST entry = record->relativeIdList;
    if (FAILED(folder->GetUIObjectOf(list, 1, &entry, IID_IContextMenu, nullptr, &handler)) ||
        !handler)
        return;
    const Reference<IContextMenu> menuHandler(static_cast<IContextMenu*>(handler));
    const PopupMenu menu;
    if (!menu.Get() ||
        FAILED(menuHandler->QueryContextMenu(menu.Get(), 0, FirstShellCommand, LastShellCommand,
                                             CMF_DEFAULTONLY | CMF_EXPLORE)))
        return;
    // Asked by command rather than by position (FALSE), so the result can be passed on to
    // InvokeShellCommand. It is -1 when the menu has no default item.
    const UINT command = GetMenuDefaultItem(menu.Get(), FALSE, 0);
    if (command == 0 || command == static_cast<UINT>(-1))
        return;
    const HWND owner = ::GetParent(list);
    CWaitCursor waitCursor;
    // The command runs foreign code that may close the owner, so the window is tested again before
    // it is told.
    if (SUCCEEDED(InvokeShellCommand(menuHandler.Get(), owner, command)) && owner &&
        IsWindow(owner))
        ::SendMessageW(owner, AfterShellCommandMessage(), command, 0);
}

// Works in stages: find the place and the rows, gather their lists with the clicked one first, let
// the current folder build one menu for them together, then run the choice. An early exit in the
// later stages relies on the local destructors to clean up.
LRESULT CShellListCtrl::OnContextMenu(WPARAM, LPARAM lParam) {
    CShellManager& manager = Manager();
    if (!manager.shellAllocator)
        ThrowInvalidArgException();
    // The menu is tracked in a message loop, so another request can arrive while one is open; it
    // is ignored.
    if (activeContextMenu || !currentFolder)
        return 0;
    const HWND list = windowHandle;
    const int selectedCount = static_cast<int>(GetSelectedCount());
    int clickedRow = -1;
    POINT menuPoint{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // Both coordinates are -1 when the menu was asked for from the keyboard. It is then placed
    // just under the last selected row.
    if (menuPoint.x == -1 && menuPoint.y == -1) {
        if (selectedCount == 0)
            return 0;
        int last = -1;
        // GetNextItem searches after the given row, so with rows 2, 5 and 7 selected three steps
        // from -1 give 2, 5 and 7.
        for (int step = 0; step < selectedCount; ++step)
            last = GetNextItem(last, LVNI_SELECTED);
        RECT bounds{};
        if (last >= 0 && GetItemRect(last, &bounds, LVIR_BOUNDS)) {
            menuPoint = POINT{bounds.left, bounds.bottom + 1};
            ClientToScreen(list, &menuPoint);
        }
    } else {
        LVHITTESTINFO hit{};
        hit.pt = menuPoint;
        // The hit test needs client coordinates, while menuPoint stays in screen coordinates for
        // TrackPopupMenu.
        ScreenToClient(list, &hit.pt);
        const int row = HitTest(&hit);
        if (row < 0 || !(hit.flags & LVHT_ONITEM))
            return 0; // no menu for the empty part of the list
        clickedRow = row;
    }
    // A clicked row that is not selected gets a menu of its own; a selected one comes first,
    // then the other selected rows in list order.
    const bool clickedAlone =
        clickedRow >= 0 && !(GetItemState(clickedRow, LVIS_SELECTED) & LVIS_SELECTED);
    // With rows 2, 5 and 7 selected, a right-click on row 5 gives the entries 5, 2, 7. A
    // right-click on the unselected row 4 gives row 4 alone and leaves the selection as it is.
    const int count = clickedAlone ? 1 : selectedCount;
    if (count <= 0)
        return 0;
    auto* entries = static_cast<LPCITEMIDLIST*>(
        manager.shellAllocator->Alloc(sizeof(LPCITEMIDLIST) * static_cast<SIZE_T>(count)));
    if (!entries)
        ThrowInvalidArgException();
    // Declared before the menu handler and the pop-up menu, so it is destroyed after them: the
    // menu is gone before activeContextMenu is released and cleared. The entries are borrowed from
    // the rows, so just the array is freed.
    struct Cleanup {
        IMalloc* allocator;
        LPCITEMIDLIST* entries;
        ~Cleanup() {
            if (activeContextMenu)
                activeContextMenu->Release();
            activeContextMenu = nullptr;
            allocator->Free(entries);
        }
    } cleanup{manager.shellAllocator, entries};

    const ShellItemInfo* firstRecord = nullptr;
    int filled = 0;
    if (clickedRow >= 0) {
        firstRecord = ItemRecordOf(clickedRow);
        entries[filled++] = firstRecord ? firstRecord->relativeIdList : nullptr;
    }
    // For a clicked row outside the selection the count of 1 is already reached, and the loop does
    // not run.
    for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0 && filled < count;
         row = GetNextItem(row, LVNI_SELECTED)) {
        if (row == clickedRow)
            continue;
        const ShellItemInfo* record = ItemRecordOf(row);
        entries[filled++] = record ? record->relativeIdList : nullptr;
        if (!firstRecord)
            firstRecord = record;
    }
    // Fills places left over when fewer rows were found than counted, so that no entry holds
    // uninitialised memory.
    while (filled < count)
        entries[filled++] = nullptr;
    if (!entries[0])
        return 0;

    void* handler = nullptr;
    if (FAILED(currentFolder->GetUIObjectOf(list, static_cast<UINT>(count), entries,
                                            IID_IContextMenu, nullptr, &handler)) ||
        !handler)
        return 0;
    const Reference<IContextMenu> menuHandler(static_cast<IContextMenu*>(handler));
    void* second = nullptr;
    // IContextMenu2 is the interface with HandleMenuMsg; a handler without it gets no menu here.
    if (FAILED(menuHandler->QueryInterface(IID_IContextMenu2, &second)) || !second)
        return 0;
    // Set before the menu is tracked, because the messages WindowProc must forward arrive during
    // tracking. Cleanup releases it from here on.
    activeContextMenu = static_cast<IContextMenu2*>(second);
    const PopupMenu menu;
    if (!menu.Get() || FAILED(activeContextMenu->QueryContextMenu(menu.Get(), 0, FirstShellCommand,
                                                                  LastShellCommand, CMF_EXPLORE)))
        return 0;
    // TPM_RETURNCMD makes the chosen command the return value, with 0 for a dismissed menu.
    // Messages are dispatched meanwhile, so the list's window may be gone afterwards and is
    // tested.
    const auto command = static_cast<UINT>(TrackPopupMenu(
        menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, menuPoint.x, menuPoint.y, 0, list, nullptr));
    if (command == 0 || !IsWindow(list))
        return 0;
    // The shell has no say over a single folder's default command: the list shows the folder.
    if (count == 1 && firstRecord && command == GetMenuDefaultItem(menu.Get(), FALSE, 0) &&
        IsFolderItem(currentFolder, firstRecord->relativeIdList)) {
        ShowFolder(firstRecord);
        return 0;
    }
    const HWND owner = ::GetParent(list);
    if (SUCCEEDED(InvokeShellCommand(menuHandler.Get(), owner, command)) && owner &&
        IsWindow(owner))
        ::SendMessageW(owner, AfterShellCommandMessage(), command, 0);
    return 0;
}

void CShellListCtrl::SetEnumerationFlags(DWORD flags) {
    // Unchanged flags cost no refill. Without a window the new value just waits for the next fill.
    if (flags == enumerationFlags)
        return;
    enumerationFlags = flags;
    if (IsWindow(windowHandle))
        RefreshFolder();
}

// The record still belongs to the row, so the pointer is good until that row is deleted. An index
// out of range gives null.
ShellItemInfo* CShellListCtrl::ItemRecordOf(int item) const {
    if (item < 0 || item >= GetItemCount())
        return nullptr;
    LVITEMW row{};
    row.mask = LVIF_PARAM;
    row.iItem = item;
    if (!GetItem(&row))
        return nullptr;
    return reinterpret_cast<ShellItemInfo*>(row.lParam);
}

bool CShellListCtrl::RowAdmission::Admit(IShellFolder*, PCUITEMID_CHILD) {
    return true;
}

// Receives the new row's index, or a negative value when the insertion failed, so an admission
// that overrides this has to allow for both.
void CShellListCtrl::RowAdmission::Inserted(int) {}

HRESULT CShellListCtrl::FillItems(IShellFolder* folder, LPCITEMIDLIST folderList) {
    // Takes every item, with records that stop before userWord and no extra row state.
    RowAdmission everyItem(BaseShellItemInfoSize, 0);
    return FillAdmittedItems(folder, folderList, everyItem);
}

HRESULT CShellListCtrl::FillAdmittedItems(IShellFolder* folder, LPCITEMIDLIST folderList,
                                          RowAdmission& admission) {
    // Each item is inserted at row 0, so a folder that enumerates a, b, c leaves c, b, a in front
    // of the rows already there. If those are absent or in name order, the sort can merge two
    // known runs. The old flag is cleared because the new rows break that order.
    const bool restInNameOrder = GetItemCount() == 0 || rowsInNameOrder;
    rowsInNameOrder = false;
    fillInReverseNameOrder = restInNameOrder && FolderEnumeratesInNameOrder(folder);
    IEnumIDList* enumerator = nullptr;
    const HRESULT result = folder->EnumObjects(nullptr, enumerationFlags, &enumerator);
    // A folder may report success and yet hand out no enumerator when it has nothing to list; the
    // result is then still a success.
    if (FAILED(result) || !enumerator)
        return result;
    struct Release {
        IEnumIDList* enumerator;
        ~Release() { enumerator->Release(); }
    } releaseEnumerator{enumerator};

    // Until a record takes the list over, it belongs to this loop, so a throwing admission must
    // not leave it behind.
    const auto admit = [&](LPITEMIDLIST list) {
        try {
            return admission.Admit(folder, list);
        } catch (...) {
            Manager().FreeIdList(list);
            throw;
        }
    };
    LPITEMIDLIST list = nullptr;
    void* byAdmissionObject = nullptr;
    if (admission.ChoosesItems() &&
        SUCCEEDED(enumerator->QueryInterface(IID_IAdmissionEnumIDList, &byAdmissionObject))) {
        auto* byAdmission = static_cast<IAdmissionEnumIDList*>(byAdmissionObject);
        const Reference<IAdmissionEnumIDList> held(byAdmission);
        // Such an enumerator works in two passes: it offers each candidate and is told the
        // verdict, then hands out the admitted items. The candidate lists are freed at once, as
        // the second pass supplies the lists that the rows keep.
        while (byAdmission->NextCandidate(&list) == S_OK && list) {
            const bool admitted = admit(list);
            Manager().FreeIdList(list);
            byAdmission->DecideCandidate(admitted ? TRUE : FALSE);
        }
        while (byAdmission->NextAdmitted(&list) == S_OK && list)
            admission.Inserted(InsertFetchedItem(folder, folderList, list, admission.recordSize,
                                                 admission.extraState));
        return result;
    }
    ULONG fetched = 0;
    // Items are fetched one by one; S_FALSE at the end, or an error, stops the loop. An admitted
    // list passes to InsertFetchedItem, a rejected one is freed here.
    while (enumerator->Next(1, &list, &fetched) == S_OK && fetched == 1) {
        if (!admit(list)) {
            Manager().FreeIdList(list);
            continue;
        }
        admission.Inserted(InsertFetchedItem(folder, folderList, list, admission.recordSize,
                                             admission.extraState));
    }
    return result;
}

// Takes ownership of the fetched list whatever the outcome: the row's record gets it, or it is
// freed. Returns the row's index, or a negative value on failure.
int CShellListCtrl::InsertFetchedItem(IShellFolder* folder, LPCITEMIDLIST folderList,
                                      LPITEMIDLIST fetched, SIZE_T recordSize, UINT extraState) {
    if (!fetched)
        return -1;
    CShellManager& manager = Manager();
    ShellItemInfo* record = AllocateShellItemInfo(recordSize);
    if (!record) {
        manager.FreeIdList(fetched);
        return -1;
    }
    // FreeShellItemInfo releases the folder once per record, so each record needs its own
    // reference.
    folder->AddRef();
    record->parentFolder = folder;
    record->relativeIdList = fetched;
    // The record is this call's until a row owns it; the facts are this row's only.
    struct Unclaimed {
        ShellItemInfo* record;
        RowFacts& facts;
        ~Unclaimed() {
            // Forgets the facts when the call ends. They are matched by record address, and a
            // later record could be given the same address and pick up another item's texts.
            facts.record = nullptr;
            FreeShellItemInfo(record);
        }
    } unclaimed{record, rowFacts};
    record->fullIdList = manager.JoinIdLists(folderList, fetched);
    // Turned on after fullIdList is set, because DescribedRow queries the shell with that list.
    // From here on the icon, name and type share one query, and Size and Modified share one
    // status.
    rowFacts.record = record;
    rowFacts.describeTried = false;
    rowFacts.statusRead = false;

    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    // Row 0 puts the newest item in front, which is what FillAdmittedItems counts on for its
    // reverse name order.
    item.iItem = 0;
    item.pszText = const_cast<LPWSTR>(u"");
    item.lParam = reinterpret_cast<LPARAM>(record);
    // This is the first use of the row's facts, so the combined shell query runs here, and the
    // name and type texts below reuse its answer.
    item.iImage = GetIconIndex(GetItemCount(), record);
    // Of the display attributes only these two show.
    SFGAOF attributes = SFGAO_DISPLAYATTRMASK;
    PCUITEMID_CHILD child = record->relativeIdList;
    // If the query fails, the row is inserted all the same, just without the overlay or the dimmed
    // look.
    if (SUCCEEDED(folder->GetAttributesOf(1, &child, &attributes))) {
        if (attributes & SFGAO_SHARE) {
            item.state |= INDEXTOOVERLAYMASK(1);
            item.stateMask |= LVIS_OVERLAYMASK;
        }
        if (attributes & SFGAO_GHOSTED) {
            item.state |= LVIS_CUT;
            item.stateMask |= LVIS_CUT;
        }
    }
    item.state |= extraState;
    item.stateMask |= extraState;
    const int inserted = InsertItem(&item);
    if (inserted < 0)
        return inserted;
    // The row owns the record now; its deletion frees it.
    unclaimed.record = nullptr;
    // The texts are set after the insertion because the further columns need an existing row;
    // column 0 replaces the empty text given above.
    const int columns = ColumnCount();
    for (int column = 0; column < columns; ++column)
        SetItemText(inserted, column, GetColumnText(inserted, column, record));
    return inserted;
}

// Answers for the row now being inserted and gives null for other records, whose callers then
// query for themselves. A failed query is remembered too, so it is not repeated for the next
// column.
const CShellListCtrl::RowFacts* CShellListCtrl::DescribedRow(const ShellItemInfo* record) {
    if (!record || rowFacts.record != record)
        return nullptr;
    if (!rowFacts.describeTried) {
        rowFacts.describeTried = true;
        // The flags of the name, type and icon queries in one call; its image list goes unused.
        rowFacts.described =
            SHGetFileInfoW(reinterpret_cast<LPCWSTR>(record->fullIdList), 0, &rowFacts.description,
                           sizeof rowFacts.description,
                           SHGFI_PIDL | SHGFI_DISPLAYNAME | SHGFI_TYPENAME | SHGFI_SYSICONINDEX |
                               SHGFI_SMALLICON | SHGFI_LINKOVERLAY) != 0;
    }
    return rowFacts.described ? &rowFacts : nullptr;
}

// Gives null for a record that is not the row being inserted. A status that could not be read
// still comes back as a valid pointer, so callers look at hasPath and hasStatus.
const ItemStatus* CShellListCtrl::StatusOfInsertedRow(const ShellItemInfo* record) {
    if (!record || rowFacts.record != record)
        return nullptr;
    if (!rowFacts.statusRead) {
        rowFacts.statusRead = true;
        rowFacts.status = ReadItemStatus(record);
    }
    return &rowFacts.status;
}

CString CShellListCtrl::GetColumnText(int, int column, const ShellItemInfo* record) {
    if (!record)
        ThrowInvalidArgException();
    // The name and type fill fixed arrays: their length is read four units at a time and never
    // past the array.
    const auto textOf = [](const auto& units) {
        constexpr std::size_t room = std::extent_v<std::remove_reference_t<decltype(units)>>;
        // The array length must divide by four so that the last eight-byte read ends exactly at
        // the array's end. The byte order matters because the first unit has to lie in the lowest
        // bits.
        static_assert(room % 4 == 0 && std::endian::native == std::endian::little);
        std::size_t length = 0;
        for (; length < room; length += 4) {
            std::uint64_t word;
            std::memcpy(&word, units + length, sizeof word);
            // Marks the top bit of a unit that is zero; false marks can arise only above the first
            // true one, so the lowest mark counts. For "abcdef" the first word has no zero and
            // length becomes 4. In the second the third unit is zero, its mark is bit 47, and 47 /
            // 16 adds 2, which makes 6.
            const std::uint64_t zeros =
                (word - 0x0001000100010001ULL) & ~word & 0x8000800080008000ULL;
            if (zeros) {
                length += static_cast<std::size_t>(std::countr_zero(zeros)) / 16;
                break;
            }
        }
        return CString(units, static_cast<int>(length));
    };
    switch (column) {
    case nameColumn:
    case typeColumn: {
        if (const RowFacts* facts = DescribedRow(record))
            return column == nameColumn ? textOf(facts->description.szDisplayName)
                                        : textOf(facts->description.szTypeName);
        SHFILEINFOW info{};
        const UINT flags = SHGFI_PIDL | (column == nameColumn ? SHGFI_DISPLAYNAME : SHGFI_TYPENAME);
        if (!SHGetFileInfoW(reinterpret_cast<LPCWSTR>(record->fullIdList), 0, &info, sizeof info,
                            flags))
            return CString();
        return column == nameColumn ? textOf(info.szDisplayName) : textOf(info.szTypeName);
    }
    case sizeColumn:
    case modifiedColumn: {
        const ItemStatus* known = StatusOfInsertedRow(record);
        // A row being inserted uses its cached status; for other records the status is read
        // afresh.
        const ItemStatus item = known ? *known : ReadItemStatus(record);
        CString text;
        if (!item.hasPath || !item.hasStatus)
            return text;
        if (column == sizeColumn) {
            // Folders and volumes get an empty Size cell.
            if (!(item.attribute & (CFile::directory | CFile::volume)))
                FormatSizeText(item.size, text);
        } else {
            FormatDateText(item.modificationTime, text);
        }
        return text;
    }
    default:
        return CString();
    }
}

int CShellListCtrl::GetIconIndex(int, const ShellItemInfo* record) {
    if (!record)
        return -1;
    if (const RowFacts* facts = DescribedRow(record))
        return facts->description.iIcon;
    SHFILEINFOW info{};
    if (!SHGetFileInfoW(reinterpret_cast<LPCWSTR>(record->fullIdList), 0, &info, sizeof info,
                        SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_LINKOVERLAY))
        return -1;
    return info.iIcon;
}

void CShellListCtrl::FormatSizeText(std::uint64_t size, CString& text) {
    // The call ends every text it writes; a call that writes none leaves the empty text.
    WCHAR buffer[256];
    buffer[0] = u'\0';
    StrFormatKBSizeW(static_cast<std::int64_t>(size), buffer, 255);
    text = buffer;
}

void CShellListCtrl::FormatDateText(std::int64_t time, CString& text) {
    static constexpr WCHAR invalid[] = u"Invalid DateTime";
    const std::time_t seconds = static_cast<std::time_t>(time);
    std::tm local{};
    // Years that do not fit the calendar record are no dates at all.
    if (!localtime_r(&seconds, &local) || local.tm_year < -1900 || local.tm_year > 0xFFFF - 1900) {
        text = invalid;
        return;
    }
    SYSTEMTIME calendar{};
    calendar.wYear = static_cast<WORD>(local.tm_year + 1900);
    calendar.wMonth = static_cast<WORD>(local.tm_mon + 1);
    calendar.wDay = static_cast<WORD>(local.tm_mday);
    calendar.wHour = static_cast<WORD>(local.tm_hour);
    calendar.wMinute = static_cast<WORD>(local.tm_min);
    calendar.wSecond = static_cast<WORD>(local.tm_sec);
    DATE date = 0;
    SYSTEMTIME back{};
    // The date is converted there and back, and the fields must agree. A time that DATE cannot
    // represent is thus shown as invalid rather than as a different moment.
    const bool valid = SystemTimeToVariantTime(&calendar, &date) &&
                       VariantTimeToSystemTime(date, &back) && back.wYear == calendar.wYear &&
                       back.wMonth == calendar.wMonth && back.wDay == calendar.wDay &&
                       back.wHour == calendar.wHour && back.wMinute == calendar.wMinute &&
                       back.wSecond == calendar.wSecond;
    BSTR formatted = nullptr;
    if (!valid || FAILED(VarBstrFromDate(date, LOCALE_USER_DEFAULT, 0, &formatted)) || !formatted) {
        text = invalid;
        return;
    }
    // The BSTR carries its own length. The text is copied out of it, so the string can be freed
    // straight away.
    text = CString(formatted, static_cast<int>(SysStringLen(formatted)));
    SysFreeString(formatted);
}

int CShellListCtrl::CompareRows(LPARAM data1, LPARAM data2, int column) {
    const auto* first = reinterpret_cast<const ShellItemInfo*>(data1);
    const auto* second = reinterpret_cast<const ShellItemInfo*>(data2);
    if (!first || !second)
        ThrowInvalidArgException();
    int result = 0;
    // Keys made for another column are not used, and a false return means they cannot decide this
    // pair. In both cases the rows are compared directly.
    if (sortKeys && sortKeys->Column() == column && sortKeys->Compare(first, second, result))
        return result;
    return CompareRowsDirectly(first, second, column);
}

int CShellListCtrl::CompareNames(const ShellItemInfo* first, const ShellItemInfo* second) {
    if (!first->parentFolder)
        return 0;
    const HRESULT order =
        first->parentFolder->CompareIDs(0, first->relativeIdList, second->relativeIdList);
    // CompareIDs puts a signed order in the low word of its result. 0xFFFF must become -1; without
    // the cast to short it would read as 65535 and reverse the order. A failed comparison counts
    // as equal.
    return FAILED(order) ? 0 : static_cast<short>(LOWORD(static_cast<DWORD>(order)));
}

// The slow way: except for names, it queries both items anew at each comparison.
// BeginRowComparisons makes keys to spare most sorts this cost.
int CShellListCtrl::CompareRowsDirectly(const ShellItemInfo* first, const ShellItemInfo* second,
                                        int column) {
    switch (column) {
    case nameColumn:
        return CompareNames(first, second);
    case sizeColumn:
    case modifiedColumn: {
        // An order, so that the sort is one: items without a path or status come first, equal
        // among themselves, as do folders by Size.
        const ItemStatus one = ReadItemStatus(first);
        const ItemStatus two = ReadItemStatus(second);
        const bool oneKnown = one.hasPath && one.hasStatus;
        const bool twoKnown = two.hasPath && two.hasStatus;
        // An unknown item against a known one gives -1, so it sorts first; two unknown items give
        // 0.
        if (!oneKnown || !twoKnown)
            return oneKnown == twoKnown ? 0 : (oneKnown ? 1 : -1);
        if (column == sizeColumn) {
            const bool oneFolder = (one.attribute & CFile::directory) != 0;
            const bool twoFolder = (two.attribute & CFile::directory) != 0;
            if (oneFolder || twoFolder)
                return oneFolder == twoFolder ? 0 : (oneFolder ? -1 : 1);
            // Compared rather than subtracted, since a 64-bit difference does not fit an int:
            // 4294967296 minus 0 would be cut to 0 and look equal.
            return one.size < two.size ? -1 : (one.size > two.size ? 1 : 0);
        }
        const std::int64_t left = one.modificationTime;
        const std::int64_t right = two.modificationTime;
        return left < right ? -1 : (left > right ? 1 : 0);
    }
    case typeColumn: {
        SHFILEINFOW one{};
        SHFILEINFOW two{};
        if (!TypeNameOf(first, one) || !TypeNameOf(second, two))
            return 0;
        return lstrcmpiW(one.szTypeName, two.szTypeName);
    }
    default:
        return 0;
    }
}

void CShellListCtrl::BeginRowComparisons(int column) {
    sortKeys.reset();
    // After a fill the rows are one run in reverse name order in front of rows in name order:
    // the sort checks each row against its neighbour and merges the two runs, which the
    // folder's own comparisons do faster than keys could be made.
    const bool knownOrder = column == nameColumn && sortAscending && fillInReverseNameOrder;
    // Both flags describe the rows before this sort and hold for it alone, so they are cleared
    // here whichever way the comparisons are made. EndRowComparisons then records the new order.
    fillInReverseNameOrder = false;
    rowsInNameOrder = false;
    if (knownOrder || column < nameColumn || column > modifiedColumn)
        return;
    // The keys are built from the records of the rows as they stand now, in row order, so rows
    // should not be added or deleted before EndRowComparisons.
    const int count = GetItemCount();
    std::vector<const ShellItemInfo*> records;
    records.reserve(count > 0 ? count : 0);
    for (int row = 0; row < count; ++row)
        records.push_back(reinterpret_cast<const ShellItemInfo*>(GetItemData(row)));
    sortKeys = std::make_unique<ShellRowSortKeys>(column, records);
    sortKeyedRows += records.size();
}

void CShellListCtrl::EndRowComparisons() {
    sortKeys.reset();
    // Lets a later fill that adds to these rows know that they are in ascending name order, so
    // that its own reversed run can be merged with them.
    rowsInNameOrder = sortColumn == nameColumn && sortAscending;
}
