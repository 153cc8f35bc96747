/*
 * Answers the tree-view messages from TreeItemStore and keeps the Qt model and view in step with
 * it. A change is made in the store between the model's Begin and End calls; while signals are
 * held, the view is only marked stale, and the reset that follows restores expansion, caret and
 * scroll through SyncView. Notifications run the owner's code, which may delete items or destroy
 * the window. Code that goes on after one therefore tests a local copy of the window handle with
 * IsWindow before it touches a member, and resolves item handles anew, since slots are reused.
 */
#include "platform/comctl/TreeViewControl.h"

#include <QItemSelectionModel>

#include <algorithm>
#include <cstring>

#include "platform/comctl/StableSort.h"
#include "platform/comctl/ViewSupport.h"
#include "platform/win/ImageListQt.h"
#include "platform/win/WideText.h"
#include "platform/win/WindowWidgets.h"

namespace {

QPoint PointOf(LPARAM lParam) {
    // The macros extend the sign, so a point left of or above the window, as a captured mouse
    // reports it, stays negative instead of landing near 65535.
    return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

HTREEITEM ItemOf(LPARAM lParam) {
    return reinterpret_cast<HTREEITEM>(lParam);
}

} // namespace

TreeViewControl::TreeViewControl(HWND window, TreeViewWidget* widget)
    : window(window), view(widget) {
    // Without a widget there is no model either. The methods that need one test for that and
    // refuse.
    if (!view)
        return;
    model = new TreeItemModel(&store, view);
    view->setModel(model);
    QObject::connect(model, &QAbstractItemModel::modelReset, view, [this] { SyncView(); });
    // Kept so that the destructor can cut it: the connection belongs to the view's selection
    // model, which disconnecting the item model does not reach.
    currentConnection = QObject::connect(
        view->selectionModel(), &QItemSelectionModel::currentChanged, view,
        [this](const QModelIndex& current, const QModelIndex&) { OnViewCurrentChanged(current); });
}

TreeViewControl::~TreeViewControl() {
    // The lambdas hold `this`, while their context object is the view, which can outlive the
    // control. The connections are cut before Detach, because emptying the model could otherwise
    // signal into an object that is going away.
    QObject::disconnect(currentConnection);
    if (model) {
        QObject::disconnect(model, nullptr, view, nullptr);
        model->Detach();
    }
}

// Qt moved its current item by itself (a typed search): the move passes the notifications, and
// a veto puts the view back.
void TreeViewControl::OnViewCurrentChanged(const QModelIndex& current) {
    // ApplyCaret, SetViewExpanded and SyncView raise `syncing` while they drive the view. Without
    // this test their own changes would come back as if the user had moved, and notify the owner a
    // second time.
    if (syncing || !model)
        return;
    ScopedQtDispatch dispatch;
    const HWND self = window;
    const Slot slot = current.isValid() ? model->SlotOf(current) : TreeItemStore::kNone;
    if (slot == TreeItemStore::kNone || slot == caret)
        return;
    // Select also fails when its notification destroyed the window; only a live one gets its old
    // current item back.
    if (!Select(store.HandleOf(slot), TVC_BYKEYBOARD) && IsWindow(self))
        ApplyCaret();
}

LRESULT TreeViewControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The default procedure at the end needs the handle after handlers that may have destroyed the
    // window, and with it this object.
    const HWND self = window;
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case TVM_INSERTITEMW:
        return reinterpret_cast<LRESULT>(
            InsertItem(reinterpret_cast<const TVINSERTSTRUCTW*>(lParam)));
    case TVM_DELETEITEM:
        return DeleteItem(ItemOf(lParam));
    case TVM_EXPAND:
        return Expand(ItemOf(lParam), static_cast<UINT>(wParam), false);
    case TVM_GETNEXTITEM:
        return reinterpret_cast<LRESULT>(NextItem(ItemOf(lParam), static_cast<UINT>(wParam)));
    case TVM_SELECTITEM:
        if (wParam == TVGN_CARET)
            return Select(ItemOf(lParam), TVC_UNKNOWN);
        if (wParam == TVGN_FIRSTVISIBLE) {
            // EnsureVisible can expand ancestors and so run the owner's code, which is why the
            // handle is resolved again for the scroll. It scrolls only as far as needed; the
            // second scroll puts the item at the top.
            const Slot slot = store.Resolve(ItemOf(lParam));
            if (slot == TreeItemStore::kNone || !EnsureVisible(ItemOf(lParam)))
                return FALSE;
            if (TreeViewWidget* shown = FreshView())
                shown->scrollTo(model->IndexOf(store.Resolve(ItemOf(lParam))),
                                QAbstractItemView::PositionAtTop);
            return TRUE;
        }
        return FALSE;
    case TVM_ENSUREVISIBLE:
        return EnsureVisible(ItemOf(lParam));
    case TVM_GETITEMW:
        return GetItem(reinterpret_cast<TVITEMW*>(lParam));
    case TVM_SETITEMW:
        return SetItem(reinterpret_cast<const TVITEMW*>(lParam));
    case TVM_SORTCHILDRENCB:
        return SortChildren(reinterpret_cast<const TVSORTCB*>(lParam));
    case TVM_HITTEST:
        return reinterpret_cast<LRESULT>(HitTest(reinterpret_cast<TVHITTESTINFO*>(lParam)));
    case TVM_GETITEMRECT:
        return GetItemRect(static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam));
    case TVM_GETCOUNT:
        return static_cast<LRESULT>(store.LiveCount());
    case TVM_SETIMAGELIST:
        return SetImageList(wParam, reinterpret_cast<HIMAGELIST>(lParam));
    case TVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(wParam == static_cast<WPARAM>(TVSIL_NORMAL)  ? normalImages
                                         : wParam == static_cast<WPARAM>(TVSIL_STATE) ? stateImages
                                                                                      : nullptr);
    case TVM_SETSCROLLTIME: {
        const UINT previous = scrollTime;
        scrollTime = static_cast<UINT>(wParam);
        return previous;
    }
    case TVM_GETSCROLLTIME:
        return scrollTime;
    case WM_SETREDRAW:
        if (model) {
            // Turning drawing on flushes a stale model, and its reset runs SyncView. When nothing
            // was stale no reset comes, and a scroll that EnsureVisible left behind would keep
            // waiting; the call below carries it out.
            model->SetSuspended(wParam == FALSE);
            if (wParam != FALSE && pendingScroll)
                SyncView();
        }
        break;
    case WM_STYLECHANGED:
        // The message also reports extended styles, which the view does not take from here.
        if (static_cast<int>(wParam) == GWL_STYLE && lParam && view)
            view->SetControlStyle(reinterpret_cast<const STYLESTRUCT*>(lParam)->styleNew);
        break;
    case WM_DESTROY:
        // The owner hears of the items through TVN_DELETEITEMW, so that it can free what it hung
        // on their lParam.
        DeleteAll();
        break;
    case WM_LBUTTONDOWN:
        OnButtonDown(lParam);
        return 0;
    case WM_LBUTTONUP:
        if (!OnButtonUp())
            return 0;
        break;
    case WM_LBUTTONDBLCLK:
        OnDoubleClick(lParam);
        return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        // A right press takes the focus but leaves the caret where it is. The second press of a
        // double click counts as a press too, so its release sends NM_RCLICK again.
        rightPressed = true;
        if (GetFocus() != self)
            SetFocus(self);
        return 0;
    case WM_RBUTTONUP:
        if (!OnRightButtonUp())
            return 0;
        break;
    case WM_MOUSEMOVE:
        // Qt would drag a selection along; the tree view selects on the press alone.
        if (wParam & (MK_LBUTTON | MK_RBUTTON))
            return 0;
        break;
    case WM_KEYDOWN:
        if (!OnKeyDown(wParam))
            return 0;
        break;
    default:
        break;
    }
    return DefWindowProcW(self, message, wParam, lParam);
}

