#include "shelltree/ShellTreeCtrlEx.h"

#include <cstring>

#include "platform/framework/Exceptions.h"
#include "platform/framework/MessageTable.h"
#include "platform/shellapi/ShellApi.h"
#include "platform/win/MemoryApi.h"
#include "shelltree/ShellTreeOwnership.h"

using namespace shelltree;

const CRuntimeClass CShellTreeCtrlEx::classCShellTreeCtrlEx = {
    "CShellTreeCtrlEx", &CShellTreeCtrl::classCShellTreeCtrl, nullptr};

namespace {

// The base tree's request plus whether the item is removable.
constexpr SFGAOF requestedAttributes = SFGAO_HASSUBFOLDER | SFGAO_FOLDER | SFGAO_FILESYSANCESTOR |
                                       SFGAO_REMOVABLE | SFGAO_DISPLAYATTRMASK | SFGAO_CANRENAME;
constexpr SFGAOF expandableAttributes = SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR;
constexpr SFGAOF removableExpandableAttributes = SFGAO_HASSUBFOLDER | SFGAO_REMOVABLE;
constexpr UINT scrollTime = 100;
constexpr WCHAR separator = u'/';
constexpr WCHAR specialFolderMark = u'*';

// The components of a root path: the computer item's marker, the root "/" (or, for a relative
// path, its first piece with "/" appended, which no drive is called), then every non-empty piece
// between slashes.
void SplitRootPath(const CString& path, CStringArray& components) {
    CString marker;
    marker.Format(u"%d*", CSIDL_DRIVES);
    components.Add(marker);
    const bool absolute = path.GetLength() > 0 && path[0] == separator;
    if (absolute)
        components.Add(CString(separator));
    const std::u16string& text = path.AsU16String();
    bool first = !absolute;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find(separator, start);
        if (end == std::u16string::npos)
            end = text.size();
        if (end > start) {
            CString piece(std::u16string_view(text).substr(start, end - start));
            if (first)
                piece += separator;
            components.Add(piece);
            first = false;
        }
        start = end + 1;
    }
}

// Whether two lists start with the same record: equal sizes, then equal bytes.
bool FirstRecordsEqual(LPCITEMIDLIST first, LPCITEMIDLIST second) {
    const USHORT size = first->mkid.cb;
    return size >= sizeof(USHORT) && size == second->mkid.cb &&
           std::memcmp(first->mkid.abID, second->mkid.abID, size - sizeof(USHORT)) == 0;
}

} // namespace

CShellTreeCtrlEx::CShellTreeCtrlEx() : treeOptions(0), rootPathAsText(FALSE) {}

CShellTreeCtrlEx::~CShellTreeCtrlEx() {
    // Here the deletions still reach this class's handler, which hands each userWord over.
    if (windowHandle && IsWindow(windowHandle))
        DestroyWindow();
}

const CRuntimeClass* CShellTreeCtrlEx::GetRuntimeClass() const {
    return &classCShellTreeCtrlEx;
}

const MessageTable* CShellTreeCtrlEx::GetMessageTable() const {
    static const MessageTable table = MessageTable::Of<CShellTreeCtrlEx>(
        CShellTreeCtrl::GetMessageTable(), OnMessage(WM_CREATE, &CShellTreeCtrlEx::OnCreateEx),
        OnReflectedNotify(TVN_ITEMEXPANDINGW, &CShellTreeCtrlEx::OnItemExpandingEx),
        OnReflectedNotify(TVN_DELETEITEMW, &CShellTreeCtrlEx::OnDeleteItemEx));
    return &table;
}

void CShellTreeCtrlEx::OnItemRemoved(HTREEITEM, DWORD_PTR) {}

void CShellTreeCtrlEx::OnItemAdded(HTREEITEM, const CString&) {}

void CShellTreeCtrlEx::OnAttached() {
    // The platform's own step only: this class's set-up replaces the base tree's.
    CTreeCtrl::OnAttached();
    // A window this object is creating is set up by its WM_CREATE instead.
    if (!CWnd::WindowBeingCreated())
        ResetTree();
}

LRESULT CShellTreeCtrlEx::OnCreateEx(WPARAM wParam, LPARAM lParam) {
    if (DefWindowProc(WM_CREATE, wParam, lParam) == -1 || !ShellManagerInstance)
        return -1;
    ResetTree();
    return 0;
}

