#pragma once
// Drops played at windows that accept item drops (AcceptItemDrops) through the Qt events a real
// drag delivers, and drags answered through the drag hook: what the tests need of a user's
// hand.

#include <QMimeData>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/shellapi/commands/ItemDragTestHooks.h"
#include "platform/win/BaseTypes.h"

// A drag of another program's: these URI lines as a text/uri-list.
std::unique_ptr<QMimeData> UriListData(const std::vector<std::string>& uris);

struct DropOutcome {
    bool entered = false; // the window's verdict as the drag entered it
    bool taken = false;   // the drop was taken
};
// The drag enters the window's drop area at its middle, moves, and is dropped there, or, with
// `leave`, leaves again (as Escape or the pointer moving on would end it).
DropOutcome PlayDrop(HWND target, const QMimeData& data, bool leave = false);

// While it lives, DoDragItemPaths hands its drags to `answer` in the user's place.
class ScopedDragAnswer {
public:
    explicit ScopedDragAnswer(ItemDragHook answer) : previous(SetItemDragHook(std::move(answer))) {}
    ~ScopedDragAnswer() { SetItemDragHook(std::move(previous)); }
    ScopedDragAnswer(const ScopedDragAnswer&) = delete;
    ScopedDragAnswer& operator=(const ScopedDragAnswer&) = delete;

private:
    ItemDragHook previous;
};