TreeViewControl::Slot TreeViewControl::ParentSlot(HTREEITEM handle) const {
    // The store resolves special handles to kNone, so the root's names, null and TVI_ROOT, are
    // caught here. A stale handle still gives kNone, which callers must test before they index the
    // store.
    if (!handle || handle == TVI_ROOT)
        return TreeItemStore::kRoot;
    return store.Resolve(handle);
}

UINT TreeViewControl::StateOf(Slot slot) const {
    // The selected bit is worked out from the caret, so moving the caret needs no change to the
    // stored state of either item. InsertItem and SetItem mask the bit out of what they store; an
    // item cannot be selected through its state.
    return store.At(slot).state | (slot == caret ? TVIS_SELECTED : 0u);
}

void TreeViewControl::FillNotifyItem(TVITEMW& item, HTREEITEM handle) const {
    // For a null or stale handle the item keeps the handle but has zero state and lParam. Select
    // relies on this when there is no old or no new caret.
    item = TVITEMW{};
    item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    item.hItem = handle;
    const Slot slot = store.Resolve(handle);
    if (slot == TreeItemStore::kNone)
        return;
    item.state = StateOf(slot);
    item.stateMask = 0xFFFF;
    item.lParam = store.At(slot).lParam;
}

HTREEITEM TreeViewControl::InsertItem(const TVINSERTSTRUCTW* insert) {
    // Every refusal comes before Allocate, so a failed insertion leaves no unlinked slot behind.
    if (!insert || !model)
        return nullptr;
    const Slot parent = ParentSlot(insert->hParent);
    if (parent == TreeItemStore::kNone)
        return nullptr;
    const TVITEMW& source = insert->item;
    const HTREEITEM after = insert->hInsertAfter;
    const auto siblings = static_cast<std::uint32_t>(store.At(parent).children.size());
    std::uint32_t row = siblings;
    // The special values are compared before anything is resolved, as they name no item. Null and
    // TVI_LAST match no branch and keep the row set above, the end.
    if (after == TVI_FIRST) {
        row = 0;
    } else if (after == TVI_SORT) {
        const QString text =
            (source.mask & TVIF_TEXT) && source.pszText && source.pszText != LPSTR_TEXTCALLBACKW
                ? QString::fromUtf16(source.pszText)
                : QString();
        // The new item goes before the first sibling with a greater text, so after its equals:
        // "BETA" among "Alpha", "beta", "Gamma" passes two siblings and gets row 2. This gives a
        // sorted list only if the siblings are in order already. A missing or callback text counts
        // as empty.
        row = 0;
        for (const Slot sibling : store.At(parent).children) {
            if (QString::fromStdU16String(store.At(sibling).text)
                    .compare(text, Qt::CaseInsensitive) > 0)
                break;
            ++row;
        }
    } else if (after && after != TVI_LAST) {
        const Slot previous = store.Resolve(after);
        // The item to insert after must be a child of the same parent; its row would mean nothing
        // among other siblings.
        if (previous == TreeItemStore::kNone || store.At(previous).parent != parent)
            return nullptr;
        row = store.At(previous).row + 1;
    }

    // Allocate may move the item table, so the reference is taken only after it. Nothing below
    // allocates again while the reference is in use.
    const Slot slot = store.Allocate();
    TreeItemStore::Item& item = store.At(slot);
    if ((source.mask & TVIF_TEXT) && source.pszText && source.pszText != LPSTR_TEXTCALLBACKW)
        item.text = source.pszText;
    if (source.mask & TVIF_IMAGE)
        item.image = source.iImage;
    if (source.mask & TVIF_SELECTEDIMAGE)
        item.selectedImage = source.iSelectedImage;
    if (source.mask & TVIF_PARAM)
        item.lParam = source.lParam;
    if (source.mask & TVIF_CHILDREN)
        item.cChildren = source.cChildren;
    // Only the bits named in the mask count; the others start as zero.
    if (source.mask & TVIF_STATE)
        item.state = source.state & source.stateMask & ~TVIS_SELECTED;

    // Qt must hear of the row before the store has it, and EndInsert may follow only a Begin that
    // returned true.
    const bool emitted = model->BeginInsert(parent, static_cast<int>(row));
    store.Link(slot, parent, row);
    if (emitted)
        model->EndInsert();
    // The view can expand the item only once its row exists, so this waits until the insertion has
    // ended.
    if (store.IsExpanded(slot))
        SetViewExpanded(slot, true);
    return store.HandleOf(slot);
}

