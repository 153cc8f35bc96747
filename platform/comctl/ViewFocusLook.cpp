#include "platform/comctl/ViewFocusLook.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace {

struct SelectionColours {
    QBrush back;
    QBrush text;
};

// The desktop's colours for a selection in a view without the focus: the style's inactive
// highlight where it has one of its own, else the button face, as classic desktops draw it.
SelectionColours InactiveSelection(const QPalette& standard) {
    if (standard.brush(QPalette::Inactive, QPalette::Highlight) !=
        standard.brush(QPalette::Active, QPalette::Highlight))
        return {standard.brush(QPalette::Inactive, QPalette::Highlight),
                standard.brush(QPalette::Inactive, QPalette::HighlightedText)};
    return {standard.brush(QPalette::Active, QPalette::Button),
            standard.brush(QPalette::Active, QPalette::ButtonText)};
}

void SetSelectionColours(QPalette& colours, QPalette::ColorGroup group,
                         const SelectionColours& selection) {
    colours.setBrush(group, QPalette::Highlight, selection.back);
    colours.setBrush(group, QPalette::HighlightedText, selection.text);
}

} // namespace

void ApplySelectionLook(QAbstractItemView& view, bool showSelectionAlways) {
    const QPalette standard = QApplication::palette(&view);
    const SelectionColours focused{standard.brush(QPalette::Active, QPalette::Highlight),
                                   standard.brush(QPalette::Active, QPalette::HighlightedText)};
    const SelectionColours hidden{standard.brush(QPalette::Active, QPalette::Base),
                                  standard.brush(QPalette::Active, QPalette::Text)};
    const SelectionColours unfocused = showSelectionAlways ? InactiveSelection(standard) : hidden;
    QPalette colours = view.palette();
    // An inactive window has no focus widget: its views always show the unfocused look.
    SetSelectionColours(colours, QPalette::Active, view.hasFocus() ? focused : unfocused);
    SetSelectionColours(colours, QPalette::Inactive, unfocused);
    if (colours == view.palette())
        return;
    view.setPalette(colours);
    view.viewport()->update();
}

void PaintFocusFrame(QAbstractItemView& view) {
    QPainter painter(&view);
    QPen pen(QApplication::palette(&view).color(QPalette::Active, QPalette::Highlight));
    pen.setWidth(1);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRect frame = view.rect();
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
}
