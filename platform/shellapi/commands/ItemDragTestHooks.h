#pragma once
// Test support: while set, DoDragItemPaths hands its drag to the hook instead of the desktop.
// The hook plays the user's part with the drag's data (dropping it on a window, say, by the Qt
// events of a drop) and answers the effect; an empty hook restores the real drag. Returns the
// hook it replaces.

#include <functional>

#include "platform/win/BaseTypes.h"

class QMimeData;

using ItemDragHook = std::function<DWORD(HWND source, const QMimeData& data)>;
ItemDragHook SetItemDragHook(ItemDragHook hook);
