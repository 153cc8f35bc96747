#pragma once
// Items' paths dragged out of a window and dropped onto windows, over the desktop's drag and
// drop.
//
// A drag offers what "Copy Location" puts on the clipboard (ItemClipboard.h): a text/uri-list
// percent-encoded from the paths' exact bytes, and the paths as text, one a line. It offers them
// as a copy only, so that no program taking the drop moves or deletes the items.
//
// A window that accepts item drops (AcceptItemDrops) asks its parent with WM_NOTIFY, an
// NMITEMDROP record and one of two codes:
//   NM_ITEMDRAGENTER  a drag carrying a text/uri-list entered the window. Non-zero answers that a
//                     drop would do something: the pointer shows a copy while the drag stays
//                     over the window, else that nothing can be dropped, and a drop is then
//                     refused without a notification. Asked once per entry, not per move.
//   NM_ITEMDROP       the items were dropped on the window, which the parent had accepted; it
//                     carries the drop out now. Non-zero answers that it took the drop (the
//                     drag's source learns DROPEFFECT_COPY), 0 that it did not.
// Both come while the drag is under way (for a drag of this process's, inside its
// DoDragItemPaths): the parent may change its windows but must not end them or start a modal
// loop. The record and its paths live only during the notification.

#include "platform/shellapi/ShellTypes.h"
#include "platform/win/MessageCodes.h"

struct NMITEMDROP {
    NMHDR hdr;
    // The window whose DoDragItemPaths began the drag, when it is this process's and alive;
    // null for a drag from another program.
    HWND hwndSource;
    // The pointer, in the client coordinates of the window dropped on.
    POINT pt;
    UINT cItems;
    // Per item its file-system path (non-UTF-8 bytes as U+DC80..U+DCFF), or null for an item
    // that is no file of this computer (another URI scheme, another host).
    const LPCWSTR* ppszPaths;
};

// Drags the items at these absolute file-system paths from `source`, which must be a live
// window, until the user drops them or gives up (Escape, or a release where nothing takes them).
// DROPEFFECT_COPY when a window or program took them, DROPEFFECT_NONE otherwise or without
// paths.
DWORD DoDragItemPaths(HWND source, UINT count, const LPCWSTR* paths);

// Makes the window offer dragged items to its parent as above (for a scrolled view, over its
// visible area), or stop. FALSE for a window that is not alive.
BOOL AcceptItemDrops(HWND window, BOOL accept);
