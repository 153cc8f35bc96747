#pragma once
// Pop-up menus. A menu is a platform object behind an opaque handle (never reused, so a
// destroyed menu's handle stays invalid); it holds items with a command identifier, a text,
// state bits and, for a sub-menu, the sub-menu's handle. TrackPopupMenu shows it as a real Qt
// menu in its own modal loop and tells its owner window as a menu would: WM_INITMENUPOPUP for the
// menu and for each sub-menu before it opens.

#include <functional>

#include "platform/win/BaseTypes.h"

// Item flags (AppendMenuW, InsertMenuW) and states (GetMenuState).
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_OWNERDRAW = 0x0100;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MFS_DEFAULT = 0x1000;

// GetMenuDefaultItem.
inline constexpr UINT GMDI_USEDISABLED = 0x0001;
inline constexpr UINT GMDI_GOINTOPOPUPS = 0x0002;

// TrackPopupMenu.
inline constexpr UINT TPM_LEFTBUTTON = 0x0000;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

HMENU CreatePopupMenu();
// Destroys the menu and its sub-menus.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// `item` is the command identifier, or with MF_POPUP the sub-menu's handle, which the menu then
// owns. MF_SEPARATOR items have no text.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text);
// Inserts before the item at `position` (MF_BYPOSITION; past the end appends) or before the item
// with that command (MF_BYCOMMAND).
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text);
BOOL RemoveMenu(HMENU menu, UINT item, UINT flags);
int GetMenuItemCount(HMENU menu);
// The command of the item at `position`; -1 (as UINT) for a sub-menu or no item.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// The item's state bits (MF_GRAYED, MF_DISABLED, MF_SEPARATOR, MF_POPUP, MFS_DEFAULT), or -1
// (as UINT) when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Copies the item's text (cut to bufferLength - 1) and returns its length; with no buffer, the
// length alone. 0 when there is no such item.
int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int bufferLength, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
// Makes one item the default (shown in bold); -1 (as UINT) clears it.
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
// The default item's command (or position with byPosition), -1 (as UINT) when none. Disabled
// items count only with GMDI_USEDISABLED; GMDI_GOINTOPOPUPS looks into a default sub-menu.
UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags);

// Shows the menu at the screen point (for (-1, -1): at the mouse pointer) and runs its modal
// loop until the user picks an item or dismisses the menu. With TPM_RETURNCMD the result is the
// chosen command, 0 when dismissed; otherwise WM_COMMAND goes to the owner (unless
// TPM_NONOTIFY) and the result is TRUE when a command was chosen. 0 for a bad menu or owner.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* rect);

// Test support: while set, TrackPopupMenu asks the hook instead of showing a menu. The hook
// runs in the menu's place (after WM_INITMENUPOPUP reached the owner) and answers the command
// the user would have chosen, 0 for a dismissal. An empty hook restores the real menu. Returns
// the hook it replaces.
using MenuTrackingHook = std::function<UINT(HMENU menu, POINT position, HWND owner)>;
MenuTrackingHook SetMenuTrackingHook(MenuTrackingHook hook);
// The number of live menus (tests check that none is left behind).
int LiveMenuCount();
