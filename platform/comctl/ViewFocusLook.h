#pragma once
// Internal to platform/comctl: how the item views show the keyboard focus and their selection,
// as the desktop's views do. A focused view draws its frame in the highlight colour. Its
// selection shows in the highlight colours while it has the focus; without the focus it shows
// in the inactive selection colours when the control's show-selection-always style is set, and
// not at all otherwise. Qt's own inactive colours follow the window, not the focus, so each
// view switches its palette as the focus comes and goes.

#include <QAbstractItemView>
#include <QEvent>
#include <QFocusEvent>

// Sets the highlight roles of the view's palette for its present focus.
void ApplySelectionLook(QAbstractItemView& view, bool showSelectionAlways);
// Draws the focus frame over the view's own frame; call after the view painted its frame.
void PaintFocusFrame(QAbstractItemView& view);

template <typename View>
class FocusShowingView : public View {
public:
    using View::View;

    void SetShowSelectionAlways(bool on) {
        showSelectionAlways = on;
        ApplySelectionLook(*this, showSelectionAlways);
    }
    bool ShowsSelectionAlways() const { return showSelectionAlways; }

protected:
    bool event(QEvent* event) override {
        const bool handled = View::event(event);
        if (event->type() == QEvent::Paint && this->hasFocus())
            PaintFocusFrame(*this);
        else if (event->type() == QEvent::ApplicationPaletteChange)
            ApplySelectionLook(*this, showSelectionAlways);
        return handled;
    }
    void focusInEvent(QFocusEvent* event) override {
        View::focusInEvent(event);
        ApplySelectionLook(*this, showSelectionAlways);
    }
    void focusOutEvent(QFocusEvent* event) override {
        View::focusOutEvent(event);
        ApplySelectionLook(*this, showSelectionAlways);
    }

private:
    bool showSelectionAlways = false;
};