BOOL TreeViewControl::DeleteItem(HTREEITEM handle) {
    if (handle == TVI_ROOT) {
        DeleteAll();
        return TRUE;
    }
    const Slot slot = store.Resolve(handle);
    if (slot == TreeItemStore::kNone || !model)
        return FALSE;
    const HWND self = window;
    // The caret leaves a subtree that goes: to the next sibling, else the previous, else the
    // parent.
    bool caretInside = false;
    // Walks from the caret up to the top. The caret is inside when the doomed item is the caret
    // itself or one of its ancestors.
    for (Slot at = caret; at != TreeItemStore::kNone && at != TreeItemStore::kRoot;
         at = store.At(at).parent)
        caretInside = caretInside || at == slot;
    if (caretInside) {
        const TreeItemStore::Item& item = store.At(slot);
        const std::vector<Slot>& siblings = store.At(item.parent).children;
        Slot next = item.row + 1 < siblings.size() ? siblings[item.row + 1]
                    : item.row > 0                 ? siblings[item.row - 1]
                                                   : item.parent;
        // The hidden root cannot be selected. When the last top-level item goes, the caret becomes
        // none.
        if (next == TreeItemStore::kRoot)
            next = TreeItemStore::kNone;
        // The result is not looked at: if the owner vetoes the move, the deletion still goes on,
        // and DeleteSubtree drops the caret when it reaches that item.
        Select(store.HandleOf(next), TVC_UNKNOWN);
        if (!IsWindow(self))
            return TRUE;
        // The owner deleted the item while it was told of the new selection. That is what the
        // caller wanted, hence TRUE.
        if (store.Resolve(handle) == TreeItemStore::kNone)
            return TRUE;
    }
    const Slot current = store.Resolve(handle);
    // An item with children can take many rows with it, so the view gets one reset at the end; a
    // single item goes as one row removal.
    const bool large = !store.At(current).children.empty();
    if (large)
        model->Hold();
    // False means that the window is gone, and the model with it; the hold is then not released.
    if (!DeleteSubtree(current))
        return TRUE;
    if (large)
        model->Release();
    return TRUE;
}

bool TreeViewControl::DeleteSubtree(Slot slot) {
    // Deletes the item with all below it and returns false only when the window was destroyed on
    // the way. The item is followed by its handle: should the owner delete it and a new item take
    // the slot, the old handle resolves to kNone instead of naming the newcomer.
    const HWND self = window;
    const HTREEITEM handle = store.HandleOf(slot);
    for (;;) {
        // Children go before their parent, the last first: removing from the end of the
        // siblings costs nothing, so that deleting many children stays linear.
        for (;;) {
            const Slot at = store.Resolve(handle);
            if (at == TreeItemStore::kNone)
                return true;
            if (store.At(at).children.empty())
                break;
            if (!DeleteSubtree(store.At(at).children.back()))
                return false;
        }
        const Slot at = store.Resolve(handle);
        // The mark is set before the notification goes out, so the owner hears of an item once. If
        // its handler deletes the same item, the inner call finds the mark, skips the notice and
        // frees the item, and the outer call sees a stale handle. If the handler adds a child, the
        // loop turns again, deletes the child, and stops here without a second notice.
        if (store.At(at).deleteNotified)
            break;
        store.At(at).deleteNotified = true;
        NMTREEVIEWW notice{};
        notice.action = TVC_UNKNOWN;
        FillNotifyItem(notice.itemOld, handle);
        SendNotification(self, TVN_DELETEITEMW, &notice.hdr);
        if (!IsWindow(self))
            return false;
        // The owner may have deleted the item itself, or given it children meanwhile.
        const Slot again = store.Resolve(handle);
        if (again == TreeItemStore::kNone)
            return true;
        if (store.At(again).children.empty())
            break;
    }
    // Each break above leaves a live item without children, as Free requires.
    const Slot at = store.Resolve(handle);
    // The caret is dropped without a selection notification. DeleteItem tries to move it elsewhere
    // first; DeleteAll and a collapse with reset do not.
    if (at == caret) {
        caret = TreeItemStore::kNone;
        model->SetCaret(caret);
    }
    const Slot parent = store.At(at).parent;
    // Asked before the unlinking: with an automatic child count, the parent loses its expand
    // button together with its last child. The hidden root has no button and is left out.
    const bool hadButton = parent != TreeItemStore::kRoot && store.HasButton(parent);
    // The model works out the row from the slot, so this has to come before Unlink, and Free after
    // it.
    const bool emitted = model->BeginRemove(at);
    store.Unlink(at);
    store.Free(at);
    if (emitted)
        model->EndRemove();
    if (hadButton && !store.HasButton(parent))
        model->ButtonChanged();
    return true;
}

void TreeViewControl::DeleteAll() {
    if (!model)
        return;
    const HWND self = window;
    model->Hold();
    // The children are read anew each turn, because the owner's handler may add or delete
    // top-level items. What it adds meanwhile is deleted as well.
    while (!store.At(TreeItemStore::kRoot).children.empty())
        if (!DeleteSubtree(store.At(TreeItemStore::kRoot).children.back()))
            return;
    if (!IsWindow(self))
        return;
    caret = TreeItemStore::kNone;
    model->SetCaret(caret);
    model->Release();
}

