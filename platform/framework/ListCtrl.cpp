/*
 * Wraps a list-view control: each call packs its arguments into a message or an LVITEMW or
 * LVCOLUMNW record, sends it and casts the answer. Rows, columns, texts and colours stay in the
 * control, so there is no copy here to keep in step. The convenience overloads fill a record and
 * pass it to the overload that takes one. The only state added is the wrapper that GetHeaderCtrl
 * hands out for the header window.
 */
#include "platform/framework/ListCtrl.h"

#include "platform/comctl/CommonControls.h"

const CRuntimeClass CListCtrl::classCListCtrl = {"CListCtrl", &CWnd::classCWnd, nullptr};

CListCtrl::CListCtrl() = default;

CListCtrl::~CListCtrl() {
    // The wrapper only borrows the header's handle; it must not destroy the window.
    if (headerWrapper)
        headerWrapper->windowHandle = nullptr;
}

const CRuntimeClass* CListCtrl::GetRuntimeClass() const {
    return &classCListCtrl;
}

const MessageTable* CListCtrl::GetMessageTable() const {
    static const MessageTable table = MessageTable::Of<CListCtrl>(CWnd::GetMessageTable());
    return &table;
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, WC_LISTVIEWW, nullptr, style | WS_CHILD, rect, parent, id);
}

namespace {

template <typename Pointer>
LPARAM AsLParam(Pointer pointer) {
    return reinterpret_cast<LPARAM>(pointer);
}

// Widens with the sign kept, so -1 arrives as a WPARAM with all bits set, which the control still
// reads as -1 (every row, or start before the first).
WPARAM AsWParam(int value) {
    return static_cast<WPARAM>(static_cast<INT_PTR>(value));
}

} // namespace

int CListCtrl::InsertItem(const LVITEMW* item) {
    return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, AsLParam(item)));
}

int CListCtrl::InsertItem(int item, LPCWSTR text) {
    LVITEMW row{};
    // The mask names the fields that count; the control ignores the zeros in the others.
    row.mask = LVIF_TEXT;
    row.iItem = item;
    // The record's text pointer is not const because reading calls share it; insertion only reads
    // the text.
    row.pszText = const_cast<LPWSTR>(text);
    return InsertItem(&row);
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCWSTR text) {
    LVITEMW row{};
    // This message takes the row from WPARAM and only the column and text from the record, so
    // neither iItem nor mask is set.
    row.iSubItem = subItem;
    row.pszText = const_cast<LPWSTR>(text);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTW, AsWParam(item), AsLParam(&row)));
}

int CListCtrl::GetItemText(int item, int subItem, LPWSTR text, int size) const {
    LVITEMW row{};
    row.iSubItem = subItem;
    row.cchTextMax = size;
    row.pszText = text;
    return static_cast<int>(SendMessage(LVM_GETITEMTEXTW, AsWParam(item), AsLParam(&row)));
}

CString CListCtrl::GetItemText(int item, int subItem) const {
    // Grows the buffer until the text fits: the message answers the length it copied.
    CString text;
    for (int size = 256;; size *= 2) {
        const int length = GetItemText(item, subItem, text.GetBuffer(size), size);
        // A full buffer may hold a cut text, so only a length below size - 1 proves that it fits:
        // 254 units are accepted at size 256, while 255 lead to another try at 512. At 16777216
        // units the loop ends with whatever was copied, so it cannot run forever.
        if (length < size - 1 || size >= (1 << 24)) {
            text.ReleaseBuffer(length);
            return text;
        }
        // Drops the possibly cut text, so the next round starts from an empty string.
        text.ReleaseBuffer(0);
    }
}

BOOL CListCtrl::GetItem(LVITEMW* item) const {
    return static_cast<BOOL>(SendMessage(LVM_GETITEMW, 0, AsLParam(item)));
}

BOOL CListCtrl::SetItem(const LVITEMW* item) {
    return static_cast<BOOL>(SendMessage(LVM_SETITEMW, 0, AsLParam(item)));
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
    LVITEMW row{};
    row.mask = LVIF_PARAM;
    row.iItem = item;
    // A failed query also gives 0, so a caller that stores 0 as item data cannot tell the two
    // apart.
    return GetItem(&row) ? static_cast<DWORD_PTR>(row.lParam) : 0;
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
    LVITEMW row{};
    row.mask = LVIF_PARAM;
    row.iItem = item;
    row.lParam = static_cast<LPARAM>(data);
    return SetItem(&row);
}

// Only the bits in mask change. LVIS_SELECTED in both arguments selects the row; state 0 with mask
// LVIS_SELECTED deselects it and leaves its focus alone.
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
    LVITEMW row{};
    row.state = state;
    row.stateMask = mask;
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, AsWParam(item), AsLParam(&row)));
}

UINT CListCtrl::GetItemState(int item, UINT mask) const {
    return static_cast<UINT>(
        SendMessage(LVM_GETITEMSTATE, AsWParam(item), static_cast<LPARAM>(mask)));
}

