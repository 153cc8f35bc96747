/*
 * Turns typed calls into tree-view messages sent to the control's window, and casts the replies
 * back to handles, flags and counts. The tree itself lives in the control, and nothing is cached
 * here. The navigation calls all go through GetNextItem, and the item queries fill a TVITEMW and
 * go through GetItem. The window has to be created before the other calls have a control to answer
 * them.
 */
#include "platform/framework/TreeCtrl.h"

#include <cstring>

#include "platform/comctl/CommonControls.h"

// The null factory means that this class cannot be created from its runtime class record.
const CRuntimeClass CTreeCtrl::classCTreeCtrl = {"CTreeCtrl", &CWnd::classCWnd, nullptr};

CTreeCtrl::CTreeCtrl() = default;

CTreeCtrl::~CTreeCtrl() = default;

const CRuntimeClass* CTreeCtrl::GetRuntimeClass() const {
    return &classCTreeCtrl;
}

const MessageTable* CTreeCtrl::GetMessageTable() const {
    // Built once, on the first call, and chained to the base table. The CWnd:: qualifier matters:
    // an unqualified call would be virtual and re-enter this function.
    static const MessageTable table = MessageTable::Of<CTreeCtrl>(CWnd::GetMessageTable());
    return &table;
}

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, WC_TREEVIEWW, nullptr, style | WS_CHILD, rect, parent, id);
}

namespace {

LPARAM AsLParam(const void* pointer) {
    return reinterpret_cast<LPARAM>(pointer);
}

HTREEITEM AsItem(LRESULT result) {
    return reinterpret_cast<HTREEITEM>(result);
}

} // namespace

HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCTW* insert) {
    return AsItem(SendMessage(TVM_INSERTITEMW, 0, AsLParam(insert)));
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item) {
    return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, AsLParam(item)));
}

BOOL CTreeCtrl::DeleteAllItems() {
    // TVI_ROOT stands for the invisible root, so deleting it removes the whole tree.
    return DeleteItem(TVI_ROOT);
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
    return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, AsLParam(item)));
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) {
    return AsItem(SendMessage(TVM_GETNEXTITEM, code, AsLParam(item)));
}

HTREEITEM CTreeCtrl::GetRootItem() {
    return GetNextItem(nullptr, TVGN_ROOT);
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) {
    return GetNextItem(item, TVGN_CHILD);
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) {
    return GetNextItem(item, TVGN_NEXT);
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) {
    return GetNextItem(item, TVGN_PARENT);
}

HTREEITEM CTreeCtrl::GetSelectedItem() {
    return GetNextItem(nullptr, TVGN_CARET);
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item) {
    return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_CARET, AsLParam(item)));
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM item) {
    return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, AsLParam(item)));
}

// Sets TVIF_HANDLE in the caller's own structure, so the mask stays changed after the call. The
// other mask bits choose which fields the control fills.
BOOL CTreeCtrl::GetItem(TVITEMW* item) {
    if (item)
        item->mask |= TVIF_HANDLE;
    return static_cast<BOOL>(SendMessage(TVM_GETITEMW, 0, AsLParam(item)));
}

BOOL CTreeCtrl::SetItem(TVITEMW* item) {
    if (item)
        item->mask |= TVIF_HANDLE;
    return static_cast<BOOL>(SendMessage(TVM_SETITEMW, 0, AsLParam(item)));
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) {
    TVITEMW query{};
    query.mask = TVIF_PARAM;
    query.hItem = item;
    // A result of 0 means either that the query failed or that the stored value is 0.
    if (!GetItem(&query))
        return 0;
    return static_cast<DWORD_PTR>(query.lParam);
}

CString CTreeCtrl::GetItemText(HTREEITEM item) {
    // Grows the buffer until the text fits with room to spare.
    for (int capacity = 256;; capacity *= 4) {
        CString text;
        TVITEMW query{};
        query.mask = TVIF_TEXT;
        query.hItem = item;
        query.pszText = text.GetBuffer(capacity);
        query.cchTextMax = capacity;
        // Leaves an empty text if the control writes nothing, since ReleaseBuffer measures up to
        // the first NUL.
        query.pszText[0] = 0;
        const BOOL found = GetItem(&query);
        // Must come before GetLength, which would otherwise count the whole buffer rather than the
        // text.
        text.ReleaseBuffer();
        if (!found)
            return CString();
        if (text.GetLength() < capacity - 1)
            return text;
    }
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT stateMask) {
    TVITEMW query{};
    query.mask = TVIF_STATE;
    query.hItem = item;
    query.stateMask = stateMask;
    if (!GetItem(&query))
        return 0;
    // Drops bits the caller did not ask for, should the control report others as well.
    return query.state & stateMask;
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) {
    TVITEMW query{};
    query.mask = TVIF_CHILDREN;
    query.hItem = item;
    if (!GetItem(&query))
        return FALSE;
    return query.cChildren != 0;
}

HIMAGELIST CTreeCtrl::SetImageList(HIMAGELIST list, int imageListType) {
    return reinterpret_cast<HIMAGELIST>(
        SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(imageListType), AsLParam(list)));
}

HIMAGELIST CTreeCtrl::GetImageList(int imageListType) {
    return reinterpret_cast<HIMAGELIST>(
        SendMessage(TVM_GETIMAGELIST, static_cast<WPARAM>(imageListType), 0));
}

BOOL CTreeCtrl::SortChildrenCB(const TVSORTCB* sort) {
    return static_cast<BOOL>(SendMessage(TVM_SORTCHILDRENCB, 0, AsLParam(sort)));
}

HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* info) {
    return AsItem(SendMessage(TVM_HITTEST, 0, AsLParam(info)));
}

// The flags are written even when no item is hit, and tell where the point lies relative to the
// items.
HTREEITEM CTreeCtrl::HitTest(POINT point, UINT* flags) {
    TVHITTESTINFO info{};
    info.pt = point;
    const HTREEITEM item = HitTest(&info);
    if (flags)
        *flags = info.flags;
    return item;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) {
    if (!rect)
        return FALSE;
    // The control reads the item from the start of the rect and writes the rect over it.
    static_assert(sizeof(RECT) >= sizeof(HTREEITEM));
    // Copied as bytes because a RECT holds no handle member; in a 64-bit build the handle covers
    // the first 8 of its 16 bytes. If the call returns FALSE, those bytes may still be the handle,
    // so the rect must not be used.
    std::memcpy(rect, &item, sizeof(item));
    return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, textOnly, AsLParam(rect)));
}

UINT CTreeCtrl::SetScrollTime(UINT milliseconds) {
    return static_cast<UINT>(SendMessage(TVM_SETSCROLLTIME, milliseconds, 0));
}

UINT CTreeCtrl::GetCount() {
    return static_cast<UINT>(SendMessage(TVM_GETCOUNT, 0, 0));
}