void CShellTreeCtrlEx::ResetTree() {
    SetSystemImageList();
    RebuildFromRoot();
}

void CShellTreeCtrlEx::RebuildFromRoot() {
    DeleteAllItems();
    BuildRootItem();
    SetScrollTime(scrollTime);
}

void CShellTreeCtrlEx::SetRootFolderPath(LPCWSTR path) {
    rootPathAsText = FALSE;
    if (path) {
        if (*path && WideAccess(path, 0) != 0)
            return;
        // The same root again. File names keep their case here, so a path that differs only in
        // the case of A to Z is the same root only where it leads to the same folder.
        if (rootFolderPath == path)
            return;
        if (WideCompareNoCase(path, rootFolderPath) == 0 && PathsNameSameFile(path, rootFolderPath))
            return;
    } else if (rootFolderPath.IsEmpty()) {
        return;
    }
    rootFolderPath = path; // null makes it empty
    if (!windowHandle || !IsWindow(windowHandle))
        return; // the set-up builds the tree with this root
    RebuildFromRoot();
    if (const HTREEITEM root = GetRootItem())
        SelectItem(root);
}

BOOL CShellTreeCtrlEx::BuildRootItem() {
    FolderReference desktop; // no shell manager throws here
    PendingRecord record = MakeDesktopRecord(ExtendedShellItemInfoSize, desktop);
    if (!record)
        return FALSE;
    const CString addedPath =
        rootFolderPath.IsEmpty() ? ShellItemDisplayName(desktop.get(), record->relativeIdList, TRUE)
                                 : rootFolderPath;

    // The folder bound for the last component: it proves the root a folder and goes once the
    // root item is in.
    FolderReference rootFolder;
    if (!rootFolderPath.IsEmpty()) {
        CStringArray components;
        SplitRootPath(rootFolderPath, components);
        const int last = static_cast<int>(components.GetSize()) - 1;
        IShellFolder* folder = desktop.release();
        for (int index = 0; index <= last; ++index) {
            // The match takes the folder's reference over.
            if (!MatchRootComponent(folder, components, index, record.get()))
                return FALSE;
            void* bound = nullptr;
            const HRESULT bind = record->parentFolder->BindToObject(record->relativeIdList, nullptr,
                                                                    IID_IShellFolder, &bound);
            folder = SUCCEEDED(bind) ? static_cast<IShellFolder*>(bound) : nullptr;
            if (index != last) {
                // The next match puts the folder that holds the next component here.
                record->parentFolder->Release();
                record->parentFolder = nullptr;
            }
            if (!folder)
                return FALSE;
        }
        rootFolder.reset(folder);
    }

    const CString text = !rootFolderPath.IsEmpty() && rootPathAsText
                             ? rootFolderPath
                             : ItemDisplayText(record.get());
    const HTREEITEM root = InsertRootItem(record.get(), text);
    if (!root)
        return FALSE; // the tree refused the item: nobody else would free its record
    record.release();
    rootFolder.reset();
    desktop.reset();
    OnItemAdded(root, addedPath);
    Expand(root, TVE_EXPAND);
    return TRUE;
}