BOOL TreeViewControl::Expand(HTREEITEM handle, UINT code, bool byUser) {
    // Returns TRUE when the expansion was carried out. The order is fixed: settle the action,
    // refuse what would change nothing, ask the owner, change store and view, then report.
    const Slot slot = store.Resolve(handle);
    if (slot == TreeItemStore::kNone || !model)
        return FALSE;
    const HWND self = window;
    const bool reset = code & TVE_COLLAPSERESET;
    const bool expanded = store.IsExpanded(slot);
    UINT action = code & TVE_ACTIONMASK;
    // Toggle is turned into a plain action first, so that the owner is told which way the item
    // goes.
    if (action == TVE_TOGGLE)
        action = expanded ? TVE_COLLAPSE : TVE_EXPAND;
    if (action != TVE_EXPAND && action != TVE_COLLAPSE)
        return FALSE;
    if (action == TVE_EXPAND) {
        if (expanded)
            return FALSE;
        // A button without children is enough to go on: the owner can announce children through
        // cChildren and insert them only when TVN_ITEMEXPANDINGW arrives.
        if (!store.HasButton(slot) && store.At(slot).children.empty())
            return FALSE;
    } else if (!expanded && !reset) {
        // A reset goes on even for a collapsed item, as it may still have children to delete.
        return FALSE;
    }
    // Messages announce only an item's first expansion; the user's clicks and keys always.
    const bool announce = (byUser || !(store.At(slot).state & TVIS_EXPANDEDONCE)) && !reset &&
                          expandingItem != handle;
    if (announce) {
        // While the owner answers, `expandingItem` names this item, so an expand message for it
        // from inside the handler works silently instead of asking again. The former value is put
        // back afterwards, because the handler of one item may expand another.
        NMTREEVIEWW notice{};
        notice.action = action;
        FillNotifyItem(notice.itemNew, handle);
        const HTREEITEM outer = expandingItem;
        expandingItem = handle;
        const LRESULT veto = SendNotification(self, TVN_ITEMEXPANDINGW, &notice.hdr);
        if (!IsWindow(self))
            return FALSE;
        // Written only after the window test: the member goes with the window.
        expandingItem = outer;
        if (veto || store.Resolve(handle) == TreeItemStore::kNone)
            return FALSE;
    }
    Slot at = store.Resolve(handle);
    if (action == TVE_EXPAND) {
        // The second bit outlasts a collapse. After a first TVM_EXPAND, further collapses and
        // expansions by message are silent, until a collapse with reset clears the bit.
        store.At(at).state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
        SetViewExpanded(at, true);
    } else {
        // Collapsing hides the caret: it moves up to the collapsed item.
        bool caretBelow = false;
        // Starts at the caret's parent, so a caret on the collapsing item itself stays without a
        // notification.
        for (Slot up = caret == TreeItemStore::kNone ? TreeItemStore::kNone
                                                     : store.At(caret).parent;
             up != TreeItemStore::kNone && up != TreeItemStore::kRoot; up = store.At(up).parent)
            caretBelow = caretBelow || up == at;
        if (caretBelow) {
            // The owner may delete the item while it hears of the move, hence the new look at the
            // handle. A veto leaves the caret below, and the item collapses all the same.
            Select(handle, TVC_UNKNOWN);
            if (!IsWindow(self))
                return FALSE;
            at = store.Resolve(handle);
            if (at == TreeItemStore::kNone)
                return FALSE;
        }
        store.At(at).state &= ~TVIS_EXPANDED;
        SetViewExpanded(at, false);
        if (reset) {
            // With the bit gone, the next expansion by message is announced again, and an owner
            // that fills items on demand can insert the children anew.
            store.At(at).state &= ~TVIS_EXPANDEDONCE;
            model->Hold();
            for (;;) {
                const Slot parent = store.Resolve(handle);
                if (parent == TreeItemStore::kNone || store.At(parent).children.empty())
                    break;
                // The window is gone, and the held model with it, so nothing is released here.
                if (!DeleteSubtree(store.At(parent).children.back()))
                    return TRUE;
            }
            model->Release();
        }
    }
    if (announce) {
        NMTREEVIEWW notice{};
        notice.action = action;
        // Filled in anew, so the owner reads the state after the change.
        FillNotifyItem(notice.itemNew, handle);
        SendNotification(self, TVN_ITEMEXPANDEDW, &notice.hdr);
    }
    return TRUE;
}

bool TreeViewControl::ExpandAllBelow(HTREEITEM handle) {
    // A link that leads back to a folder above it gives a tree without end (the kernel stops
    // such a path only after forty links, and every folder on the way branches): the walk stops
    // after this many items, far more than a person reads.
    constexpr std::size_t itemLimit = 20000;
    const HWND self = window;
    // The stack holds handles, not slots: the owner's answers to later expansions may delete
    // waiting items and reuse their slots.
    std::vector<HTREEITEM> pending{handle};
    std::size_t visited = 0;
    // The view learns the new items and expansions once, at the end.
    if (model)
        model->Hold();
    while (!pending.empty() && visited < itemLimit) {
        const HTREEITEM item = pending.back();
        pending.pop_back();
        ++visited;
        // Items deleted by an owner's answer on the way are passed over.
        Slot slot = store.Resolve(item);
        if (slot == TreeItemStore::kNone)
            continue;
        if (!store.IsExpanded(slot)) {
            // Passed as the user's action, so the owner is asked even about items expanded before
            // and can fill them.
            Expand(item, TVE_EXPAND, true);
            if (!IsWindow(self))
                return false; // and with it the model that was held
            slot = store.Resolve(item);
            // A leaf, or an item whose expansion the owner refused, has nothing to walk.
            if (slot == TreeItemStore::kNone || !store.IsExpanded(slot))
                continue;
        }
        // Last child first on the stack, so that the walk goes down in the shown order.
        const std::vector<Slot>& children = store.At(slot).children;
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back(store.HandleOf(*child));
    }
    if (model)
        model->Release();
    return true;
}

