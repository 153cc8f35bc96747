// The header control: items in HeaderItems, shown by a QHeaderView whose clicks and drags
// become the header's notifications to its parent.

#include "platform/comctl/Header.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPointer>
#include <QTreeView>

#include <memory>
#include <string>
#include <vector>

#include "platform/comctl/CommonControls.h"
#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/ViewSupport.h"
#include "platform/win/WideText.h"
#include "platform/win/WindowWidgets.h"

namespace {

// The items of a header that belongs to no list view, and the model its QHeaderView shows.
class OwnHeaderItems : public QAbstractTableModel, public HeaderItems {
public:
    // The header becomes the model's parent, which deletes the model along with the widget and
    // lets OwnItemsOf find it as a direct child.
    explicit OwnHeaderItems(QHeaderView* header) : QAbstractTableModel(header), header(header) {}

    int rowCount(const QModelIndex& /*parent*/) const override { return 0; }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(items.size());
    }
    QVariant data(const QModelIndex& /*index*/, int /*role*/) const override { return {}; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || section < 0 ||
            section >= static_cast<int>(items.size()))
            return {};
        if (role == Qt::DisplayRole)
            return QString::fromStdU16String(items[static_cast<size_t>(section)].title);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(
                AlignmentOfFormat(items[static_cast<size_t>(section)].format));
        return {};
    }

    int HeaderItemCount() const override { return static_cast<int>(items.size()); }

    BOOL GetHeaderItem(int index, HDITEMW& item) const override {
        if (!Valid(index))
            return FALSE;
        const Item& own = items[static_cast<size_t>(index)];
        if (item.mask & HDI_TEXT)
            CopyWideText(own.title, item.pszText, item.cchTextMax);
        if (item.mask & HDI_WIDTH)
            item.cxy = own.width;
        if (item.mask & HDI_FORMAT)
            item.fmt = own.format;
        if (item.mask & HDI_LPARAM)
            item.lParam = own.param;
        return TRUE;
    }

    BOOL SetHeaderItem(int index, const HDITEMW& item) override {
        if (!Valid(index))
            return FALSE;
        Item& own = items[static_cast<size_t>(index)];
        Apply(own, item);
        // The new width is stored before the section is resized, because resizeSection emits
        // sectionResized at once and ConnectHeader's handler writes that width back through
        // HeaderItemResized.
        if (item.mask & HDI_WIDTH)
            header->resizeSection(index, own.width);
        emit headerDataChanged(Qt::Horizontal, index, index);
        return TRUE;
    }

    int InsertHeaderItem(int index, const HDITEMW& item) override {
        // An index outside the range moves to the nearest end: with 3 items, 10 appends at 3 and
        // -1 inserts at 0.
        index = std::clamp(index, 0, static_cast<int>(items.size()));
        Item own;
        Apply(own, item);
        beginInsertColumns(QModelIndex(), index, index);
        items.insert(items.begin() + index, own);
        endInsertColumns();
        // The section exists in the header only after endInsertColumns, so its width cannot be set
        // earlier.
        header->resizeSection(index, own.width);
        return index;
    }

    BOOL DeleteHeaderItem(int index) override {
        if (!Valid(index))
            return FALSE;
        beginRemoveColumns(QModelIndex(), index, index);
        items.erase(items.begin() + index);
        endRemoveColumns();
        return TRUE;
    }

    // Only records the width: it neither resizes the section nor emits a signal, so sectionResized
    // cannot loop back into itself.
    void HeaderItemResized(int index, int width) override {
        if (Valid(index))
            items[static_cast<size_t>(index)].width = width;
    }

private:
    struct Item {
        std::u16string title;
        int width = 100;
        int format = HDF_LEFT;
        LPARAM param = 0;
    };

    bool Valid(int index) const { return index >= 0 && index < static_cast<int>(items.size()); }

    // Shared by insert and set: fields outside the mask stay as they were, a null text keeps the
    // title, and a negative width becomes 0.
    static void Apply(Item& own, const HDITEMW& item) {
        if ((item.mask & HDI_TEXT) && item.pszText)
            own.title = item.pszText;
        if (item.mask & HDI_WIDTH)
            own.width = std::max(item.cxy, 0);
        if (item.mask & HDI_FORMAT)
            own.format = item.fmt;
        if (item.mask & HDI_LPARAM)
            own.param = item.lParam;
    }

    QHeaderView* header;
    std::vector<Item> items;
};