// The search excludes start itself, so a walk over the selected rows begins with -1 and
// LVNI_SELECTED, then passes each result back in until -1 comes out.
int CListCtrl::GetNextItem(int start, int flags) const {
    return static_cast<int>(
        SendMessage(LVM_GETNEXTITEM, AsWParam(start), MAKELPARAM(static_cast<WORD>(flags), 0)));
}

UINT CListCtrl::GetSelectedCount() const {
    return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT));
}

int CListCtrl::GetItemCount() const {
    return static_cast<int>(SendMessage(LVM_GETITEMCOUNT));
}

BOOL CListCtrl::DeleteItem(int item) {
    return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, AsWParam(item)));
}

BOOL CListCtrl::DeleteAllItems() {
    return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS));
}

int CListCtrl::InsertColumn(int column, const LVCOLUMNW* info) {
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMNW, AsWParam(column), AsLParam(info)));
}

int CListCtrl::InsertColumn(int column, LPCWSTR heading, int format, int width, int subItem) {
    LVCOLUMNW info{};
    info.mask = LVCF_FMT | LVCF_TEXT;
    info.fmt = format;
    info.pszText = const_cast<LPWSTR>(heading);
    // Here -1 means not given: the field's mask bit stays off and the control uses its default.
    // Width 80 with subItem -1 sends format, text and width but no subitem.
    if (width != -1) {
        info.mask |= LVCF_WIDTH;
        info.cx = width;
    }
    if (subItem != -1) {
        info.mask |= LVCF_SUBITEM;
        info.iSubItem = subItem;
    }
    return InsertColumn(column, &info);
}

BOOL CListCtrl::DeleteColumn(int column) {
    return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, AsWParam(column)));
}

BOOL CListCtrl::GetColumn(int column, LVCOLUMNW* info) const {
    return static_cast<BOOL>(SendMessage(LVM_GETCOLUMNW, AsWParam(column), AsLParam(info)));
}

BOOL CListCtrl::SetColumn(int column, const LVCOLUMNW* info) {
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNW, AsWParam(column), AsLParam(info)));
}

int CListCtrl::GetColumnWidth(int column) const {
    return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, AsWParam(column)));
}

// The width travels in the low 16 bits of LPARAM, so LVSCW_AUTOSIZE (-1) is sent as 0xFFFF.
BOOL CListCtrl::SetColumnWidth(int column, int width) {
    return static_cast<BOOL>(
        SendMessage(LVM_SETCOLUMNWIDTH, AsWParam(column), MAKELPARAM(static_cast<WORD>(width), 0)));
}

// The result belongs to the caller's attached object or to this list control, so it must not be
// deleted. The shared wrapper lives no longer than the list control.
CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
    const HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (!header)
        return nullptr;
    // An object already attached to the header comes first, so the caller gets its own, possibly
    // derived, object back. An attached object of an unrelated class fails the cast and the
    // wrapper is used instead.
    if (auto* attached = dynamic_cast<CHeaderCtrl*>(CWnd::FromHandlePermanent(header)))
        return attached;
    if (!headerWrapper)
        headerWrapper = std::make_unique<CHeaderCtrl>();
    // Set at every call, since the wrapper outlives a header window and the list view may have a
    // new one by now.
    headerWrapper->windowHandle = header;
    return headerWrapper.get();
}

HIMAGELIST CListCtrl::SetImageList(HIMAGELIST list, int type) {
    return reinterpret_cast<HIMAGELIST>(
        SendMessage(LVM_SETIMAGELIST, AsWParam(type), AsLParam(list)));
}

HIMAGELIST CListCtrl::GetImageList(int type) const {
    return reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, AsWParam(type)));
}

// The message carries the caller's data in WPARAM and the comparison function in LPARAM; the
// control hands the data to each comparison as its third argument.
BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, DWORD_PTR data) {
    return static_cast<BOOL>(
        SendMessage(LVM_SORTITEMS, static_cast<WPARAM>(data), reinterpret_cast<LPARAM>(compare)));
}

COLORREF CListCtrl::GetBkColor() const {
    return static_cast<COLORREF>(SendMessage(LVM_GETBKCOLOR));
}

COLORREF CListCtrl::GetTextColor() const {
    return static_cast<COLORREF>(SendMessage(LVM_GETTEXTCOLOR));
}

int CListCtrl::HitTest(LVHITTESTINFO* info) const {
    return static_cast<int>(SendMessage(LVM_HITTEST, 0, AsLParam(info)));
}

int CListCtrl::HitTest(POINT point, UINT* flags) const {
    LVHITTESTINFO info{};
    info.pt = point;
    const int item = HitTest(&info);
    // The flags tell which part of the row was hit or, when the answer is -1, on which side the
    // point missed.
    if (flags)
        *flags = info.flags;
    return item;
}

BOOL CListCtrl::GetItemRect(int item, RECT* rect, UINT code) const {
    if (!rect)
        return FALSE;
    // The control reads the wanted part from rect->left before it overwrites the rectangle with
    // the answer, so whatever the caller had there is lost.
    rect->left = static_cast<LONG>(code);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, AsWParam(item), AsLParam(rect)));
}

BOOL CListCtrl::EnsureVisible(int item, BOOL partialOK) {
    return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, AsWParam(item), partialOK ? 1 : 0));
}
