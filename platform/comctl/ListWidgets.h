#pragma once
// Internal to platform/comctl: the Qt widgets of a list view. The tree view shows report view
// and is the window's widget; the icon view lies over it in the icon, small-icon and list views.
// Both paint through ListDelegate, which asks the parent for custom drawing per row and cell.
// In report view a press on a row that becomes a drag is the parent's to run (LVN_BEGINDRAG,
// ListViewDrag.h).

#include <QListView>
#include <QStyledItemDelegate>
#include <QTreeView>

#include "platform/comctl/ViewFocusLook.h"

class ListViewControl;

class ListTreeView : public FocusShowingView<QTreeView> {
public:
    explicit ListTreeView(QWidget* parent);

    ListViewControl* control = nullptr;
    // The view that lies over this one, or null.
    QWidget* overlay = nullptr;

    void RefreshGeometries() { updateGeometries(); }
    int ContentWidthOfColumn(int column) const { return sizeHintForColumn(column); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
};

class ListIconView : public FocusShowingView<QListView> {
public:
    explicit ListIconView(QWidget* parent);

    ListViewControl* control = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class ListDelegate : public QStyledItemDelegate {
public:
    ListDelegate(ListViewControl* control, QObject* parent);

    ListViewControl* control;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // Tips show the cells' cut texts (CutTextTips.h).
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};
