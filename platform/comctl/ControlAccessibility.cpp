/*
 * Gives screen readers and other assistive tools a view of two kinds of control: list views become
 * tables of headers and cells, and radio buttons get a name, a checked state and a press action.
 * Qt asks ControlInterface for an object's interface; the table then makes header and cell parts
 * on request, registers them with Qt and keeps their ids by child index. Parts reach their table
 * again through the view, so both directions depend on Qt returning one interface per view.
 * Changes to the model's shape discard the parts, because a stored row and column would then mean
 * something else. The factory has to be installed after the QApplication exists.
 */
#include "platform/comctl/ControlAccessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHeaderView>
#include <QPointer>
#include <QRadioButton>
#include <QTreeView>

#include <algorithm>
#include <unordered_map>

#include "platform/comctl/ListWidgets.h"
#include "platform/win/WindowWidgets.h"

namespace {

// Drops the ampersand that marks a shortcut letter and keeps the character after it, since the
// search resumes one place past the removal. "&Save" becomes "Save", and the doubled "A&&B"
// becomes "A&B" because the second ampersand has moved into the skipped place.
QString WithoutMnemonic(QString text) {
    for (qsizetype at = text.indexOf(u'&'); at >= 0 && at < text.size();
         at = text.indexOf(u'&', at + 1))
        text.remove(at, 1);
    return text;
}

class RadioButtonAccessible : public QAccessibleWidget {
public:
    explicit RadioButtonAccessible(QRadioButton* button)
        : QAccessibleWidget(button, QAccessible::RadioButton) {
        // Names the signal through which Qt works out which other objects this button controls.
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    QString text(QAccessible::Text kind) const override {
        // A name set explicitly on the widget wins; only without one does the caption, cleared of
        // its shortcut mark, stand in.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return WithoutMnemonic(Button()->text());
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = Button()->isChecked();
        return state;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        // Going through click() runs the same toggling and signals as a user's press. A disabled
        // button falls through to the base class, which does nothing for a disabled widget.
        if (action == pressAction() && Button()->isEnabled())
            Button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QRadioButton* Button() const { return static_cast<QRadioButton*>(widget()); }
};

// The table's state, the cells' state and SelectRow share this test, so what is announced agrees
// with how a selection request behaves.
bool MultiSelectable(const QAbstractItemView* view) {
    return view->selectionMode() == QAbstractItemView::ExtendedSelection ||
           view->selectionMode() == QAbstractItemView::MultiSelection;
}

// Takes an area in the widget's own coordinates. Only the corner needs mapping, as the size is the
// same on the screen.
QRect GlobalRect(const QWidget* widget, QRect area) {
    return QRect(widget->mapToGlobal(area.topLeft()), area.size());
}

// What a cell and a column header of a report view share: the view and the place in its table.
class ListTablePart : public QAccessibleInterface {
public:
    // Headers pass row -1, which lets one formula, (row + 1) * columns + column, number headers
    // and cells alike.
    ListTablePart(QAbstractItemView* view, int row, int column)
        : view(view), row(row), column(column) {}

    // A part has no QObject behind it, so Qt cannot find it by object; the table must register it
    // and later delete it by id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view ? view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        // Qt caches the interface of an object, so this gives the same table each time, which
        // indexOfChild relies on when it compares pointers.
        return view ? QAccessible::queryAccessibleInterface(view.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

    int Row() const { return row; }
    int Column() const { return column; }

protected:
    QAbstractItemModel* Model() const { return view ? view->model() : nullptr; }
    QHeaderView* Header() const {
        auto* tree = qobject_cast<QTreeView*>(view.data());
        return tree ? tree->header() : nullptr;
    }

    // Becomes null when the view is destroyed, so a part that outlives its view reports itself
    // invalid instead of reaching into freed memory.
    QPointer<QAbstractItemView> view;
    int row;
    int column;
};

// A column's header: its title, and the direction of the sort the header marks.
class ListHeaderAccessible : public ListTablePart {
public:
    ListHeaderAccessible(QAbstractItemView* view, int column) : ListTablePart(view, -1, column) {}

    bool isValid() const override { return Model() && column < Model()->columnCount(); }
    QString text(QAccessible::Text kind) const override {
        if (!isValid())
            return {};
        if (kind == QAccessible::Name)
            return Model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        if (kind == QAccessible::Description) {
            const QHeaderView* header = Header();
            // Only the column that carries a visible sort mark gets a description; for the others
            // it stays empty.
            if (header && header->isSortIndicatorShown() &&
                header->sortIndicatorSection() == column)
                return header->sortIndicatorOrder() == Qt::AscendingOrder
                           ? QStringLiteral("sorted ascending")
                           : QStringLiteral("sorted descending");
        }
        return {};
    }
    QRect rect() const override {
        const QHeaderView* header = Header();
        if (!isValid() || !header || header->isHidden())
            return {};
        // The section's position is relative to the header's viewport and already includes
        // horizontal scrolling, so it must be mapped from that viewport and not from the list.
        return GlobalRect(header->viewport(), QRect(header->sectionViewportPosition(column), 0,
                                                    header->sectionSize(column), header->height()));
    }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invalid = !isValid();
        return state;
    }
};

// One cell of a report view: its whole text as its name (however much of it the column shows).
class ListCellAccessible : public ListTablePart, public QAccessibleTableCellInterface {
public:
    using ListTablePart::ListTablePart;

    bool isValid() const override {
        return Model() && row < Model()->rowCount() && column < Model()->columnCount();
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // With two base classes the table-cell part lies at its own address. The cast must come
        // before the conversion to void*, or the caller would use the wrong base.
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }
    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name || !isValid())
            return {};
        return Index().data(Qt::DisplayRole).toString();
    }
    QRect rect() const override {
        return isValid() ? GlobalRect(view->viewport(), view->visualRect(Index())) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = isSelected();
        state.focused = view->hasFocus() && view->currentIndex().row() == row &&
                        view->currentIndex().column() == column;
        state.multiSelectable = MultiSelectable(view);
        return state;
    }

