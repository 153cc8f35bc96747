#include "platform/comctl/ListKeyboard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QPointer>
#include <QString>

#include <chrono>
#include <optional>

#include "platform/comctl/ViewRecords.h"
#include "platform/win/WindowApi.h"

namespace {

// Qt keeps a view's cursor moves to its subclasses; the moves know each view's layout (rows,
// icon grids, pages).
struct CursorMoves : QAbstractItemView {
    // The index a navigation key reaches (invalid without rows); none for other keys.
    static std::optional<QModelIndex> Reached(QAbstractItemView* view, WPARAM key) {
        const std::optional<CursorAction> action = ActionOf(key);
        if (!action)
            return std::nullopt;
        return (view->*&CursorMoves::moveCursor)(*action, Qt::NoModifier);
    }

private:
    static std::optional<CursorAction> ActionOf(WPARAM key) {
        switch (key) {
        case VK_UP:
            return MoveUp;
        case VK_DOWN:
            return MoveDown;
        case VK_LEFT:
            return MoveLeft;
        case VK_RIGHT:
            return MoveRight;
        case VK_HOME:
            return MoveHome;
        case VK_END:
            return MoveEnd;
        case VK_PRIOR:
            return MovePageUp;
        case VK_NEXT:
            return MovePageDown;
        default:
            return std::nullopt;
        }
    }
};

std::int64_t NowInMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int FocusedRow(HWND window) {
    return static_cast<int>(
        SendMessageW(window, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

} // namespace

bool ListKeyboard::KeyDown(WPARAM key, QAbstractItemView* view, bool reportView) {
    if (!view || GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0)
        return false;
    // Across a report view's columns the arrows scroll.
    if (reportView && (key == VK_LEFT || key == VK_RIGHT))
        return false;
    // Qt's own move selects the reached row alone (and keeps its anchor for Shift) unless the
    // move stays where it is.
    const std::optional<QModelIndex> reached = CursorMoves::Reached(view, key);
    if (!reached || !reached->isValid() || *reached != view->currentIndex())
        return false;
    Reach(window, view, reached->row());
    return true;
}

bool ListKeyboard::Char(WPARAM character, QAbstractItemView* view) {
    const auto typed = static_cast<char16_t>(character);
    const std::int64_t now = NowInMilliseconds();
    const std::int64_t interval = QApplication::keyboardInputInterval();
    // Control characters are keys of their own, as are letters with Ctrl; a space only
    // continues what is being typed.
    if (!view || typed < u' ' || typed == 0x7F || GetKeyState(VK_CONTROL) < 0 ||
        (typed == u' ' && !typeAhead.Continues(now, interval)))
        return false;
    const int count = static_cast<int>(SendMessageW(window, LVM_GETITEMCOUNT, 0, 0));
    const int row = typeAhead.Type(
        typed, now, interval, FocusedRow(window), count,
        [this](int at, std::u16string_view prefix) { return RowStartsWith(at, prefix); });
    if (row >= 0)
        Reach(window, view, row);
    return true;
}

bool ListKeyboard::RowStartsWith(int row, std::u16string_view prefix) const {
    // Only as much of the text as the prefix is long.
    std::u16string start(prefix.size() + 1, u'\0');
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = start.data();
    item.cchTextMax = static_cast<int>(start.size());
    const auto length = static_cast<qsizetype>(SendMessageW(
        window, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
    if (length < static_cast<qsizetype>(prefix.size()))
        return false;
    return QString::fromUtf16(start.data(), length)
               .compare(QString::fromUtf16(prefix.data(), static_cast<qsizetype>(prefix.size())),
                        Qt::CaseInsensitive) == 0;
}

void ListKeyboard::Reach(HWND window, QAbstractItemView* view, int row) {
    // Through Qt's selection model as a click would select: the rows whose state changes hear
    // of it, each once.
    const QPointer<QAbstractItemView> shown(view);
    const QModelIndex index = view->model()->index(row, 0);
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    if (IsWindow(window) && shown)
        shown->scrollTo(index);
}