HTREEITEM TreeViewControl::NextItem(HTREEITEM handle, UINT code) {
    const std::vector<Slot>& top = store.At(TreeItemStore::kRoot).children;
    // These codes need no live item, so they are answered before the handle is resolved; for some
    // of them callers pass null.
    switch (code) {
    case TVGN_ROOT:
        return top.empty() ? nullptr : store.HandleOf(top.front());
    case TVGN_CARET:
        return store.HandleOf(caret);
    case TVGN_FIRSTVISIBLE: {
        TreeViewWidget* shown = FreshView();
        if (!shown)
            return nullptr;
        // This one depends on the scroll position: it is the item in the viewport's top row.
        return store.HandleOf(model->SlotOf(shown->RowAt(0)));
    }
    case TVGN_LASTVISIBLE:
        // This one does not depend on scrolling: it is the last item in display order, even when
        // it lies far below the window's edge.
        return store.HandleOf(store.LastShown());
    case TVGN_CHILD:
        if (!handle || handle == TVI_ROOT)
            return top.empty() ? nullptr : store.HandleOf(top.front());
        break;
    default:
        break;
    }
    const Slot slot = store.Resolve(handle);
    if (slot == TreeItemStore::kNone)
        return nullptr;
    const TreeItemStore::Item& item = store.At(slot);
    const std::vector<Slot>& siblings = store.At(item.parent).children;
    switch (code) {
    case TVGN_NEXT:
        return item.row + 1 < siblings.size() ? store.HandleOf(siblings[item.row + 1]) : nullptr;
    case TVGN_PREVIOUS:
        return item.row > 0 ? store.HandleOf(siblings[item.row - 1]) : nullptr;
    case TVGN_PARENT:
        return store.HandleOf(item.parent);
    case TVGN_CHILD:
        return item.children.empty() ? nullptr : store.HandleOf(item.children.front());
    case TVGN_NEXTVISIBLE:
        // An item below a collapsed ancestor is not in the display order and has no neighbours
        // there.
        return store.IsShown(slot) ? store.HandleOf(store.NextShown(slot)) : nullptr;
    case TVGN_PREVIOUSVISIBLE:
        return store.IsShown(slot) ? store.HandleOf(store.PreviousShown(slot)) : nullptr;
    default:
        return nullptr;
    }
}

BOOL TreeViewControl::Select(HTREEITEM handle, UINT action) {
    // Moves the caret to the item, or to none for a null handle. The owner is asked first, while
    // the old caret still stands, and told once the change is made. FALSE means a stale handle, a
    // veto or a destroyed window.
    if (!model)
        return FALSE;
    Slot target = TreeItemStore::kNone;
    if (handle) {
        target = store.Resolve(handle);
        if (target == TreeItemStore::kNone)
            return FALSE;
    }
    // Selecting the caret again sends no notification, but still scrolls it into sight.
    if (target == caret) {
        if (target != TreeItemStore::kNone)
            EnsureVisible(handle);
        return TRUE;
    }
    const HWND self = window;
    const HTREEITEM previous = store.HandleOf(caret);
    NMTREEVIEWW notice{};
    notice.action = action;
    FillNotifyItem(notice.itemOld, previous);
    FillNotifyItem(notice.itemNew, handle);
    if (SendNotification(self, TVN_SELCHANGINGW, &notice.hdr) || !IsWindow(self))
        return FALSE;
    // The owner may have deleted the new item or the old one while it was asked. Without the new
    // one the move fails; without the old one there is merely no row to repaint.
    target = handle ? store.Resolve(handle) : TreeItemStore::kNone;
    if (handle && target == TreeItemStore::kNone)
        return FALSE;
    const Slot old = store.Resolve(previous);
    // The caret changes before EnsureVisible, whose expansions may notify the owner: its handlers
    // then already see the new selection.
    caret = target;
    model->SetCaret(caret);
    if (old != TreeItemStore::kNone)
        model->ItemChanged(old);
    if (target != TreeItemStore::kNone) {
        model->ItemChanged(target);
        EnsureVisible(handle);
        if (!IsWindow(self))
            return FALSE;
    }
    ShowCaret();
    // The selected bit has moved since the first notice, so both items are filled in again: the
    // old one now lacks it and the new one has it.
    FillNotifyItem(notice.itemOld, previous);
    FillNotifyItem(notice.itemNew, handle);
    SendNotification(self, TVN_SELCHANGEDW, &notice.hdr);
    return TRUE;
}

BOOL TreeViewControl::EnsureVisible(HTREEITEM handle) {
    Slot slot = store.Resolve(handle);
    if (slot == TreeItemStore::kNone || !model)
        return FALSE;
    const HWND self = window;
    // Collected before the first expansion, and as handles, because each Expand below may let the
    // owner change the tree.
    std::vector<HTREEITEM> ancestors;
    for (Slot up = store.At(slot).parent; up != TreeItemStore::kRoot; up = store.At(up).parent)
        ancestors.push_back(store.HandleOf(up));
    // From the outermost ancestor inwards. An ancestor that the owner refuses to expand stays
    // collapsed, and the loop goes on.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        const Slot up = store.Resolve(*it);
        if (up == TreeItemStore::kNone)
            return FALSE;
        if (!store.IsExpanded(up)) {
            Expand(*it, TVE_EXPAND, false);
            if (!IsWindow(self))
                return FALSE;
        }
    }
    slot = store.Resolve(handle);
    if (slot == TreeItemStore::kNone)
        return FALSE;
    // While signals are held, Qt's rows lag behind the store and cannot be scrolled to. The wish
    // is kept for SyncView; a later one replaces it, so the last call wins.
    if (model->Emitting() && view)
        view->scrollTo(model->IndexOf(slot));
    else
        pendingScroll = handle;
    return TRUE;
}