    bool isSelected() const override {
        // Selection is by whole rows, so the cells of a selected row all report themselves
        // selected, while focus belongs to the current cell alone.
        return isValid() && view->selectionModel() && view->selectionModel()->isRowSelected(row);
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column; }
    int rowIndex() const override { return row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QModelIndex Index() const { return Model()->index(row, column); }
};

// A list view's report view as a table: the column headers are its first children, then the
// cells row by row, as Qt's item views number the children of their accessibility events.
// Interfaces are made when asked for and dropped whenever the rows or columns change, so that
// none names another cell.
class ListViewAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit ListViewAccessible(QAbstractItemView* view)
        : QAccessibleWidget(view, QAccessible::Table) {
        // The view is the context of these connections, so they end when it is destroyed. Each
        // signal can shift or remove the row or column that an existing part stands for.
        auto forget = [this] { ForgetParts(); };
        if (QAbstractItemModel* model = view->model()) {
            QObject::connect(model, &QAbstractItemModel::modelReset, view, forget);
            QObject::connect(model, &QAbstractItemModel::rowsInserted, view, forget);
            QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, forget);
            QObject::connect(model, &QAbstractItemModel::columnsInserted, view, forget);
            QObject::connect(model, &QAbstractItemModel::columnsRemoved, view, forget);
            QObject::connect(model, &QAbstractItemModel::layoutChanged, view, forget);
        }
    }
    ~ListViewAccessible() override { ForgetParts(); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The extra row is the headers: 3 rows of 4 columns give 16 children, 0 to 3 being headers and
    // 4 to 15 cells.
    int childCount() const override { return (rowCount() + 1) * columnCount(); }
    QAccessibleInterface* child(int index) const override {
        const int columns = columnCount();
        if (index < 0 || index >= childCount() || columns == 0)
            return nullptr;
        auto found = parts.find(index);
        if (found != parts.end())
            return QAccessible::accessibleInterface(found->second);
        // With 4 columns, index 2 gives row -1, column 2, a header; index 9 gives 9 / 4 - 1 = 1
        // and 9 % 4 = 1, the cell at row 1, column 1.
        const int row = index / columns - 1;
        const int column = index % columns;
        QAccessibleInterface* made = nullptr;
        if (row < 0)
            made = new ListHeaderAccessible(View(), column);
        else
            made = new ListCellAccessible(View(), row, column);
        // Registration hands the interface to Qt's cache, which then owns it. Keeping the id makes
        // later requests for this index return the same object until ForgetParts runs.
        parts.emplace(index, QAccessible::registerAccessibleInterface(made));
        return made;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child || child->parent() != this)
            return -1;
        // The role is checked before the cast below, which is valid only for the header and cell
        // parts made by child().
        if (child->role() != QAccessible::Cell && child->role() != QAccessible::ColumnHeader)
            return -1;
        const auto* part = static_cast<const ListTablePart*>(child);
        // Reverses child(): with 4 columns, row 1 and column 1 give 2 * 4 + 1 = 9.
        return (part->Row() + 1) * columnCount() + part->Column();
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = View()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = View()->indexAt(local);
        if (index.isValid())
            return cellAt(index.row(), index.column());
        // The view finds only cells, so headers are tried by their screen rectangles. A hidden
        // header has an empty rectangle and never matches.
        for (int column = 0; column < columnCount(); ++column) {
            QAccessibleInterface* header = child(column);
            if (header->rect().contains(x, y))
                return header;
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = View()->currentIndex();
        return View()->hasFocus() && current.isValid() ? cellAt(current.row(), current.column())
                                                       : nullptr;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.multiSelectable = MultiSelectable(View());
        return state;
    }

    // The table.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        // Both bounds matter because the index is flat: row -1 would land on a header, and column
        // 4 of a 4-column table on the next row's first cell.
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return nullptr;
        return child((row + 1) * columnCount() + column);
    }
    // A plain product is enough because rows are selected whole.
    int selectedCellCount() const override { return selectedRowCount() * columnCount(); }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        for (int row : selectedRows())
            for (int column = 0; column < columnCount(); ++column)
                cells.append(cellAt(row, column));
        return cells;
    }
    QString columnDescription(int column) const override {
        QAccessibleInterface* header = column >= 0 ? child(column) : nullptr;
        return header ? header->text(QAccessible::Name) : QString();
    }
    QString rowDescription(int) const override { return {}; }
    // Columns are never selected on their own here, so the column queries answer none and the
    // requests to change them are refused.
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override {
        return View()->selectionModel()
                   ? static_cast<int>(View()->selectionModel()->selectedRows().size())
                   : 0;
    }
    int columnCount() const override {
        return View()->model() ? View()->model()->columnCount() : 0;
    }
    int rowCount() const override { return View()->model() ? View()->model()->rowCount() : 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override {
        QList<int> rows;
        if (QItemSelectionModel* selection = View()->selectionModel())
            for (const QModelIndex& index : selection->selectedRows())
                rows.append(index.row());
        // The selection model returns rows in no promised order; sorting gives callers the order
        // on screen.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override {
        return View()->selectionModel() && View()->selectionModel()->isRowSelected(row);
    }
    bool selectRow(int row) override { return SelectRow(row, QItemSelectionModel::Select); }
    bool unselectRow(int row) override { return SelectRow(row, QItemSelectionModel::Deselect); }
    bool selectColumn(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Qt calls this when a table change event is sent, a second route to the same clearing as the
    // model's signals.
    void modelChange(QAccessibleTableModelChangeEvent*) override { ForgetParts(); }

    QAccessibleInterface* HeaderOf(int column) const { return child(column); }

private:
    QAbstractItemView* View() const { return static_cast<QAbstractItemView*>(widget()); }
    // Returns false for a row out of range or a view without a selection model, and leaves the
    // selection alone then.
    bool SelectRow(int row, QItemSelectionModel::SelectionFlag how) {
        QItemSelectionModel* selection = View()->selectionModel();
        if (!selection || row < 0 || row >= rowCount())
            return false;
        // A list that selects one row at a time gives up the others.
        const QItemSelectionModel::SelectionFlags flags =
            how == QItemSelectionModel::Select && !MultiSelectable(View())
                ? QItemSelectionModel::ClearAndSelect
                : how;
        ScopedQtDispatch dispatch;
        // Column 0 stands for the row, and the Rows flag widens the change to all its columns,
        // which isRowSelected needs to report the row as selected.
        selection->select(View()->model()->index(row, 0), flags | QItemSelectionModel::Rows);
        return true;
    }
    // Deleting by id also removes each part from Qt's cache. Pointers obtained earlier from
    // child() or cellAt() dangle afterwards, so don't keep one across a change of the model.
    void ForgetParts() {
        for (const auto& [index, id] : parts)
            QAccessible::deleteAccessibleInterface(id);
        parts.clear();
    }

    // Keyed by flat child index, whose meaning depends on the column count. Mutable because the
    // const child() fills it on demand.
    mutable std::unordered_map<int, QAccessible::Id> parts;
};

// Defined down here because it needs the complete table class. The cast relies on ControlInterface
// having made the view's interface.
QList<QAccessibleInterface*> ListCellAccessible::columnHeaderCells() const {
    auto* table = static_cast<ListViewAccessible*>(parent());
    QAccessibleInterface* header = table ? table->HeaderOf(column) : nullptr;
    return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
}

QAccessibleInterface* ControlInterface(const QString& /*className*/, QObject* object) {
    if (auto* view = dynamic_cast<ListTreeView*>(object))
        return new ListViewAccessible(view);
    // Every radio button of the platform is one of its radio button controls.
    if (auto* radio = qobject_cast<QRadioButton*>(object))
        return new RadioButtonAccessible(radio);
    // Null tells Qt to go on to its other factories, so the remaining widgets keep their standard
    // interfaces.
    return nullptr;
}

} // namespace

// Qt asks the most recently installed factory first, so this must run after Qt's own widget
// factory is in place. Repeated calls do nothing.
void InstallControlAccessibility() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(ControlInterface);
}

// A null widget is ignored. For a radio button, a name given here replaces the one taken from its
// caption.
void SetControlAccessibleName(QWidget* widget, const QString& name) {
    if (widget)
        widget->setAccessibleName(name);
}
