/*
 * Fills a tree view from the shell's folders one level at a time and keeps a ShellItemInfo pointer
 * as each item's data. An expanding notification leads to LoadChildItems, which binds the item's
 * folder, inserts its entries through FillChildren and FillChildItems, and sorts them. A record
 * belongs to a PendingRecord until the control accepts the item; after that the delete
 * notification frees it. Selecting a folder by list or path relies on the same notifications,
 * because Expand returns with the level already filled. The context menu shares one static handler
 * pointer with WindowProc while its modal loop runs.
 */
#include "shelltree/ShellTreeCtrl.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/Exceptions.h"
#include "platform/framework/MessageTable.h"
#include "platform/framework/RedrawSuspension.h"
#include "platform/framework/WaitCursor.h"
#include "platform/shellapi/ShellApi.h"
#include "platform/win/MenuApi.h"
#include "shell/ShellCommands.h"
#include "shell/ShellManager.h"
#include "shelltree/ShellTreeOwnership.h"

using namespace shelltree;

const CRuntimeClass CShellTreeCtrl::classCShellTreeCtrl = {"CShellTreeCtrl",
                                                           &CTreeCtrl::classCTreeCtrl, nullptr};

IContextMenu2* CShellTreeCtrl::activeTreeContextMenu = nullptr;

namespace {

// Overlay image 1 in the overlay bits of an item's state: the share emblem.
constexpr UINT shareOverlayState = 1u << 8;
// What a fill asks of each entry: whether it has sub-folders, is a folder or an ancestor of
// file-system folders, its display attributes and whether it can be renamed.
constexpr SFGAOF requestedAttributes = SFGAO_HASSUBFOLDER | SFGAO_FOLDER | SFGAO_FILESYSANCESTOR |
                                       SFGAO_DISPLAYATTRMASK | SFGAO_CANRENAME;
// An entry gets an expand button without the tree looking into it.
constexpr SFGAOF expandableAttributes = SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR;
// The members that every insert here fills in. FillChildItems adds TVIF_STATE for shared entries;
// without that bit the control ignores the state members.
constexpr UINT insertMask =
    TVIF_TEXT | TVIF_IMAGE | TVIF_PARAM | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
// Milliseconds, the longest that a smooth scroll may take.
constexpr UINT scrollTime = 100;

using MenuHandlerReference = std::unique_ptr<IContextMenu, ReleaseReference<IContextMenu>>;

// A popup menu that is not attached to a window is not destroyed with one, so its owner has to
// destroy it.
struct DestroyPopupMenu {
    void operator()(HMENU__* menu) const { DestroyMenu(menu); }
};
using OwnedMenu = std::unique_ptr<HMENU__, DestroyPopupMenu>;

// The messages by which a shell handler fills submenus on demand and measures and draws its own
// menu items.
bool IsMenuMessage(UINT message) {
    return message == WM_INITMENUPOPUP || message == WM_DRAWITEM || message == WM_MEASUREITEM;
}

// The structure's text pointer is not const, but an insert just reads it. The pointer is borrowed:
// the string must live until InsertItem returns.
LPWSTR InsertText(const CString& text) {
    return const_cast<LPWSTR>(text.GetString());
}

} // namespace

CShellTreeCtrl::CShellTreeCtrl() : enumerationFlags(SHCONTF_FOLDERS) {
    AfterShellCommandMessage();
}

CShellTreeCtrl::~CShellTreeCtrl() {
    // Once this destructor has run, the deletions of the window's items would reach no handler
    // (and a dialog's control would outlive us): its records are freed now, through OnDestroy.
    if (windowHandle && IsWindow(windowHandle))
        DestroyWindow();
}

const CRuntimeClass* CShellTreeCtrl::GetRuntimeClass() const {
    return &classCShellTreeCtrl;
}