BOOL TreeViewControl::GetItem(TVITEMW* item) {
    if (!item)
        return FALSE;
    const Slot slot = store.Resolve(item->hItem);
    if (slot == TreeItemStore::kNone)
        return FALSE;
    const TreeItemStore::Item& record = store.At(slot);
    if (item->mask & TVIF_TEXT)
        CopyWideText(record.text, item->pszText, item->cchTextMax);
    if (item->mask & TVIF_IMAGE)
        item->iImage = record.image;
    if (item->mask & TVIF_SELECTEDIMAGE)
        item->iSelectedImage = record.selectedImage;
    if (item->mask & TVIF_PARAM)
        item->lParam = record.lParam;
    if (item->mask & TVIF_CHILDREN)
        item->cChildren = store.ReportedChildren(slot);
    // Bits outside the caller's mask come back as zero.
    if (item->mask & TVIF_STATE)
        item->state = StateOf(slot) & item->stateMask;
    return TRUE;
}

BOOL TreeViewControl::SetItem(const TVITEMW* item) {
    if (!item || !model)
        return FALSE;
    const Slot slot = store.Resolve(item->hItem);
    if (slot == TreeItemStore::kNone)
        return FALSE;
    TreeItemStore::Item& record = store.At(slot);
    bool changed = false;
    if ((item->mask & TVIF_TEXT) && item->pszText) {
        // A request for callback text is stored as an empty text.
        record.text = item->pszText == LPSTR_TEXTCALLBACKW ? std::u16string() : item->pszText;
        changed = true;
    }
    if (item->mask & TVIF_IMAGE) {
        record.image = item->iImage;
        changed = true;
    }
    if (item->mask & TVIF_SELECTEDIMAGE) {
        record.selectedImage = item->iSelectedImage;
        changed = true;
    }
    // Nothing on the screen shows the lParam, so this alone does not count as a change.
    if (item->mask & TVIF_PARAM)
        record.lParam = item->lParam;
    bool expansionChanged = false;
    if (item->mask & TVIF_STATE) {
        const UINT mask = item->stateMask & ~TVIS_SELECTED;
        // Bits outside the mask keep their value. An expanded, bold item (0x30) given state 0 with
        // mask TVIS_BOLD (0x10) becomes 0x20: still expanded, no longer bold.
        const UINT state = (record.state & ~mask) | (item->state & mask);
        expansionChanged = (state ^ record.state) & TVIS_EXPANDED;
        changed = changed || state != record.state;
        record.state = state;
    }
    bool buttonChanged = false;
    if (item->mask & TVIF_CHILDREN) {
        // A new child count need not change the button, so it is compared before and after; only a
        // real change is worth a new layout.
        const bool before = store.HasButton(slot);
        record.cChildren = item->cChildren;
        buttonChanged = before != store.HasButton(slot);
    }
    // Expansion through the state bits asks nobody: no notifications, no move of the caret, and no
    // mark for a first expansion unless the caller sets that bit.
    if (expansionChanged)
        SetViewExpanded(slot, store.IsExpanded(slot));
    if (buttonChanged)
        model->ButtonChanged();
    else if (changed)
        model->ItemChanged(slot);
    return TRUE;
}

BOOL TreeViewControl::SortChildren(const TVSORTCB* sort) {
    if (!sort || !sort->lpfnCompare || !model)
        return FALSE;
    const Slot parent = ParentSlot(sort->hParent);
    if (parent == TreeItemStore::kNone)
        return FALSE;
    const HWND self = window;
    const HTREEITEM parentHandle = store.HandleOf(parent);
    struct Entry {
        Slot slot;
        LPARAM lParam;
    };
    // The sort works on copies, because the comparison is the caller's code and may change the
    // children while it runs.
    std::vector<Entry> entries;
    entries.reserve(store.At(parent).children.size());
    for (const Slot child : store.At(parent).children)
        entries.push_back({child, store.At(child).lParam});
    const PFNTVCOMPARE compare = sort->lpfnCompare;
    const LPARAM sortData = sort->lParam;
    // Children mostly arrive in their final order (folder listings come in name order), which
    // this sort passes with one call per child.
    StableSort(entries, [compare, sortData](const Entry& a, const Entry& b) {
        return compare(a.lParam, b.lParam, sortData) < 0;
    });
    if (!IsWindow(self))
        return FALSE;
    // The comparison may have changed the tree; then the order found no longer applies.
    const Slot again = parent == TreeItemStore::kRoot ? parent : store.Resolve(parentHandle);
    // An equal count, and each sorted slot still a live child of this parent, together show that
    // the order is a permutation of the present children, which Reorder requires. Anything else
    // leaves the old order alone.
    if (again != parent || store.At(parent).children.size() != entries.size())
        return FALSE;
    std::vector<Slot> order;
    order.reserve(entries.size());
    for (const Entry& entry : entries) {
        if (!store.IsLive(entry.slot) || store.At(entry.slot).parent != parent)
            return FALSE;
        order.push_back(entry.slot);
    }
    const bool emitted = model->BeginReorder(parent);
    store.Reorder(parent, std::move(order));
    if (emitted)
        model->EndReorder(parent);
    return TRUE;
}

QPoint TreeViewControl::ViewportOrigin() const {
    if (!view)
        return {};
    // Messages count from the widget's corner, Qt's rows from the viewport's, which lies inside
    // the frame. HitTest subtracts this offset and GetItemRect adds it: with a frame 2 pixels
    // wide, point (2, 2) is the viewport's (0, 0).
    return view->viewport()->mapTo(view.data(), QPoint(0, 0));
}

TreeViewWidget* TreeViewControl::FreshView() {
    // Brings rows and layout up to date before anything is measured, so a caller that has just
    // inserted items gets positions that match the store. A flush here runs SyncView through the
    // model's reset signal.
    if (!view || !model)
        return nullptr;
    if (model->IsStale())
        model->Flush();
    view->EnsureLaidOut();
    return view;
}

