/*
 * Keeps menus in a process-wide registry keyed by handle and shows them through Qt on demand.
 * Every function resolves its handle through MenuOf, so a destroyed or unknown handle is found out
 * by lookup and never dereferenced. Items are named by position or by command, which IndexOf
 * settles for most functions. TrackPopupMenu first lets the owner adjust the menu, then either
 * asks the test hook or has QtMenuRun build a QMenu from the items, and finally returns the chosen
 * command or posts it to the owner.
 */
#include <QAction>
#include <QCursor>
#include <QFont>
#include <QMenu>
#include <QPointer>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/MenuApi.h"
#include "platform/win/WideText.h"
#include "platform/win/WindowApi.h"

namespace {

struct MenuItem {
    // Stays 0 for separators and sub-menus, which have no command of their own.
    UINT id = 0;
    UINT state = 0; // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_OWNERDRAW, MFS_DEFAULT
    std::u16string text;
    HMENU subMenu = nullptr; // owned by the item
};

struct MenuObject {
    std::vector<MenuItem> items;
};

// Handles count up and are never given out twice.
struct MenuRegistry {
    std::map<UINT_PTR, std::unique_ptr<MenuObject>> menus;
    // Handles are counter values, not addresses; starting above zero keeps them distinct from a
    // null handle.
    UINT_PTR next = 0x1000;
};

MenuRegistry& Registry() {
    static MenuRegistry registry;
    return registry;
}

// The pointer is good only while the menu lives; after a message to the owner, which may destroy
// menus, look the handle up again.
MenuObject* MenuOf(HMENU menu) {
    auto& menus = Registry().menus;
    const auto found = menus.find(reinterpret_cast<UINT_PTR>(menu));
    return found == menus.end() ? nullptr : found->second.get();
}

MenuTrackingHook& TrackingHook() {
    static MenuTrackingHook hook;
    return hook;
}

constexpr UINT noItem = static_cast<UINT>(-1);
// The flag bits an item remembers as its state. MF_SEPARATOR and MF_POPUP are left out because
// MakeItem handles them itself, and MF_BYPOSITION because it only says how to find an item.
constexpr UINT keptStates = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_OWNERDRAW | MFS_DEFAULT;

// The index of the item named by position or command; -1 when none.
int IndexOf(const MenuObject& menu, UINT item, UINT flags) {
    if (flags & MF_BYPOSITION)
        return item < menu.items.size() ? static_cast<int>(item) : -1;
    // Separators and sub-menus are skipped because their id of 0 would otherwise match a search
    // for command 0. They can be reached by position only.
    for (size_t index = 0; index < menu.items.size(); ++index)
        if (!menu.items[index].subMenu && !(menu.items[index].state & MF_SEPARATOR) &&
            menu.items[index].id == item)
            return static_cast<int>(index);
    return -1;
}

// Fills `made` from the arguments of an append or insert. False means that MF_POPUP named no live
// menu; the callers then drop the item and leave their menu as it was.
bool MakeItem(UINT flags, UINT_PTR item, LPCWSTR text, MenuItem* made) {
    made->state = flags & keptStates;
    // A separator is finished here, so its command, text and any MF_POPUP flag are ignored.
    if (flags & MF_SEPARATOR) {
        made->state |= MF_SEPARATOR;
        return true;
    }
    if (flags & MF_POPUP) {
        const auto subMenu = reinterpret_cast<HMENU>(item);
        if (!MenuOf(subMenu))
            return false;
        // From here the item owns the sub-menu: destroying the parent destroys it too.
        made->subMenu = subMenu;
    } else {
        made->id = static_cast<UINT>(item);
    }
    // For an owner-drawn item the pointer carries the program's own data and need not be a string,
    // so it is not read.
    if (text && !(flags & MF_OWNERDRAW))
        made->text = text;
    return true;
}

bool Disabled(const MenuItem& item) {
    return (item.state & (MF_GRAYED | MF_DISABLED)) != 0;
}

// The real menu: a QMenu per menu object, built as each one opens.
class QtMenuRun {
public:
    explicit QtMenuRun(HWND owner) : owner(owner) {}