const MessageTable* CShellTreeCtrl::GetMessageTable() const {
    // Built on the first call and shared by all trees. The explicit CTreeCtrl:: keeps the virtual
    // call from coming back into this function while the table is still being made.
    static const MessageTable table = MessageTable::Of<CShellTreeCtrl>(
        CTreeCtrl::GetMessageTable(), OnMessage(WM_CREATE, &CShellTreeCtrl::OnCreate),
        OnMessage(WM_DESTROY, &CShellTreeCtrl::OnDestroy),
        OnReflectedNotify(TVN_ITEMEXPANDINGW, &CShellTreeCtrl::OnItemExpanding),
        OnReflectedNotify(TVN_DELETEITEMW, &CShellTreeCtrl::OnDeleteItem),
        OnMessage(WM_RBUTTONDOWN, &CShellTreeCtrl::OnRightButtonDown),
        OnMessage(WM_CONTEXTMENU, &CShellTreeCtrl::OnContextMenu));
    return &table;
}

LRESULT CShellTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The messages arrive here because TrackPopupMenu gets the tree as the menu's owner window.
    // When the handler offers no IContextMenu2 the pointer is null and they take the normal route.
    if (activeTreeContextMenu && IsMenuMessage(message)) {
        activeTreeContextMenu->HandleMenuMsg(message, wParam, lParam);
        return 0;
    }
    return CTreeCtrl::WindowProc(message, wParam, lParam);
}

LRESULT CShellTreeCtrl::OnRightButtonDown(WPARAM, LPARAM lParam) {
    SetFocus();
    // Moving the focus runs other windows' handlers, which may destroy this one.
    if (!IsWindow(windowHandle))
        return 0;
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // No item under the point: no selection. The menu follows from the WM_CONTEXTMENU that the
    // release produces; the control's own right-button handling is not run.
    SelectItem(HitTest(point));
    return 0;
}

LRESULT CShellTreeCtrl::OnContextMenu(WPARAM, LPARAM lParam) {
    // The coordinates are screen coordinates and must be read as signed: a menu opened from the
    // keyboard sends an lParam of -1, which gives (-1, -1), and a monitor left of the primary one
    // has negative x values.
    OpenItemContextMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    return 0;
}

void CShellTreeCtrl::OpenItemContextMenu(POINT point) {
    // A handler is still receiving menu messages. A second menu would overwrite the shared pointer
    // and lose the reference it holds.
    if (activeTreeContextMenu)
        return;
    HTREEITEM item = nullptr;
    POINT menuPoint = point;
    if (point.x == -1 && point.y == -1) {
        item = GetSelectedItem();
        if (!item)
            return;
        // FALSE asks for the whole row, not just its text. A row whose bottom is 36 puts the menu
        // at client y 37, which is then converted to screen coordinates. If the control gives no
        // rectangle, the point stays (-1, -1).
        RECT row{};
        if (GetItemRect(item, &row, FALSE)) {
            menuPoint = POINT{row.left, row.bottom + 1};
            ClientToScreen(windowHandle, &menuPoint);
        }
    } else {
        POINT client = point;
        ScreenToClient(windowHandle, &client);
        item = HitTest(client);
        if (!item)
            return;
    }
    TVITEMW query{};
    query.mask = TVIF_PARAM;
    query.hItem = item;
    if (!GetItem(&query) || !query.lParam)
        return;
    const auto* record = reinterpret_cast<const ShellItemInfo*>(query.lParam);

    // A record without a parent folder is the Desktop root, whose own folder stands in. The
    // reference released by FolderReference must be ours in both branches, hence the AddRef on the
    // record's pointer. It also keeps the folder alive if the item goes while the menu is open.
    IShellFolder* folderObject = record->parentFolder;
    if (folderObject) {
        folderObject->AddRef();
    } else if (FAILED(SHGetDesktopFolder(&folderObject)) || !folderObject) {
        ThrowInvalidArgException();
    }
    const FolderReference folder(folderObject);
    // The menu's loop and the chosen command can run code that destroys the tree, so everything
    // after the menu works on these copies and on local objects, not on members.
    const HWND tree = windowHandle;
    const HWND owner = ::GetParent(tree);

    void* handler = nullptr;
    // The folder expects a list relative to itself, so the absolute list would not do here.
    LPCITEMIDLIST entry = record->relativeIdList;
    if (FAILED(folder->GetUIObjectOf(owner, 1, &entry, IID_IContextMenu, nullptr, &handler)) ||
        !handler)
        return;
    const MenuHandlerReference menuHandler(static_cast<IContextMenu*>(handler));
    const OwnedMenu menu(CreatePopupMenu());
    // The handler numbers its items from FirstShellCommand to LastShellCommand. That range must
    // not contain 0, which TrackPopupMenu returns when nothing was chosen.
    if (!menu || FAILED(menuHandler->QueryContextMenu(menu.get(), 0, FirstShellCommand,
                                                      LastShellCommand, CMF_EXPLORE)))
        return;

    void* second = nullptr;
    // A successful QueryInterface hands over a reference, which ClearActive releases below.
    activeTreeContextMenu = SUCCEEDED(menuHandler->QueryInterface(IID_IContextMenu2, &second))
                                ? static_cast<IContextMenu2*>(second)
                                : nullptr;
    UINT command = 0;
    {
        // Cleared on every way out of the menu's loop.
        struct ClearActive {
            ~ClearActive() {
                if (activeTreeContextMenu)
                    activeTreeContextMenu->Release();
                activeTreeContextMenu = nullptr;
            }
        } clearActive;
        // TPM_RETURNCMD returns the chosen id instead of sending WM_COMMAND. The block ends before
        // the command is invoked, so menu messages that arrive during the command no longer go to
        // this handler.
        command = static_cast<UINT>(TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON,
                                                   menuPoint.x, menuPoint.y, 0, tree, nullptr));
    }
    if (!IsWindow(tree) || command == 0)
        return;
    CWaitCursor waitCursor;
    const HRESULT invoked = InvokeShellCommand(menuHandler.get(), owner, command);
    // The parent is told synchronously and only after success. Both the command and the parent's
    // handler may close windows, so the owner is tested before the message and the tree again
    // after it.
    if (SUCCEEDED(invoked) && owner && IsWindow(owner))
        ::SendMessageW(owner, AfterShellCommandMessage(), command, 0);
    if (IsWindow(tree))
        ::SetFocus(tree);
}