HTREEITEM TreeViewControl::HitTest(TVHITTESTINFO* info) {
    if (!info)
        return nullptr;
    // The answer is set to "nothing hit" first, so each early return leaves valid output.
    info->flags = TVHT_NOWHERE;
    info->hItem = nullptr;
    TreeViewWidget* shown = FreshView();
    if (!shown)
        return nullptr;
    const QPoint point = QPoint(info->pt.x, info->pt.y) - ViewportOrigin();
    if (!shown->viewport()->rect().contains(point))
        return nullptr;
    const QModelIndex index = shown->RowAt(point.y());
    const Slot slot = index.isValid() ? model->SlotOf(index) : TreeItemStore::kNone;
    if (slot == TreeItemStore::kNone)
        return nullptr;
    const TreeItemParts parts = shown->PartsOf(index);
    const int x = point.x();
    // The parts are tested from left to right, each against its last pixel, which QRect::right()
    // includes. A button at 20 with width 16 ends at 35: x = 19 is indent, 35 the button, 36
    // already belongs to the icon. What no test claims lies right of the label.
    UINT flags = TVHT_ONITEMRIGHT;
    if (x < parts.button.left())
        flags = TVHT_ONITEMINDENT;
    else if (x <= parts.button.right())
        flags = (shown->ControlStyle() & TVS_HASBUTTONS) && store.HasButton(slot)
                    ? TVHT_ONITEMBUTTON
                    : TVHT_ONITEMINDENT;
    else if (parts.icon.width() > 0 && x <= parts.icon.right())
        flags = TVHT_ONITEMICON;
    else if (x <= parts.label.right())
        flags = TVHT_ONITEMLABEL;
    info->flags = flags;
    info->hItem = store.HandleOf(slot);
    return info->hItem;
}

BOOL TreeViewControl::GetItemRect(BOOL textOnly, RECT* rect) {
    if (!rect)
        return FALSE;
    HTREEITEM handle = nullptr;
    // On entry the rectangle's first bytes hold the item's handle, as TVM_GETITEMRECT lays down,
    // so it is read before the result overwrites it.
    std::memcpy(&handle, rect, sizeof(handle));
    const Slot slot = store.Resolve(handle);
    // An item below a collapsed ancestor has no row and thus no rectangle.
    if (slot == TreeItemStore::kNone || !store.IsShown(slot))
        return FALSE;
    TreeViewWidget* shown = FreshView();
    if (!shown)
        return FALSE;
    const TreeItemParts parts = shown->PartsOf(model->IndexOf(slot));
    if (parts.row.isEmpty())
        return FALSE;
    // A RECT ends one past the last pixel, while QRect::right() is the last pixel itself. A part
    // at 10 with width 50 must end at 60, not 59, so the ends are computed from the widths.
    const QRect area = (textOnly ? parts.label : parts.row).translated(ViewportOrigin());
    *rect = RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
    return TRUE;
}

LRESULT TreeViewControl::SetImageList(WPARAM kind, HIMAGELIST list) {
    HIMAGELIST previous = nullptr;
    if (kind == static_cast<WPARAM>(TVSIL_NORMAL)) {
        // The former list goes back to the caller; the control only drops its reference and
        // destroys nothing.
        previous = normalImages;
        normalImages = list;
        if (model)
            model->SetImageList(list);
        // Taking the list away keeps the last icon size.
        if (view && list)
            view->setIconSize(ImageListIconSize(list));
        if (model)
            model->ButtonChanged();
    } else if (kind == static_cast<WPARAM>(TVSIL_STATE)) {
        previous = stateImages;
        stateImages = list;
    }
    return reinterpret_cast<LRESULT>(previous);
}

void TreeViewControl::SetViewExpanded(Slot slot, bool expanded) {
    if (!view || !model)
        return;
    // Qt's rows lag behind the store now, so the item may have no row to expand. The store already
    // has the new state, and SyncView applies it after the reset.
    if (!model->Emitting()) {
        model->MarkStale();
        return;
    }
    syncing = true;
    view->setExpanded(model->IndexOf(slot), expanded);
    syncing = false;
}

void TreeViewControl::ShowCaret() {
    if (!view || !model)
        return;
    // As with expansion: the caret is stored already, and the next reset brings it to the view.
    if (!model->Emitting()) {
        model->MarkStale();
        return;
    }
    ApplyCaret();
}

