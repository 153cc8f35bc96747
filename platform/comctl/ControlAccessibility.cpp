/*
 * Gives Qt's accessibility layer its own interfaces for radio buttons and for ListTreeView, and
 * leaves other objects to Qt. ControlInterface is the factory that Qt calls with an object; it
 * picks the interface class by the object's type. A ListViewAccessible hands out one
 * ListRowAccessible per row on request and registers it with Qt, keeping just the id. Rows hold a
 * guarded view pointer and a row number and read the model anew on each call. When the model's
 * rows change, or the view's interface goes away, the registered row interfaces are deleted by id.
 */
#include "platform/comctl/ControlAccessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QRadioButton>

#include <unordered_map>

#include "platform/comctl/ListWidgets.h"

namespace {

// Removes the mnemonic marks but keeps a doubled ampersand as one. The search resumes one past the
// removal, so the second of a pair is stepped over: "Save && E&xit" becomes "Save & Exit".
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
        // Tells Qt that clicked(bool) is the signal by which this button controls other objects,
        // which it uses when reporting relations.
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    QString text(QAccessible::Text kind) const override {
        // A name set explicitly on the widget wins over the button's label.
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
    // A press goes through click(), so the control's own click handler sets the check, clears the
    // group and notifies the parent, as with the mouse. On a disabled button the action falls to
    // the base class.
    void doAction(const QString& action) override {
        if (action == pressAction() && Button()->isEnabled())
            Button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QRadioButton* Button() const { return static_cast<QRadioButton*>(widget()); }
};

// One row of a report view, named by its first column.
class ListRowAccessible : public QAccessibleInterface {
public:
    ListRowAccessible(QAbstractItemView* view, int row) : view(view), row(row) {}

    // False once the view is gone or the model has shrunk to this row or below. The methods that
    // use Index() test this first.
    bool isValid() const override {
        return view && view->model() && row < view->model()->rowCount();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view ? view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name || !isValid())
            return {};
        return Index().data(Qt::DisplayRole).toString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        // The first column's rectangle is widened to the whole viewport, so that the row is hit
        // and outlined as one item. QRect's right edge is inclusive: a viewport 200 wide gives 0
        // to 199. The result is in screen coordinates.
        QRect area = view->visualRect(Index());
        area.setLeft(0);
        area.setRight(view->viewport()->width() - 1);
        return QRect(view->viewport()->mapToGlobal(area.topLeft()), area.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = view->selectionModel() && view->selectionModel()->isRowSelected(row);
        state.focused = view->hasFocus() && view->currentIndex().row() == row;
        state.multiSelectable =
            view->selectionMode() == QAbstractItemView::ExtendedSelection ||
            view->selectionMode() == QAbstractItemView::MultiSelection;
        return state;
    }

    int Row() const { return row; }

private:
    // Needs a live view and model, so call it only after isValid().
    QModelIndex Index() const { return view->model()->index(row, 0); }

    // Becomes null when the view is destroyed, so a row interface that a client still holds
    // reports itself invalid.
    QPointer<QAbstractItemView> view;
    int row;
};

// A list view's report view: a list of rows. Row interfaces are made when asked for and
// dropped whenever the rows change, so that none names another row.
class ListViewAccessible : public QAccessibleWidget {
public:
    explicit ListViewAccessible(QAbstractItemView* view)
        : QAccessibleWidget(view, QAccessible::List) {
        auto forget = [this] { ForgetRows(); };
        // These signals can change which record a row number stands for. Plain data changes need
        // no signal here, because rows read their text from the model when asked. The model is
        // taken once, so the view must have it before its interface is made.
        if (QAbstractItemModel* model = view->model()) {
            QObject::connect(model, &QAbstractItemModel::modelReset, view, forget);
            QObject::connect(model, &QAbstractItemModel::rowsInserted, view, forget);
            QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, forget);
            QObject::connect(model, &QAbstractItemModel::layoutChanged, view, forget);
        }
    }
    ~ListViewAccessible() override { ForgetRows(); }

    int childCount() const override {
        return View()->model() ? View()->model()->rowCount() : 0;
    }
    // Asking twice for row 3 gives the same interface: the first call registers it and stores its
    // id, the second finds it through that id. Registration passes ownership to Qt, so it must not
    // be deleted directly.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        auto found = rows.find(index);
        if (found != rows.end())
            return QAccessible::accessibleInterface(found->second);
        auto* made = new ListRowAccessible(View(), index);
        rows.emplace(index, QAccessible::registerAccessibleInterface(made));
        return made;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // The role and parent are checked before the static_cast, which itself checks nothing. A
        // foreign interface yields -1.
        if (!child || child->role() != QAccessible::ListItem || child->parent() != this)
            return -1;
        return static_cast<const ListRowAccessible*>(child)->Row();
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // Screen readers pass screen coordinates while indexAt expects viewport ones. A point
        // below the last row gives an invalid index and so null.
        const QPoint local = View()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = View()->indexAt(local);
        return index.isValid() ? child(index.row()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = View()->currentIndex();
        return View()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.multiSelectable =
            View()->selectionMode() == QAbstractItemView::ExtendedSelection ||
            View()->selectionMode() == QAbstractItemView::MultiSelection;
        return state;
    }

private:
    QAbstractItemView* View() const { return static_cast<QAbstractItemView*>(widget()); }
    // Deleting by id frees the interfaces as well as their registration. The map must then be
    // emptied, or child() would look up dead ids.
    void ForgetRows() {
        for (const auto& [row, id] : rows)
            QAccessible::deleteAccessibleInterface(id);
        rows.clear();
    }

    // Row number to Qt's id for its interface; mutable because child() is const but fills it on
    // demand.
    mutable std::unordered_map<int, QAccessible::Id> rows;
};

// Asks Qt for the view's registered interface rather than making another, so indexOfChild can
// compare the result with this.
QAccessibleInterface* ListRowAccessible::parent() const {
    return view ? QAccessible::queryAccessibleInterface(view.data()) : nullptr;
}

QAccessibleInterface* ControlInterface(const QString& /*className*/, QObject* object) {
    if (auto* view = dynamic_cast<ListTreeView*>(object))
        return new ListViewAccessible(view);
    // Every radio button of the platform is one of its radio button controls.
    if (auto* radio = qobject_cast<QRadioButton*>(object))
        return new RadioButtonAccessible(radio);
    // Null lets Qt go on to its other factories.
    return nullptr;
}

} // namespace

void InstallControlAccessibility() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Qt asks the factory installed last first, so these interfaces take precedence over the ones
    // already known at this moment.
    QAccessible::installFactory(ControlInterface);
}

void SetControlAccessibleName(QWidget* widget, const QString& name) {
    if (widget)
        widget->setAccessibleName(name);
}