// One per header window, made in WM_NCCREATE and deleted in WM_NCDESTROY. The state deletes
// neither the widget nor the items: those are either the ones handed to CreateViewHeader or the
// model that is a child of the header.
struct HeaderState {
    HWND window = nullptr;
    // Becomes null by itself when Qt deletes the widget first, hence the null checks on it.
    QPointer<QHeaderView> header;
    HeaderItems* items = nullptr;
    bool ownsItems = false;
};

// The view header and items that the next header window takes over, set by CreateViewHeader.
struct Adoption {
    QHeaderView* header = nullptr;
    HeaderItems* items = nullptr;
};
// Set only while CreateViewHeader is inside CreateWindowExW; MakeHeader and WM_NCCREATE both read
// it during that call. A null header means the window makes its own.
thread_local Adoption pendingAdoption;

// Items of headers of their own, by header widget, from the factory to WM_NCCREATE.
OwnHeaderItems* OwnItemsOf(QHeaderView* header) {
    return header->findChild<OwnHeaderItems*>(QString(), Qt::FindDirectChildrenOnly);
}

// The handlers capture the window handle and look the state up on each signal, since the state can
// be gone while the widget still emits. With the header as context object, the connections end
// when it is deleted.
void ConnectHeader(HWND window, QHeaderView* header) {
    QObject::connect(header, &QHeaderView::sectionClicked, header, [window](int section) {
        ScopedQtDispatch dispatch;
        auto* state = ControlStateOf<HeaderState>(window);
        if (!IsWindow(window) || !state)
            return;
        NMHEADERW notice{};
        notice.iItem = section;
        notice.iButton = 0;
        // The parent's handler may destroy this window, which frees the state, so the pointer
        // fetched before the call must not be used after it.
        SendNotification(window, HDN_ITEMCLICKW, &notice.hdr);
        // Qt turned its own arrow on the click; the items' formats decide what is shown.
        state = IsWindow(window) ? ControlStateOf<HeaderState>(window) : nullptr;
        if (state && state->header && state->items)
            ShowHeaderSortIndicator(state->header, *state->items);
    });
    QObject::connect(header, &QHeaderView::sectionResized, header,
                     [window](int section, int /*oldSize*/, int newSize) {
                         auto* state =
                             IsWindow(window) ? ControlStateOf<HeaderState>(window) : nullptr;
                         if (state && state->items)
                             state->items->HeaderItemResized(section, newSize);
                     });
}

QWidget* MakeHeader(HWND window, const CREATESTRUCTW& /*create*/, QWidget* parent) {
    // An adopted header keeps the model and settings its view gave it; only input routing and
    // signal handlers are added.
    QHeaderView* header = pendingAdoption.header;
    if (!header) {
        header = new QHeaderView(Qt::Horizontal, parent);
        header->setModel(new OwnHeaderItems(header));
        // Without this Qt emits no sectionClicked, and the parent would get no HDN_ITEMCLICKW.
        header->setSectionsClickable(true);
        header->setStretchLastSection(false);
        header->setMinimumSectionSize(0);
    }
    RouteInputThrough(window, header->viewport());
    ConnectHeader(window, header);
    return header;
}

// A view header goes back to its view's keeping before its window releases the widget: the
// view gets a stand-in, so it never holds a deleted header.
void ReturnViewHeader(HeaderState& state) {
    QHeaderView* header = state.header;
    if (!header || state.ownsItems)
        return;
    if (auto* view = qobject_cast<QTreeView*>(header->parentWidget());
        view && view->header() == header) {
        // QTreeView::setHeader deletes the old header while it is still the view's child;
        // detaching it first keeps it alive for the window that still holds it.
        header->setParent(nullptr);
        view->setHeader(new QHeaderView(Qt::Horizontal, view));
    }
}

