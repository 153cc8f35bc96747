/*
 * Sorts a list view by the clicked column and draws its cells in per-cell colours. A heading click
 * reaches OnColumnClick, which picks the direction from the header's current mark and calls
 * SortByColumn; that updates the marks, stores column and direction in members and runs SortItems,
 * whose callback reads those members back. Set-up goes through InitSortList, from WM_CREATE for a
 * window this object creates and from OnAttached for an existing one. CompareRows and the cell
 * methods are neutral defaults for a derived list to override.
 */
#include "shelllist/SortListCtrl.h"

#include "platform/framework/MessageTable.h"
#include "platform/framework/WaitCursor.h"

const CRuntimeClass CSortListCtrl::classCSortListCtrl = {"CSortListCtrl",
                                                         &CListCtrl::classCListCtrl, nullptr};

CSortListCtrl::CSortListCtrl() = default;

CSortListCtrl::~CSortListCtrl() = default;

const CRuntimeClass* CSortListCtrl::GetRuntimeClass() const {
    return &classCSortListCtrl;
}

const MessageTable* CSortListCtrl::GetMessageTable() const {
    static const MessageTable table = MessageTable::Of<CSortListCtrl>(
        CListCtrl::GetMessageTable(), OnMessage(WM_CREATE, &CSortListCtrl::OnCreate),
        OnMessage(WM_STYLECHANGED, &CSortListCtrl::OnStyleChanged),
        OnMessage(WM_SYSCOLORCHANGE, &CSortListCtrl::OnSysColorChange),
        OnMessage(WM_SIZE, &CSortListCtrl::OnSize),
        OnReflectedNotify(LVN_COLUMNCLICK, &CSortListCtrl::OnColumnClick),
        OnReflectedNotify(NM_CUSTOMDRAW, &CSortListCtrl::OnCustomDraw));
    return &table;
}

CSortHeaderCtrl& CSortListCtrl::HeaderControl() {
    return headerCtrl;
}

void CSortListCtrl::OnAttached() {
    CListCtrl::OnAttached();
    // A window this object is creating gets its set-up on WM_CREATE instead.
    if (WindowBeingCreated() != this)
        InitSortList();
}

LRESULT CSortListCtrl::OnCreate(WPARAM, LPARAM) {
    const LRESULT result = Default();
    if (result == -1)
        return -1;
    InitSortList();
    return result;
}

void CSortListCtrl::InitSortList() {
    AttachHeader();
    ComputeSortedColumnColor();
}

void CSortListCtrl::ComputeSortedColumnColor() {
    const COLORREF background = GetBkColor();
    // The cast drops the fraction: a channel of 255 gives 247.35 and so 247, while 0 stays 0, so a
    // black background gets no distinct shade.
    auto scaled = [](BYTE channel) { return static_cast<BYTE>(channel * 0.97); };
    sortedColumnColor = RGB(scaled(GetRValue(background)), scaled(GetGValue(background)),
                            scaled(GetBValue(background)));
}

void CSortListCtrl::AttachHeader() {
    // Set-up and a later style change both come here, so a header that is already attached is left
    // alone instead of being subclassed twice.
    if (!IsWindow(windowHandle) || IsWindow(headerCtrl.windowHandle))
        return;
    HWND header = ::GetDlgItem(windowHandle, 0);
    if (!header)
        header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (header)
        headerCtrl.SubclassWindow(header);
}

LRESULT CSortListCtrl::OnStyleChanged(WPARAM wParam, LPARAM lParam) {
    const LRESULT result = Default();
    const auto* change = reinterpret_cast<const STYLESTRUCT*>(lParam);
    // A list created in another view may have had no header window for AttachHeader to find, so
    // the switch into report view gives it a second chance.
    if (static_cast<int>(wParam) == GWL_STYLE && change && (change->styleNew & LVS_REPORT) &&
        !(change->styleOld & LVS_REPORT) && !IsWindow(headerCtrl.windowHandle))
        AttachHeader();
    return result;
}