    UINT Run(HMENU menu, QPoint position) {
        QMenu top;
        Fill(top, menu);
        // The modal loop runs inside exec, so this object and `top` outlive every sub-menu signal
        // that uses them.
        QAction* chosen = top.exec(position);
        if (!chosen)
            return 0;
        // The number is the one Fill stored with setData. A command of 0 cannot be told from a
        // dismissal.
        return chosen->data().toUInt();
    }

private:
    void Fill(QMenu& shown, HMENU menu) {
        const MenuObject* object = MenuOf(menu);
        // The owner may have destroyed the sub-menu while handling WM_INITMENUPOPUP; it then shows
        // no items.
        if (!object)
            return;
        for (const MenuItem& item : object->items) {
            if (item.state & MF_SEPARATOR) {
                shown.addSeparator();
                continue;
            }
            const QString text = QString::fromStdU16String(item.text);
            QAction* action;
            if (item.subMenu) {
                QMenu* sub = shown.addMenu(text);
                const HMENU subHandle = item.subMenu;
                // Separators count: in "Open", a separator, "Send to", the sub-menu "Send to" has
                // position 2, which the owner receives in the low word of the message's LPARAM.
                const int position = static_cast<int>(&item - object->items.data());
                // Filling waits until the sub-menu opens, so that the owner can change its items
                // in answer to WM_INITMENUPOPUP. The handle is captured rather than the object,
                // and Fill looks it up after the message. Clearing first removes the actions of an
                // earlier opening.
                QObject::connect(sub, &QMenu::aboutToShow, sub, [this, sub, subHandle, position] {
                    sub->clear();
                    if (IsWindow(owner))
                        SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(subHandle),
                                     MAKELPARAM(static_cast<WORD>(position), FALSE));
                    Fill(*sub, subHandle);
                });
                action = sub->menuAction();
            } else {
                action = shown.addAction(text);
                action->setData(item.id);
                if (item.state & MF_CHECKED) {
                    action->setCheckable(true);
                    action->setChecked(true);
                }
            }
            action->setEnabled(!Disabled(item));
            if (item.state & MFS_DEFAULT) {
                QFont bold = action->font();
                bold.setBold(true);
                action->setFont(bold);
            }
        }
    }

    HWND owner;
};

} // namespace

HMENU CreatePopupMenu() {
    MenuRegistry& registry = Registry();
    const UINT_PTR handle = registry.next++;
    registry.menus.emplace(handle, std::make_unique<MenuObject>());
    return reinterpret_cast<HMENU>(handle);
}

BOOL DestroyMenu(HMENU menu) {
    auto& menus = Registry().menus;
    const auto found = menus.find(reinterpret_cast<UINT_PTR>(menu));
    if (found == menus.end())
        return FALSE;
    // The menu leaves the registry before its sub-menus are destroyed. Its items stay alive in
    // `object` for the loop, and a sub-menu that leads back to this handle finds nothing and ends
    // the recursion.
    std::unique_ptr<MenuObject> object = std::move(found->second);
    menus.erase(found);
    for (const MenuItem& item : object->items)
        if (item.subMenu)
            DestroyMenu(item.subMenu);
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    return MenuOf(menu) != nullptr;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text) {
    MenuObject* object = MenuOf(menu);
    MenuItem made;
    if (!object || !MakeItem(flags, item, text, &made))
        return FALSE;
    object->items.push_back(std::move(made));
    return TRUE;
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text) {
    MenuObject* object = MenuOf(menu);
    MenuItem made;
    if (!object || !MakeItem(flags, item, text, &made))
        return FALSE;
    // Only MF_BYPOSITION is passed on. In a menu of three items, position 3 gives -1 from IndexOf
    // and becomes index 3, an append; an unknown command fails instead.
    int index = IndexOf(*object, position, flags & MF_BYPOSITION);
    if (index < 0) {
        if (!(flags & MF_BYPOSITION))
            return FALSE;
        index = static_cast<int>(object->items.size());
    }
    object->items.insert(object->items.begin() + index, std::move(made));
    return TRUE;
}

// A sub-menu can be removed by position only, as the search by command passes over it.
BOOL RemoveMenu(HMENU menu, UINT item, UINT flags) {
    MenuObject* object = MenuOf(menu);
    const int index = object ? IndexOf(*object, item, flags) : -1;
    if (index < 0)
        return FALSE;
    // The sub-menu goes back to the caller, as the menu no longer holds it.
    object->items.erase(object->items.begin() + index);
    return TRUE;
}