// A control that already exists, such as one from a dialog template, has had its WM_CREATE before
// this object is attached, so its set-up has to happen here.
void CShellTreeCtrl::OnAttached() {
    CTreeCtrl::OnAttached();
    // A window this object is creating is set up by its WM_CREATE instead.
    if (!CWnd::WindowBeingCreated())
        InitializeTree();
}

LRESULT CShellTreeCtrl::OnCreate(WPARAM wParam, LPARAM lParam) {
    // The control's own creation must run first, since it cannot take items before that. A result
    // of -1 makes the window's creation fail, which also happens when there is no shell manager,
    // because the fill needs one.
    if (DefWindowProc(WM_CREATE, wParam, lParam) == -1 || !ShellManagerInstance)
        return -1;
    InitializeTree();
    return 0;
}

LRESULT CShellTreeCtrl::OnDestroy(WPARAM wParam, LPARAM lParam) {
    // The items go while the parent still reflects their deletions to this object: the parent
    // gets WM_DESTROY before its children and detaches only after them.
    DeleteAllItems();
    return DefWindowProc(WM_DESTROY, wParam, lParam);
}

void CShellTreeCtrl::InitializeTree() {
    SetSystemImageList();
    RebuildTree();
}

// SHGetFileInfoW returns the system image list's handle as its result when asked for an icon
// index, so the details in `info` go unused. The Windows directory merely serves as a path to ask
// about. On failure the tree keeps the image list it had.
void CShellTreeCtrl::SetSystemImageList() {
    std::u16string directory(MAX_PATH, u'\0');
    UINT length = GetWindowsDirectoryW(directory.data(), static_cast<UINT>(directory.size()));
    // On success the length excludes the terminator, so it stays below the buffer size: at most
    // 259 for 260 characters. An answer of 300 means 300 are needed and leads to a buffer of 301
    // and a second call.
    if (length >= directory.size()) {
        // Too long for the first buffer: the answer is the size needed.
        directory.assign(length + 1, u'\0');
        length = GetWindowsDirectoryW(directory.data(), static_cast<UINT>(directory.size()));
    }
    if (length == 0 || length >= directory.size())
        return;
    directory.resize(length);
    SHFILEINFOW info{};
    // The list belongs to the system; the tree never destroys it.
    const auto systemList = reinterpret_cast<HIMAGELIST>(SHGetFileInfoW(
        directory.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    if (systemList)
        SetImageList(systemList, TVSIL_NORMAL);
}

// Deleting the items frees their records through OnDeleteItem. If the Desktop record cannot be
// made or inserted, the tree stays empty.
void CShellTreeCtrl::RebuildTree() {
    DeleteAllItems();
    InsertDesktopRoot();
    SetScrollTime(scrollTime);
}

BOOL CShellTreeCtrl::InsertDesktopRoot() {
    FolderReference desktop;
    PendingRecord record = MakeDesktopRecord(BaseShellItemInfoSize, desktop);
    if (!record)
        return FALSE;
    const HTREEITEM root = InsertRootItem(record.get(), ItemDisplayText(record.get()));
    if (!root)
        return FALSE; // the tree refused the item: nobody else would free its record
    // Ownership must pass before Expand: expanding runs a fill, which can throw, and a record
    // still held here would then be freed both here and with its item.
    record.release();
    Expand(root, TVE_EXPAND);
    return TRUE;
}

HTREEITEM CShellTreeCtrl::InsertRootItem(ShellItemInfo* record, const CString& text) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = insertMask;
    insert.item.pszText = InsertText(text);
    insert.item.iImage = ItemIconIndex(record, FALSE);
    insert.item.iSelectedImage = ItemIconIndex(record, TRUE);
    // The root gets its button without its folder being asked; DropButtonIfChildless takes it away
    // if the expansion finds nothing.
    insert.item.cChildren = 1;
    insert.item.lParam = reinterpret_cast<LPARAM>(record);
    return InsertItem(&insert);
}

CString CShellTreeCtrl::ItemDisplayText(ShellItemInfo* record) {
    if (!record)
        ThrowInvalidArgException();
    SHFILEINFOW info{};
    // With SHGFI_PIDL the first argument is an absolute id list passed as a string pointer, so a
    // record needs its fullIdList before its text or icons are asked for.
    if (!SHGetFileInfoW(reinterpret_cast<LPCWSTR>(record->fullIdList), 0, &info, sizeof info,
                        SHGFI_DISPLAYNAME | SHGFI_PIDL))
        return CString(u"???");
    return CString(info.szDisplayName);
}

int CShellTreeCtrl::ItemIconIndex(ShellItemInfo* record, BOOL open) {
    if (!record)
        ThrowInvalidArgException();
    // Only an index is requested, not an icon handle, so there is nothing to destroy afterwards.
    const UINT flags = SHGFI_SYSICONINDEX | SHGFI_PIDL | SHGFI_SMALLICON |
                       (open ? SHGFI_OPENICON : SHGFI_LINKOVERLAY);
    SHFILEINFOW info{};
    if (!SHGetFileInfoW(reinterpret_cast<LPCWSTR>(record->fullIdList), 0, &info, sizeof info,
                        flags))
        return -1;
    return info.iIcon;
}

// The overridable step of a fill. An override can call FillChildItems with a larger record size,
// other attributes or a callback; the empty braces here mean no callback.
HRESULT CShellTreeCtrl::FillChildren(HTREEITEM parentItem, IShellFolder* folder,
                                     LPCITEMIDLIST parentAbsoluteList) {
    const ChildFill fill{BaseShellItemInfoSize, requestedAttributes, expandableAttributes};
    return FillChildItems(parentItem, folder, parentAbsoluteList, fill, {});
}

HRESULT CShellTreeCtrl::FillChildItems(HTREEITEM parentItem, IShellFolder* folder,
                                       LPCITEMIDLIST parentAbsoluteList, const ChildFill& fill,
                                       const ChildInserted& inserted) {
    if (!folder)
        ThrowInvalidArgException();
    CShellManager& manager = RequireShellManager();
    IEnumIDList* enumeratorObject = nullptr;
    // The null window keeps the enumeration from showing prompts. The flags are read at each fill,
    // so a change affects later expansions and not the items already present.
    const HRESULT enumerated = folder->EnumObjects(nullptr, enumerationFlags, &enumeratorObject);
    // A folder may report success without an enumerator when it has nothing to list; that success
    // code is returned unchanged and no items are added.
    if (FAILED(enumerated) || !enumeratorObject)
        return enumerated;
    const EnumeratorReference enumerator(enumeratorObject);

    for (;;) {
        LPITEMIDLIST child = nullptr;
        ULONG fetched = 0;
        // The end of the list is a success code with nothing fetched, so both tests are needed. An
        // error midway also ends the loop: the items inserted so far stay and the fill still
        // returns S_OK.
        if (FAILED(enumerator->Next(1, &child, &fetched)) || fetched == 0)
            break;
        // The child list has an owner before the record is allocated, so the exception below
        // cannot leak it.
        OwnedIdList ownedChild(child);
        PendingRecord record(AllocateShellItemInfo(fill.recordSize));
        if (!record)
            ThrowInvalidArgException();
        // The caller only lends the folder, so each record takes a reference of its own.
        folder->AddRef();
        record->parentFolder = folder;
        record->relativeIdList = ownedChild.release();
        record->fullIdList = manager.JoinIdLists(parentAbsoluteList, record->relativeIdList);

        const CString text = ItemDisplayText(record.get());
        TVINSERTSTRUCTW insert{};
        insert.hParent = parentItem;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = insertMask;
        insert.item.pszText = InsertText(text);
        insert.item.iImage = ItemIconIndex(record.get(), FALSE);
        insert.item.iSelectedImage = ItemIconIndex(record.get(), TRUE);

        // In and out: the call receives the attributes of interest and leaves those the entry has.
        // With FillChildren's settings, SFGAO_FOLDER alone gives no button, while SFGAO_FOLDER
        // with SFGAO_HASSUBFOLDER gives one. SFGAO_SHARE is asked for as part of
        // SFGAO_DISPLAYATTRMASK.
        SFGAOF attributes = fill.requestedAttributes;
        LPCITEMIDLIST entry = record->relativeIdList;
        folder->GetAttributesOf(1, &entry, &attributes);
        insert.item.cChildren = (attributes & fill.expandableAttributes) ? 1 : 0;
        if (attributes & SFGAO_SHARE) {
            insert.item.mask |= TVIF_STATE;
            insert.item.stateMask = TVIS_OVERLAYMASK;
            insert.item.state = shareOverlayState;
        }
        insert.item.lParam = reinterpret_cast<LPARAM>(record.get());
        // A refused item leaves its record to nobody: it is freed here instead.
        const HTREEITEM item = InsertItem(&insert);
        if (!item)
            continue;
        // From here on the record is freed by the item's deletion, so the reference holds for the
        // callback as long as the item stays in the tree.
        const ShellItemInfo& inTree = *record.release();
        if (inserted)
            inserted(item, inTree, attributes);
    }
    return S_OK;
}

IShellFolder* CShellTreeCtrl::BindItemFolder(const ShellItemInfo* record) {
    void* bound = nullptr;
    // The relative list means something only to the folder that listed it. A record without such a
    // folder is the root, whose children the Desktop folder lists.
    if (record->parentFolder) {
        if (FAILED(record->parentFolder->BindToObject(record->relativeIdList, nullptr,
                                                      IID_IShellFolder, &bound)))
            return nullptr;
        return static_cast<IShellFolder*>(bound);
    }
    IShellFolder* desktop = nullptr;
    if (FAILED(SHGetDesktopFolder(&desktop)))
        return nullptr;
    return desktop;
}

// Appends to whatever children the item already has, so the item must be empty or its entries
// would appear twice. The collapse with reset in OnItemExpanding sees to that between expansions.
BOOL CShellTreeCtrl::LoadChildItems(HTREEITEM item) {
    const CWaitCursor waitCursor;
    TVITEMW query{};
    query.mask = TVIF_PARAM;
    query.hItem = item;
    if (!GetItem(&query))
        return FALSE;
    auto* record = reinterpret_cast<ShellItemInfo*>(query.lParam);
    if (!record)
        ThrowInvalidArgException();

    const RedrawSuspension redraw(*this);
    const FolderReference folder(BindItemFolder(record));
    if (!folder)
        return FALSE;
    // The result is not passed on: a folder that fails to enumerate leaves the item without
    // children and still yields TRUE. The entries come in enumeration order and are sorted once,
    // after the last insert.
    FillChildren(item, folder.get(), record->fullIdList);
    const TVSORTCB sort{item, &CShellTreeCtrl::CompareTreeItems, 0};
    SortChildrenCB(&sort);
    return TRUE;
}

int CShellTreeCtrl::CompareTreeItems(LPARAM lParam1, LPARAM lParam2, LPARAM) {
    const auto* first = reinterpret_cast<const ShellItemInfo*>(lParam1);
    const auto* second = reinterpret_cast<const ShellItemInfo*>(lParam2);
    if (!first || !second || !first->parentFolder)
        return 0;
    // Siblings share their folder, which knows the shell's name order.
    const HRESULT order =
        first->parentFolder->CompareIDs(0, first->relativeIdList, second->relativeIdList);
    if (FAILED(order))
        return 0;
    // The order is a signed number in the low 16 bits of the result. 0xFFFF must become -1;
    // without the cast it would read as 65535 and reverse the order.
    return static_cast<short>(order & 0xFFFF);
}

void CShellTreeCtrl::OnItemExpanding(NMHDR* header, LRESULT* result) {
    auto* notification = reinterpret_cast<NMTREEVIEWW*>(header);
    if (!notification || !notification->itemNew.hItem)
        ThrowInvalidArgException();
    const HTREEITEM item = notification->itemNew.hItem;
    *result = 0;
    // The action is compared as a whole, so a notification with TVE_COLLAPSE | TVE_COLLAPSERESET
    // matches neither branch and the Expand below cannot recurse. The reset also clears the
    // control's expanded-once mark, without which a later Expand from code would send no
    // notification and fill nothing.
    if (notification->action == TVE_COLLAPSE) {
        MoveSelectionOutOf(item);
        // The children go (their records with them) and the next expansion starts afresh.
        Expand(item, TVE_COLLAPSE | TVE_COLLAPSERESET);
    } else if (notification->action == TVE_EXPAND) {
        // Runs before the control opens the item, so the children are in place when it does. The
        // button test has to follow the fill.
        LoadChildItems(item);
        DropButtonIfChildless(item);
    }
}

void CShellTreeCtrl::MoveSelectionOutOf(HTREEITEM item) {
    // Climbs from the selection to the root. With C selected under B under A, collapsing A visits
    // C, B and A and then selects A; a selection elsewhere reaches the top without a match and
    // stays.
    for (HTREEITEM walk = GetSelectedItem(); walk; walk = GetParentItem(walk))
        if (walk == item) {
            SelectItem(item);
            return;
        }
}

// The attributes can promise children that the fill does not deliver, for instance when the folder
// cannot be bound.
void CShellTreeCtrl::DropButtonIfChildless(HTREEITEM item) {
    if (GetChildItem(item))
        return;
    TVITEMW noButton{};
    noButton.mask = TVIF_CHILDREN;
    noButton.hItem = item;
    noButton.cChildren = 0;
    SetItem(&noButton);
}

void CShellTreeCtrl::OnDeleteItem(NMHDR* header, LRESULT* result) {
    const auto* notification = reinterpret_cast<const NMTREEVIEWW*>(header);
    if (!notification)
        ThrowInvalidArgException();
    // Runs for single deletions, for collapses with reset and for DeleteAllItems alike. The
    // deleted item's data arrives in itemOld.
    FreeShellItemInfo(reinterpret_cast<ShellItemInfo*>(notification->itemOld.lParam));
    *result = 0;
}

BOOL CShellTreeCtrl::QueryItemPath(CString& pathOut, HTREEITEM item) {
    pathOut.Empty();
    if (!item)
        item = GetSelectedItem();
    if (!item)
        return FALSE;
    TVITEMW query{};
    query.mask = TVIF_PARAM;
    query.hItem = item;
    if (!GetItem(&query))
        return FALSE;
    const auto* record = reinterpret_cast<const ShellItemInfo*>(query.lParam);
    if (!record || !record->fullIdList || !record->relativeIdList)
        return FALSE;
    // Only folders that can be opened have a path here.
    const FolderReference folder(BindItemFolder(record));
    if (!folder)
        return FALSE;
    std::u16string path;
    if (!SHGetPathFromIDListW(record->fullIdList, &path))
        return FALSE;
    pathOut = CString(std::move(path));
    return TRUE;
}

BOOL CShellTreeCtrl::SelectFolderByIdList(LPCITEMIDLIST list, BOOL expand) {
    if (!list)
        return FALSE;
    CShellManager& manager = RequireShellManager();
    HTREEITEM current = GetRootItem();
    const RedrawSuspension redraw(*this);

    // A list without items is the Desktop itself; it skips the search and the root is selected.
    if (manager.CountIdListItems(list) > 0) {
        // The ancestors' lists from the Desktop's child down to the list itself. The Desktop's
        // own list is not looked for: the root item stands for it.
        std::vector<OwnedIdList> chain;
        chain.emplace_back(manager.DuplicateIdList(list));
        for (;;) {
            LPITEMIDLIST parent = nullptr;
            // Each round puts the parent of the front list before it. A list of three items gives
            // a chain of one, two and three items; the next parent has none, which ends the loop,
            // and that empty list is freed unused.
            const int count = manager.MakeParentIdList(chain.front().get(), &parent);
            if (count <= 0) {
                if (count == 0)
                    manager.FreeIdList(parent);
                break;
            }
            chain.insert(chain.begin(), OwnedIdList(parent));
        }

        // Each level is searched among the children of the item matched before it. A level without
        // a match leaves `current` null: the function returns FALSE, the selection is unchanged
        // and the levels opened so far stay open.
        for (OwnedIdList& level : chain) {
            if (!current)
                break;
            // Expand returns after the fill, so the children can be searched at once. A level that
            // already has children is searched as it stands, without a new enumeration.
            if (!GetChildItem(current))
                Expand(current, TVE_EXPAND);
            SHFILEINFOW wanted{};
            const bool haveWanted =
                SHGetFileInfoW(reinterpret_cast<LPCWSTR>(level.get()), 0, &wanted, sizeof wanted,
                               SHGFI_DISPLAYNAME | SHGFI_PIDL) != 0;
            // Names differing only in case are two folders where the file system tells case
            // apart ("case" beside "Case"); only where it folds case is either name the folder.
            const ShellItemInfo* parent = ItemRecordOf(current);
            const bool folds =
                parent && FolderNameMatchingOfList(parent->fullIdList) == NameMatching::FoldAToZ;
            HTREEITEM match = nullptr;
            // Items are matched by display name, not by comparing id lists, and the first matching
            // sibling wins. If the wanted name cannot be read, the loop does not run and the level
            // has no match.
            for (HTREEITEM child = GetChildItem(current); haveWanted && child;
                 child = GetNextSiblingItem(child)) {
                const ShellItemInfo* record = ItemRecordOf(child);
                if (!record)
                    continue;
                SHFILEINFOW name{};
                if (SHGetFileInfoW(reinterpret_cast<LPCWSTR>(record->fullIdList), 0, &name,
                                   sizeof name, SHGFI_DISPLAYNAME | SHGFI_PIDL) &&
                    (folds ? lstrcmpiW(name.szDisplayName, wanted.szDisplayName) == 0
                           : std::u16string_view(name.szDisplayName) == wanted.szDisplayName)) {
                    match = child;
                    break;
                }
            }
            current = match;
        }
    }

    if (!current)
        return FALSE;
    SelectItem(current);
    if (expand && !GetChildItem(current))
        Expand(current, TVE_EXPAND);
    // Comes after the expansion, which can move rows.
    EnsureVisible(current);
    return TRUE;
}

BOOL CShellTreeCtrl::SelectFolderByPath(LPCWSTR path, BOOL expand) {
    if (!path)
        ThrowInvalidArgException();
    CShellManager& manager = RequireShellManager();
    LPITEMIDLIST list = nullptr;
    if (FAILED(manager.IdListFromPath(path, list)) || !list)
        return FALSE;
    // The converted list is ours to free. SelectFolderByIdList works on a duplicate, so it can go
    // on return.
    const OwnedIdList owned(list);
    return SelectFolderByIdList(list, expand);
}

ShellItemInfo* CShellTreeCtrl::ItemRecordOf(HTREEITEM item) {
    if (!item)
        ThrowInvalidArgException();
    // An item whose data is zero yields null, which callers have to test for.
    return reinterpret_cast<ShellItemInfo*>(GetItemData(item));
}