void TreeViewControl::ApplyCaret() {
    if (!view || !model)
        return;
    syncing = true;
    QItemSelectionModel* selection = view->selectionModel();
    const QModelIndex index = model->IndexOf(caret);
    // Without a caret, the selection and Qt's current item are cleared separately; a current item
    // left behind would be where Qt's own keyboard search goes on from.
    if (index.isValid()) {
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    } else {
        selection->clearSelection();
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    syncing = false;
}

// After a reset Qt knows nothing of expansion and selection: both come back from the store.
void TreeViewControl::SyncView() {
    if (!view || !model)
        return;
    syncing = true;
    // Slot 0 is the hidden root and has no row. Slots come in table order, so a child may be
    // expanded before its parent; Qt remembers the expansion of an index that does not show yet.
    for (Slot slot = 1; slot < store.SlotCount(); ++slot)
        if (store.IsLive(slot) && store.IsExpanded(slot) && !store.At(slot).children.empty())
            view->setExpanded(model->IndexOf(slot), true);
    syncing = false;
    // Called outside the guarded stretch above, as ApplyCaret raises and lowers the flag itself.
    ApplyCaret();
    // A handle that turned stale while waiting is dropped. While WM_SETREDRAW still holds drawing
    // off, the wish is put back and waits for the message that turns it on.
    const Slot scroll = store.Resolve(pendingScroll);
    pendingScroll = nullptr;
    if (scroll != TreeItemStore::kNone && !model->IsSuspended())
        view->scrollTo(model->IndexOf(scroll));
    else if (scroll != TreeItemStore::kNone)
        pendingScroll = store.HandleOf(scroll);
}

bool TreeViewControl::OnButtonDown(LPARAM point) {
    const HWND self = window;
    leftPressed = true;
    // Moving the focus sends messages, and their handlers may destroy the window. The hit test
    // comes after that, so it sees the tree as they left it.
    if (GetFocus() != self) {
        SetFocus(self);
        if (!IsWindow(self))
            return false;
    }
    const QPoint at = PointOf(point);
    TVHITTESTINFO hit{{at.x(), at.y()}, 0, nullptr};
    if (!HitTest(&hit))
        return false;
    // Only the button toggles; a press elsewhere in the row, even beside the label, selects. A
    // press below the last item hits nothing and leaves the caret alone.
    if (hit.flags & TVHT_ONITEMBUTTON)
        Expand(hit.hItem, TVE_TOGGLE, true);
    else
        Select(hit.hItem, TVC_BYMOUSE);
    return false;
}

bool TreeViewControl::OnButtonUp() {
    // Only a release whose press came here is a click. A double click does not set the flag, so
    // its release sends no further NM_CLICK.
    if (!leftPressed)
        return true;
    leftPressed = false;
    NMHDR header{};
    SendNotification(window, NM_CLICK, &header);
    return false;
}

bool TreeViewControl::OnDoubleClick(LPARAM point) {
    const HWND self = window;
    const QPoint at = PointOf(point);
    TVHITTESTINFO hit{{at.x(), at.y()}, 0, nullptr};
    // Tested before the owner is told, so that the item under the mouse is the one toggled even if
    // the handler scrolls the tree. If the handler deletes it, Expand refuses the stale handle.
    HitTest(&hit);
    NMHDR header{};
    const LRESULT handled = SendNotification(self, NM_DBLCLK, &header);
    if (!IsWindow(self) || handled || !hit.hItem)
        return false;
    // Indent and the space right of the label do not toggle.
    if (hit.flags & (TVHT_ONITEMBUTTON | TVHT_ONITEM))
        Expand(hit.hItem, TVE_TOGGLE, true);
    return false;
}

bool TreeViewControl::OnRightButtonUp() {
    if (!rightPressed)
        return true;
    // Cleared before the notification, whose handler may run a menu and with it further messages.
    rightPressed = false;
    const HWND self = window;
    NMHDR header{};
    const LRESULT handled = SendNotification(self, NM_RCLICK, &header);
    // A parent that handled the click wants no context menu.
    return IsWindow(self) && !handled;
}

bool TreeViewControl::OnKeyDown(WPARAM key) {
    const HWND self = window;
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_ADD:
    case VK_SUBTRACT:
    case VK_MULTIPLY:
    case VK_BACK:
        break;
    default:
        // Other keys, typed letters among them, take the default way and are not announced here.
        return true;
    }
    NMTVKEYDOWN notice{};
    notice.wVKey = static_cast<WORD>(key);
    // The owner hears of the key before it acts, so the caret and the items are read only
    // afterwards.
    SendNotification(self, TVN_KEYDOWN, &notice.hdr);
    if (!IsWindow(self))
        return false;
    const std::vector<Slot>& top = store.At(TreeItemStore::kRoot).children;
    const Slot first = top.empty() ? TreeItemStore::kNone : top.front();
    const HTREEITEM caretHandle = store.HandleOf(caret);
    Slot target = TreeItemStore::kNone;
    switch (key) {
    case VK_UP:
        target = caret == TreeItemStore::kNone ? first : store.PreviousShown(caret);
        break;
    case VK_DOWN:
        target = caret == TreeItemStore::kNone ? first : store.NextShown(caret);
        break;
    case VK_HOME:
        target = first;
        break;
    case VK_END:
        target = store.LastShown();
        break;
    case VK_PRIOR:
    case VK_NEXT: {
        if (caret == TreeItemStore::kNone) {
            target = first;
            break;
        }
        const int rowHeight = view ? std::max(1, view->sizeHintForRow(0)) : 1;
        // A page is one row less than fits, so a row of the old page stays in sight: 200 pixels
        // with rows of 18 hold 11 rows and give 10 steps. The lower bounds keep the division valid
        // when there is no row to measure, and let a tiny window still move by one.
        const int page = view ? std::max(1, view->viewport()->height() / rowHeight - 1) : 1;
        target = caret;
        for (int step = 0; step < page; ++step) {
            const Slot next =
                key == VK_NEXT ? store.NextShown(target) : store.PreviousShown(target);
            // At either end the walk keeps the last item it reached, so a short list still moves
            // the caret to its end.
            if (next == TreeItemStore::kNone)
                break;
            target = next;
        }
        break;
    }
    case VK_LEFT:
        if (caret == TreeItemStore::kNone)
            break;
        // Left first collapses an open item and only on the next press goes to the parent; a
        // collapsed top-level item stays put.
        if (store.IsExpanded(caret) && !store.At(caret).children.empty())
            Expand(caretHandle, TVE_COLLAPSE, true);
        else if (store.At(caret).parent != TreeItemStore::kRoot)
            target = store.At(caret).parent;
        break;
    case VK_RIGHT:
        if (caret == TreeItemStore::kNone)
            break;
        // The mirror of Left: the first press opens, the next goes to the first child. An expanded
        // item without children does nothing.
        if (!store.IsExpanded(caret) && store.HasButton(caret))
            Expand(caretHandle, TVE_EXPAND, true);
        else if (!store.At(caret).children.empty())
            target = store.At(caret).children.front();
        break;
    case VK_ADD:
        if (caret != TreeItemStore::kNone)
            Expand(caretHandle, TVE_EXPAND, true);
        break;
    case VK_SUBTRACT:
        if (caret != TreeItemStore::kNone)
            Expand(caretHandle, TVE_COLLAPSE, true);
        break;
    case VK_MULTIPLY:
        if (caret != TreeItemStore::kNone && !ExpandAllBelow(caretHandle))
            return false;
        break;
    case VK_BACK:
        if (caret != TreeItemStore::kNone && store.At(caret).parent != TreeItemStore::kRoot)
            target = store.At(caret).parent;
        break;
    default:
        break;
    }
    // Expand may have destroyed the window through its notifications; `caret` below would then be
    // read from a control that is gone.
    if (!IsWindow(self))
        return false;
    // Up on the first item and Down on the last find no target, so the caret stays and nobody is
    // notified.
    if (target != TreeItemStore::kNone && target != caret)
        Select(store.HandleOf(target), TVC_BYKEYBOARD);
    return false;
}
