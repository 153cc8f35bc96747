// The list-view control: the window class and the handling of its messages and input on
// ListViewControl, shown through ListTreeView (report view) and ListIconView (the icon views) over
// ListModel.

#include "platform/comctl/ListView.h"

#include <QHeaderView>

#include <algorithm>

#include "platform/comctl/CommonControls.h"
#include "platform/comctl/ControlAccessibility.h"
#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/ListViewControl.h"
#include "platform/comctl/ListWidgets.h"
#include "platform/comctl/ViewSupport.h"
#include "platform/win/WindowWidgets.h"

namespace {

// Goes through the signed INT_PTR so that a -1 packed into WPARAM comes back as -1; SetItemState
// takes that row as all rows.
int IntOf(WPARAM wParam) {
    return static_cast<int>(static_cast<INT_PTR>(wParam));
}

} // namespace

// ---- Input --------------------------------------------------------------------------------

LRESULT ListViewControl::SendActivation(UINT code, LPARAM point, WPARAM keys) {
    NMITEMACTIVATE activation{};
    LVHITTESTINFO hit{};
    // The macros keep the sign of the packed coordinates, so a point left of or above the client
    // area stays negative.
    hit.pt = {GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    // HitTest ends an open batch and fills in the sub-item. A miss gives -1, and the notice is
    // still sent with it.
    activation.iItem = HitTest(&hit);
    activation.iSubItem = hit.iSubItem;
    activation.ptAction = hit.pt;
    // Without a row under the point both states stay zero.
    if (const ListRow* row = RowAt(activation.iItem)) {
        activation.uNewState = row->state;
        activation.uOldState = row->state;
    }
    // The mouse message's key flags carry Shift and Control but not Alt, so Alt is read from the
    // keyboard state, where a negative value means held down.
    activation.uKeyFlags = ((keys & MK_SHIFT) ? LVKF_SHIFT : 0) |
                           ((keys & MK_CONTROL) ? LVKF_CONTROL : 0) |
                           (GetKeyState(VK_MENU) < 0 ? LVKF_ALT : 0);
    return SendNotification(window, code, &activation.hdr);
}

LRESULT ListViewControl::KeyDown(WPARAM key, LPARAM lParam) {
    // The parent may destroy the list while it handles a notice. The guard learns of that from the
    // destructor, and no member may be touched once Alive is false.
    const LifetimeGuard token(*this);
    NMLVKEYDOWN keyDown{};
    keyDown.wVKey = static_cast<WORD>(key);
    SendNotification(window, LVN_KEYDOWN, &keyDown.hdr);
    if (!Alive(token))
        return 0;
    // Enter ends here: it reaches neither the list's own keyboard handling nor the default
    // handling. After the second notice nothing of the control is used, so it needs no further
    // test.
    if (key == VK_RETURN) {
        NMHDR enter{};
        SendNotification(window, NM_RETURN, &enter);
        return 0;
    }
    // Keyboard movement works on the view, which must first know the rows as they are now.
    batch->End();
    if (keyboard.KeyDown(key, ActiveView(), !IconMode()))
        return 0;
    return DefWindowProcW(window, WM_KEYDOWN, key, lParam);
}

// ---- Messages -----------------------------------------------------------------------------

LRESULT ListViewControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // A fill sends these for every row; they skip the long switch below.
    switch (message) {
    case LVM_SETITEMTEXTW:
        return SetItemText(IntOf(wParam), reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_INSERTITEMW:
        return InsertItem(reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMCOUNT:
        return static_cast<LRESULT>(items.size());
    default:
        return HandleOther(message, wParam, lParam);
    }
}

LRESULT ListViewControl::HandleOther(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        // The state object is made at WM_NCCREATE, before there is a header window. Once the
        // header exists the tree's geometry is refreshed and the style is applied again.
        headerWindow = CreateViewHeader(window, tree->header(), this);
        tree->RefreshGeometries();
        ApplyStyle(style);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_DESTROY:
        // The rows go while the state object still exists, so the parent still gets the delete
        // notices in which it can free its item data.
        DeleteAllItems();
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_GETDLGCODE: {
        // Without these codes a dialog would take the arrow keys for moving between its controls
        // and characters for its mnemonics.
        LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
        // Enter opens the focused row, so the dialog must leave it to the list.
        const auto* keyMessage = reinterpret_cast<const MSG*>(lParam);
        if (keyMessage && keyMessage->message == WM_KEYDOWN && keyMessage->wParam == VK_RETURN)
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_SETREDRAW: {
        // Redraw is switched on by the default handling first; only then does the batch end and
        // the views take the gathered changes.
        const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
        if (wParam)
            batch->End();
        return result;
    }
    case WM_STYLECHANGED:
        // SetView takes effect here as well: it only writes the window style, and this message
        // then brings the new bits to ApplyStyle.
        if (static_cast<int>(static_cast<INT_PTR>(wParam)) == GWL_STYLE && lParam)
            ApplyStyle(reinterpret_cast<const STYLESTRUCT*>(lParam)->styleNew);
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_KEYDOWN:
        return KeyDown(wParam, lParam);
    case WM_CHAR:
        // Type-ahead works on the active view, so pending row changes must reach it before the
        // search.
        batch->End();
        if (keyboard.Char(wParam, ActiveView()))
            return 0;
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_LBUTTONUP: {
        // The default result is kept in a local because the parent may destroy the list while
        // handling the click; after the notice nothing else is read.
        const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
        SendActivation(NM_CLICK, lParam, wParam);
        return result;
    }
    case WM_RBUTTONUP: {
        // A parent that answers NM_RCLICK has dealt with the click: no context menu.
        const LifetimeGuard token(*this);
        // A list destroyed by the parent also stops here, before the window member would be read
        // again.
        if (SendActivation(NM_RCLICK, lParam, wParam) || !Alive(token))
            return 0;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: {
        const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
        SendActivation(message == WM_LBUTTONDBLCLK ? NM_DBLCLK : NM_RDBLCLK, lParam, wParam);
        return result;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        // Focus notices run the parent's code too, so the default handling follows only if the
        // control outlived them.
        const LifetimeGuard token(*this);
        NMHDR focus{};
        SendNotification(window, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS, &focus);
        return Alive(token) ? DefWindowProcW(window, message, wParam, lParam) : 0;
    }
    case WM_NOTIFY: {
        const auto* notice = reinterpret_cast<const NMHDR*>(lParam);
        // Only clicks from the list's own header are turned into column clicks; other notices go
        // to the default handling.
        if (notice && notice->hwndFrom == headerWindow && notice->code == HDN_ITEMCLICKW) {
            if (!(style & LVS_NOSORTHEADER)) {
                NMLISTVIEW click{};
                // A column click belongs to no row, so the item is -1 and the sub-item carries the
                // header's item index.
                click.iItem = -1;
                click.iSubItem = reinterpret_cast<const NMHEADERW*>(lParam)->iItem;
                SendNotification(window, LVN_COLUMNCLICK, &click.hdr);
            }
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    case LVM_SETITEMW:
        return SetItem(reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMW: {
        auto* item = reinterpret_cast<LVITEMW*>(lParam);
        return item && items.Read(*item);
    }
    case LVM_GETITEMTEXTW: {
        auto* item = reinterpret_cast<LVITEMW*>(lParam);
        return item ? items.ReadText(IntOf(wParam), *item) : 0;
    }
    case LVM_SETITEMSTATE:
        return SetItemState(IntOf(wParam), reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMSTATE: {
        const ListRow* row = RowAt(IntOf(wParam));
        // lParam is the mask of wanted bits; a row that does not exist reads as 0.
        return row ? static_cast<LRESULT>(row->state & static_cast<UINT>(lParam)) : 0;
    }
    case LVM_GETNEXTITEM:
        return items.Next(IntOf(wParam), LOWORD(lParam));
    case LVM_GETSELECTEDCOUNT:
        return items.SelectedCount();
    case LVM_DELETEITEM:
        return DeleteItem(IntOf(wParam));
    case LVM_DELETEALLITEMS:
        return DeleteAllItems();
    case LVM_INSERTCOLUMNW:
        return InsertColumn(IntOf(wParam), reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_DELETECOLUMN:
        return DeleteColumn(IntOf(wParam));
    case LVM_GETCOLUMNW: {
        auto* info = reinterpret_cast<LVCOLUMNW*>(lParam);
        return info && columns.Read(IntOf(wParam), *info);
    }
    case LVM_SETCOLUMNW:
        return SetColumn(IntOf(wParam), reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_GETCOLUMNWIDTH:
        return columns.WidthOf(IntOf(wParam));
    case LVM_SETCOLUMNWIDTH:
        // The low word is read as signed so that the special widths survive: 0xFFFF becomes -1,
        // which is LVSCW_AUTOSIZE.
        return SetColumnWidth(IntOf(wParam), static_cast<SHORT>(LOWORD(lParam)));
    case LVM_GETHEADER:
        // The header is a window of its own and may be gone before the list, so its handle is
        // checked before it is handed out.
        return reinterpret_cast<LRESULT>(IsWindow(headerWindow) ? headerWindow : nullptr);
    case LVM_SETIMAGELIST:
        return reinterpret_cast<LRESULT>(
            SetImageList(IntOf(wParam), reinterpret_cast<HIMAGELIST>(lParam)));
    case LVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(ImageList(IntOf(wParam)));
    case LVM_SORTITEMS:
        return SortItems(static_cast<LPARAM>(wParam), reinterpret_cast<PFNLVCOMPARE>(lParam));
    case LVM_GETBKCOLOR:
        return static_cast<LRESULT>(BackColour());
    case LVM_GETTEXTCOLOR:
        return static_cast<LRESULT>(TextColour());
    case LVM_HITTEST:
        return HitTest(reinterpret_cast<LVHITTESTINFO*>(lParam));
    case LVM_GETITEMRECT:
        return ItemRect(IntOf(wParam), reinterpret_cast<RECT*>(lParam));
    case LVM_ENSUREVISIBLE:
        return EnsureVisible(IntOf(wParam));
    case LVM_REDRAWITEMS:
        // The row range in the message is not used; the whole viewport is repainted.
        ActiveView()->viewport()->update();
        return TRUE;
    case LVM_GETTOPINDEX: {
        // The answer depends on the view's layout, so pending changes go in first. An empty list
        // answers 0.
        batch->End();
        const QModelIndex top = ActiveView()->indexAt(QPoint(1, 1));
        return top.isValid() ? top.row() : 0;
    }
    case LVM_GETCOUNTPERPAGE: {
        batch->End();
        // At least 1, since Qt gives -1 as the size hint of a row that does not exist and the
        // height is divided by this. A viewport of 200 pixels with 18-pixel rows gives 11, leaving
        // out the row cut off at the bottom.
        const int rowHeight = std::max(1, tree->sizeHintForRow(0));
        return std::max(1, ActiveView()->viewport()->height() / rowHeight);
    }
    case LVM_SETVIEW:
        return SetView(static_cast<DWORD>(wParam));
    case LVM_GETVIEW:
        // The style's type bits and the LV_VIEW values use the same numbers for these four views,
        // so no translation is needed.
        return static_cast<LRESULT>(style & LVS_TYPEMASK);
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

namespace {

// The window's widget is the tree even when the style asks for an icon view; ApplyStyle lays the
// icon view over it.
QWidget* MakeListView(HWND /*window*/, const CREATESTRUCTW& create, QWidget* parent) {
    auto* view = new ListTreeView(parent);
    ApplyBorder(view, static_cast<DWORD>(create.style), create.dwExStyle);
    SetControlAccessibleName(view, TextOfCreate(create));
    return view;
}

LRESULT ListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = ControlStateOf<ListViewControl>(window);
    if (message == WM_NCCREATE) {
        // Refuses creation when the window's widget is not the expected tree, since the control
        // cannot work without one.
        auto* tree = dynamic_cast<ListTreeView*>(WidgetOfWindow(window));
        if (!tree)
            return FALSE;
        // Qt delivers an item view's mouse input to its viewport, so that child must be routed to
        // the window as well.
        RouteInputThrough(window, tree->viewport());
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* fresh = new ListViewControl(window, tree, static_cast<DWORD>(create->style));
        // Stored before the default handling, so that messages arriving from here on find the
        // control.
        SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(fresh));
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        if (state) {
            // The pointer is cleared first, so a message that arrives during the teardown finds no
            // state and goes to the default handling. Detach then unhooks the Qt objects before
            // the control is deleted.
            SetWindowLongPtrW(window, 0, 0);
            state->Detach();
            delete state;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // Keeps the accessible name in step with the window text; the message then goes on to its
    // normal handling.
    if (message == WM_SETTEXT)
        SetControlAccessibleName(WidgetOfWindow(window), TextOfMessage(lParam));
    if (!state)
        return DefWindowProcW(window, message, wParam, lParam);
    return state->Handle(message, wParam, lParam);
}

} // namespace

void RegisterListViewClass() {
    // Without CS_DBLCLKS the window would get no double-click messages, and NM_DBLCLK and
    // NM_RDBLCLK would not be sent.
    RegisterStandardClass(WC_LISTVIEWW, ListViewProc, CS_DBLCLKS, MakeListView);
}
