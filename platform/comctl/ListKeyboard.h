#pragma once
// Internal to platform/comctl: the list view's own keys. A navigation key without Shift or Ctrl
// makes the row it reaches the focused and only selected row; Qt's views do that themselves
// except when the row reached is the focused one, which is left here. Typed characters find
// rows by the start of their text (ListTypeAhead) with the interval Qt's views use for their
// keyboard search, as the tree view's does. Keys with Shift or Ctrl stay Qt's: they extend the
// selection or move the focus alone.

#include "platform/comctl/ListTypeAhead.h"
#include "platform/win/BaseTypes.h"

class QAbstractItemView;

class ListKeyboard {
public:
    explicit ListKeyboard(HWND window) : window(window) {}

    // Whether the key was dealt with here; `view` shows the rows, in report view or not. The
    // window may be gone on return (a notification's receiver may destroy it).
    bool KeyDown(WPARAM key, QAbstractItemView* view, bool reportView);
    bool Char(WPARAM character, QAbstractItemView* view);

private:
    // Makes the row focused, the only selected one and visible.
    static void Reach(HWND window, QAbstractItemView* view, int row);
    bool RowStartsWith(int row, std::u16string_view prefix) const;

    HWND window;
    ListTypeAhead typeAhead;
};