LRESULT HeaderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = ControlStateOf<HeaderState>(window);
    switch (message) {
    case WM_NCCREATE: {
        auto* fresh = new HeaderState;
        fresh->window = window;
        // The factory has already run, so the widget exists; its items come from the adoption or
        // from the model that MakeHeader attached.
        fresh->header = qobject_cast<QHeaderView*>(WidgetOfWindow(window));
        if (pendingAdoption.header) {
            fresh->items = pendingAdoption.items;
        } else if (fresh->header) {
            fresh->items = OwnItemsOf(fresh->header);
            fresh->ownsItems = true;
        }
        SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(fresh));
        return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_NCDESTROY:
        if (state) {
            // The header goes back while the state still knows it; then the slot is cleared before
            // the delete, so a later message finds null instead of freed memory.
            ReturnViewHeader(*state);
            SetWindowLongPtrW(window, 0, 0);
            delete state;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    default:
        break;
    }
    if (!state || !state->items)
        return DefWindowProcW(window, message, wParam, lParam);
    HeaderItems& items = *state->items;
    auto* item = reinterpret_cast<HDITEMW*>(lParam);
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
    case HDM_GETITEMCOUNT:
        return items.HeaderItemCount();
    case HDM_GETITEMW:
        return item ? items.GetHeaderItem(index, *item) : FALSE;
    case HDM_SETITEMW: {
        if (!item || !items.SetHeaderItem(index, *item))
            return FALSE;
        // Passing the index lets the newest mark win: when item 0 has the arrow and item 2 is set
        // to HDF_SORTUP, the arrow moves to 2 even if item 0 is still marked.
        if ((item->mask & HDI_FORMAT) && state->header)
            ShowHeaderSortIndicator(state->header, items, index);
        return TRUE;
    }
    case HDM_INSERTITEMW:
        return item ? items.InsertHeaderItem(index, *item) : -1;
    case HDM_DELETEITEM: {
        const BOOL deleted = items.DeleteHeaderItem(index);
        // The marked item may be gone or have moved down one place, so the arrow is chosen afresh.
        if (deleted && state->header)
            ShowHeaderSortIndicator(state->header, items);
        return deleted;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Gives 1 for HDF_SORTUP, -1 for HDF_SORTDOWN and 0 for no mark or no such item; with both bits
// set, up wins.
int SortMarkOfItem(const HeaderItems& items, int index) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    if (!items.GetHeaderItem(index, item))
        return 0;
    if (item.fmt & HDF_SORTUP)
        return 1;
    if (item.fmt & HDF_SORTDOWN)
        return -1;
    return 0;
}

} // namespace

Qt::Alignment AlignmentOfFormat(int format) {
    // The mask drops the sort and string bits, so HDF_RIGHT | HDF_SORTUP still aligns right.
    switch (format & HDF_JUSTIFYMASK) {
    case HDF_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case HDF_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

void ShowHeaderSortIndicator(QHeaderView* header, const HeaderItems& items, int preferred) {
    if (!header)
        return;
    // With items 0 and 2 marked and none preferred, an arrow already on 2 stays there, while a
    // hidden arrow goes to 0.
    int column = -1;
    if (preferred >= 0 && SortMarkOfItem(items, preferred) != 0)
        column = preferred;
    else if (header->isSortIndicatorShown() &&
             SortMarkOfItem(items, header->sortIndicatorSection()) != 0)
        column = header->sortIndicatorSection();
    else
        for (int index = 0; index < items.HeaderItemCount() && column < 0; ++index)
            if (SortMarkOfItem(items, index) != 0)
                column = index;
    if (column < 0) {
        header->setSortIndicatorShown(false);
        return;
    }
    // setSortIndicator emits sortIndicatorChanged, which a view with sorting enabled answers by
    // sorting; showing a mark must not reorder rows.
    const QSignalBlocker blocker(header);
    header->setSortIndicator(column, SortMarkOfItem(items, column) > 0 ? Qt::AscendingOrder
                                                                       : Qt::DescendingOrder);
    header->setSortIndicatorShown(true);
}

HWND CreateViewHeader(HWND list, QHeaderView* header, HeaderItems* items) {
    // The earlier adoption is put back rather than cleared, so a call nested in another view
    // header's creation leaves the outer one intact. This happens when creation fails too.
    const Adoption saved = pendingAdoption;
    pendingAdoption = {header, items};
    const HWND window = CreateWindowExW(
        0, WC_HEADERW, nullptr, WS_CHILD | WS_VISIBLE | HDS_BUTTONS | HDS_HORZ, 0, 0,
        header->width(), header->height(), list, nullptr, GetModuleHandleW(nullptr), nullptr);
    pendingAdoption = saved;
    return window;
}

void RegisterHeaderClass() {
    RegisterStandardClass(WC_HEADERW, HeaderProc, CS_DBLCLKS, MakeHeader);
}