LRESULT CSortListCtrl::OnSysColorChange(WPARAM, LPARAM) {
    const LRESULT result = Default();
    ComputeSortedColumnColor();
    Invalidate();
    return result;
}

LRESULT CSortListCtrl::OnSize(WPARAM, LPARAM) {
    const LRESULT result = Default();
    if (IsWindow(headerCtrl.windowHandle))
        headerCtrl.Invalidate();
    return result;
}

void CSortListCtrl::SortByColumn(int column, BOOL ascending, BOOL add) {
    CWaitCursor waitCursor;
    headerCtrl.SetSortMark(column, ascending, add);
    sortColumn = column;
    sortAscending = ascending;

    // Ties the two hooks to the scope: EndRowComparisons also runs if SortItems throws. If
    // BeginRowComparisons itself throws, the destructor does not run, so an override must then
    // drop its own data.
    struct Comparisons {
        explicit Comparisons(CSortListCtrl& list, int column) : list(list) {
            list.BeginRowComparisons(column);
        }
        ~Comparisons() { list.EndRowComparisons(); }
        Comparisons(const Comparisons&) = delete;
        Comparisons& operator=(const Comparisons&) = delete;
        CSortListCtrl& list;
    } comparisons(*this, column);
    SortItems(&CSortListCtrl::RowCompareCallback, reinterpret_cast<DWORD_PTR>(this));
}

int CSortListCtrl::RowCompareCallback(LPARAM data1, LPARAM data2, LPARAM control) {
    auto* list = reinterpret_cast<CSortListCtrl*>(control);
    const int result = list->CompareRows(data1, data2, list->sortColumn);
    // Descending order negates the ascending result: 3 becomes -3 and equal rows stay 0.
    return list->sortAscending ? result : -result;
}

int CSortListCtrl::CompareRows(LPARAM, LPARAM, int) {
    return 0;
}

void CSortListCtrl::BeginRowComparisons(int) {}

void CSortListCtrl::EndRowComparisons() {}

COLORREF CSortListCtrl::CellTextColor(int, int) {
    return GetTextColor();
}

COLORREF CSortListCtrl::CellBackColor(int, int) {
    return GetBkColor();
}

HFONT CSortListCtrl::CellFont(int, int, LPARAM) {
    return nullptr;
}

void CSortListCtrl::OnColumnClick(NMHDR* notification, LRESULT* result) {
    const auto* click = reinterpret_cast<const NMLISTVIEW*>(notification);
    const int column = click->iSubItem;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const int mark = headerCtrl.SortMarkOf(column);
    // An unmarked column (0) or a descending one (-1) sorts ascending next; an ascending one (1)
    // turns to descending.
    const BOOL ascending = mark != 1;
    const BOOL add = shift && headerCtrl.multipleSort;
    SortByColumn(column, ascending, add);
    *result = 0;
}

void CSortListCtrl::OnCustomDraw(NMHDR* notification, LRESULT* result) {
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(notification);
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        *result = CDRF_NOTIFYITEMDRAW;
        return;
    case CDDS_ITEMPREPAINT:
        *result = CDRF_NOTIFYSUBITEMDRAW;
        return;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        const int row = static_cast<int>(draw->nmcd.dwItemSpec);
        const int column = draw->iSubItem;
        draw->clrText = CellTextColor(row, column);
        draw->clrTextBk = CellBackColor(row, column);
        // The shade replaces the list's own background only, so a cell that was given a colour of
        // its own keeps it in the sorted column.
        if (markSortedColumn && column == sortColumn && draw->clrTextBk == GetBkColor())
            draw->clrTextBk = sortedColumnColor;
        // The platform has no font selection into a device context: a cell font would be
        // announced with CDRF_NEWFONT, and nothing in this system supplies one.
        *result = CellFont(row, column, draw->nmcd.lItemlParam) ? CDRF_NEWFONT : CDRF_DODEFAULT;
        return;
    }
    default:
        *result = CDRF_DODEFAULT;
        return;
    }
}
