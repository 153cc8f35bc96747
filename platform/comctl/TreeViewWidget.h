#pragma once
// The Qt view of a tree-view window. It draws the expand buttons only where the window's styles
// ask for them and tells where the parts of an item lie, for hit tests and item rects. It never
// expands or collapses an item by itself: the control does that after its notifications.

#include <QTreeView>

#include "platform/comctl/ViewFocusLook.h"

#include "platform/win/BaseTypes.h"

struct TreeItemParts {
    QRect row;    // the whole row across the viewport
    QRect button; // the indentation step that holds the expand button
    QRect icon;
    QRect label; // the text itself
};

class TreeViewWidget : public FocusShowingView<QTreeView> {
public:
    TreeViewWidget(DWORD style, QWidget* parent);

    void SetControlStyle(DWORD style);
    DWORD ControlStyle() const { return controlStyle; }

    // A view that was never shown lays out its viewport only now, so that geometry answers hold.
    void EnsureLaidOut();

    // Viewport coordinates; an empty result for an index that is not laid out.
    TreeItemParts PartsOf(const QModelIndex& index);
    // The item of the row at a viewport height, wherever the point lies across the row.
    QModelIndex RowAt(int y);

protected:
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;

private:
    DWORD controlStyle;
};