BOOL CShellTreeCtrlEx::MatchRootComponent(IShellFolder* folder, const CStringArray& components,
                                          int index, ShellItemInfo* record) {
    const FolderReference owned(folder);
    if (!folder || !record)
        ThrowInvalidArgException();
    CShellManager& manager = RequireShellManager();
    IEnumIDList* enumeratorObject = nullptr;
    if (FAILED(folder->EnumObjects(nullptr, enumerationFlags, &enumeratorObject)) ||
        !enumeratorObject)
        return FALSE;
    const EnumeratorReference enumerator(enumeratorObject);
    if (index < 0 || index >= components.GetSize())
        ThrowInvalidArgException();
    const CString& component = components[index];
    const WCHAR lastCharacter = component.IsEmpty() ? 0 : component[component.GetLength() - 1];

    // Only the first component is a marker: a folder of this file system may well be called
    // "name*", and the pieces of the path are always names.
    OwnedIdList specialList;
    bool specialMode = false;
    if (index == 0 && lastCharacter == specialFolderMark) {
        const int csidl = WideToInteger(component);
        if (csidl >= 0) {
            specialMode = true;
            LPITEMIDLIST list = nullptr;
            if (FAILED(SHGetSpecialFolderLocation(windowHandle, csidl, &list)) || !list)
                return FALSE; // no child can match
            specialList.reset(list);
        }
    }
    const BOOL parsingName = !specialMode && lastCharacter == separator;

    OwnedIdList match;
    // A name that differs from the component only in the case of A to Z: taken when no child
    // has the name exactly, and only where the folder's file system folds case (elsewhere it
    // names another folder). The record names `folder` until a child matches.
    const bool folds =
        !specialMode && FolderNameMatchingOfList(record->fullIdList) == NameMatching::FoldAToZ;
    OwnedIdList foldedMatch;
    for (;;) {
        LPITEMIDLIST fetchedList = nullptr;
        ULONG fetched = 0;
        if (FAILED(enumerator->Next(1, &fetchedList, &fetched)) || fetched == 0)
            break;
        OwnedIdList child(fetchedList);
        if (specialMode) {
            if (FirstRecordsEqual(specialList.get(), child.get())) {
                match = std::move(child);
                break;
            }
            continue;
        }
        const CString name = ShellItemDisplayName(folder, child.get(), parsingName);
        if (name == component) {
            match = std::move(child);
            break;
        }
        if (folds && !foldedMatch && name.CompareNoCase(component) == 0)
            foldedMatch = std::move(child);
    }
    if (!match)
        match = std::move(foldedMatch);
    if (!match)
        return FALSE;

    folder->AddRef();
    if (record->parentFolder)
        record->parentFolder->Release();
    record->parentFolder = folder;
    const LPITEMIDLIST previousFullList = record->fullIdList;
    record->fullIdList = manager.JoinIdLists(previousFullList, match.get());
    manager.FreeIdList(previousFullList);
    manager.FreeIdList(record->relativeIdList);
    record->relativeIdList = match.release();
    return TRUE;
}

HRESULT CShellTreeCtrlEx::FillChildren(HTREEITEM parentItem, IShellFolder* folder,
                                       LPCITEMIDLIST parentAbsoluteList) {
    const SFGAOF expandable = (treeOptions & TREEEX_REMOVABLE_BUTTONS)
                                  ? removableExpandableAttributes
                                  : expandableAttributes;
    const ChildFill fill{ExtendedShellItemInfoSize, requestedAttributes, expandable};
    const bool expandUnderRoot =
        (treeOptions & TREEEX_EXPAND_UNDER_ROOT) && !rootFolderPath.IsEmpty();
    return FillChildItems(
        parentItem, folder, parentAbsoluteList, fill,
        [&](HTREEITEM item, const ShellItemInfo& record, SFGAOF attributes) {
            OnItemAdded(item, ShellItemDisplayName(folder, record.relativeIdList, TRUE));
            // A link may lead back up the tree: expanding it on its own would never end.
            if (expandUnderRoot && (attributes & expandable) && !(attributes & SFGAO_LINK))
                Expand(item, TVE_EXPAND);
        });
}

void CShellTreeCtrlEx::OnItemExpandingEx(NMHDR* header, LRESULT* result) {
    if (!(treeOptions & TREEEX_KEEP_CHILDREN)) {
        OnItemExpanding(header, result);
        return;
    }
    const auto* notification = reinterpret_cast<const NMTREEVIEWW*>(header);
    if (!notification || !notification->itemNew.hItem)
        ThrowInvalidArgException();
    const HTREEITEM item = notification->itemNew.hItem;
    *result = 0;
    if (notification->action == TVE_COLLAPSE) {
        MoveSelectionOutOf(item);
        Expand(item, TVE_COLLAPSE); // the children stay
    } else if (notification->action == TVE_EXPAND && !GetChildItem(item)) {
        // Filled once: an item that has its children is not enumerated again.
        LoadChildItems(item);
        DropButtonIfChildless(item);
    }
}

void CShellTreeCtrlEx::OnDeleteItemEx(NMHDR* header, LRESULT* result) {
    const auto* notification = reinterpret_cast<const NMTREEVIEWW*>(header);
    if (!notification)
        ThrowInvalidArgException();
    const auto* record = reinterpret_cast<const ShellItemInfo*>(notification->itemOld.lParam);
    if (record) {
        // A root that the base tree's RebuildTree made has three words and no userWord.
        const DWORD_PTR userWord =
            GlobalSize(const_cast<ShellItemInfo*>(record)) >= ExtendedShellItemInfoSize
                ? record->userWord
                : 0;
        OnItemRemoved(notification->itemOld.hItem, userWord);
    }
    OnDeleteItem(header, result);
}