int GetMenuItemCount(HMENU menu) {
    const MenuObject* object = MenuOf(menu);
    return object ? static_cast<int>(object->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    const MenuObject* object = MenuOf(menu);
    if (!object || position < 0 || position >= static_cast<int>(object->items.size()))
        return noItem;
    const MenuItem& item = object->items[static_cast<size_t>(position)];
    if (item.subMenu)
        return noItem;
    // A separator answers 0, unlike a sub-menu or a missing item, which answer -1.
    return (item.state & MF_SEPARATOR) ? 0 : item.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
    const MenuObject* object = MenuOf(menu);
    if (!object || position < 0 || position >= static_cast<int>(object->items.size()))
        return nullptr;
    return object->items[static_cast<size_t>(position)].subMenu;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    const MenuObject* object = MenuOf(menu);
    const int index = object ? IndexOf(*object, item, flags) : -1;
    if (index < 0)
        return noItem;
    const MenuItem& found = object->items[static_cast<size_t>(index)];
    // The owner-draw bit is kept internally but not reported; MF_POPUP is not stored and is
    // derived from the sub-menu handle.
    return (found.state & ~MF_OWNERDRAW) | (found.subMenu ? MF_POPUP : 0);
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int bufferLength, UINT flags) {
    const MenuObject* object = MenuOf(menu);
    const int index = object ? IndexOf(*object, item, flags) : -1;
    if (index < 0)
        return 0;
    const std::u16string& text = object->items[static_cast<size_t>(index)].text;
    if (!buffer || bufferLength <= 0)
        return static_cast<int>(text.size());
    return CopyWideText(text, buffer, bufferLength);
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuObject* object = MenuOf(menu);
    const int index = object ? IndexOf(*object, item, flags) : -1;
    // The failure value -1 cannot be mistaken for a previous state, which lies between 0 and 3.
    if (index < 0)
        return static_cast<BOOL>(noItem);
    UINT& state = object->items[static_cast<size_t>(index)].state;
    const UINT previous = state & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together, so MF_ENABLED, which is 0, clears them. For a grayed item,
    // MF_BYPOSITION | MF_ENABLED returns 1 and leaves the item enabled.
    state = (state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(previous);
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
    MenuObject* object = MenuOf(menu);
    if (!object)
        return FALSE;
    // The item is looked up before any default is cleared, so a failed call keeps the old default.
    const int index = item == noItem ? -1 : IndexOf(*object, item, byPosition ? MF_BYPOSITION : 0);
    if (item != noItem && index < 0)
        return FALSE;
    // Clearing every item keeps the default single, even if several were appended with
    // MFS_DEFAULT.
    for (MenuItem& each : object->items)
        each.state &= ~MFS_DEFAULT;
    if (index >= 0)
        object->items[static_cast<size_t>(index)].state |= MFS_DEFAULT;
    return TRUE;
}

UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags) {
    const MenuObject* object = MenuOf(menu);
    if (!object)
        return noItem;
    for (size_t index = 0; index < object->items.size(); ++index) {
        const MenuItem& item = object->items[index];
        if (!(item.state & MFS_DEFAULT))
            continue;
        // The search ends at the first default item; a disabled one is not passed over in favour
        // of a later one.
        if (Disabled(item) && !(flags & GMDI_USEDISABLED))
            return noItem;
        if (item.subMenu && (flags & GMDI_GOINTOPOPUPS)) {
            // With byPosition the answer is a position within the sub-menu, not within this menu.
            // If the sub-menu has no usable default, the result falls back to this item.
            const UINT inner = GetMenuDefaultItem(item.subMenu, byPosition, flags);
            if (inner != noItem)
                return inner;
        }
        if (byPosition)
            return static_cast<UINT>(index);
        return item.subMenu ? noItem : item.id;
    }
    return noItem;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    if (!MenuOf(menu) || !IsWindow(owner))
        return FALSE;
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
    // The owner's handler may have destroyed the menu or its own window. As handles are never
    // reused, a second lookup is enough to tell.
    if (!MenuOf(menu) || !IsWindow(owner))
        return FALSE;
    UINT command = 0;
    if (const MenuTrackingHook& hook = TrackingHook()) {
        command = hook(menu, POINT{x, y}, owner);
    } else {
        // Only the pair (-1, -1) means the mouse pointer; a single -1 is an ordinary coordinate,
        // as on a screen left of the main one.
        const QPoint position = x == -1 && y == -1 ? QCursor::pos() : QPoint(x, y);
        QtMenuRun run(owner);
        command = run.Run(menu, position);
    }
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(command);
    // The owner is checked once more because it may have gone while the menu was open. Posting
    // rather than sending lets this call return before the command runs; the zero high word marks
    // it as coming from a menu.
    if (command != 0 && !(flags & TPM_NONOTIFY) && IsWindow(owner))
        PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
    return command != 0 ? TRUE : FALSE;
}

MenuTrackingHook SetMenuTrackingHook(MenuTrackingHook hook) {
    MenuTrackingHook previous = std::move(TrackingHook());
    TrackingHook() = std::move(hook);
    return previous;
}

// Sub-menus count as menus of their own until they are destroyed with their parent or directly.
int LiveMenuCount() {
    return static_cast<int>(Registry().menus.size());
}
