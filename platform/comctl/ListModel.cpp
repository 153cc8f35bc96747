/*
 * Qt's views pull counts, cell contents and header titles through the overrides, which look the
 * row or column up in the control at each call. In the other direction, RowChanged, CellChanged
 * and HeadersChanged emit the signals that make views ask again. Once Detach has cleared the
 * control pointer, the counts are 0 and the lookups return empty values.
 */
#include "platform/comctl/ListModel.h"

#include <QPainter>
#include <QPixmap>

#include "platform/comctl/Header.h"
#include "platform/comctl/ListViewControl.h"
#include "platform/win/ImageListQt.h"

namespace {

// A cut item's icon is drawn faded, as a cut file in a file manager.
QPixmap Ghosted(const QPixmap& pixmap) {
    QPixmap faded(pixmap.size());
    // Set before painting, as the painter works in logical units: a 32-pixel pixmap with ratio 2
    // draws 16 units wide, and without the same ratio here it would fill only a quarter of the
    // copy.
    faded.setDevicePixelRatio(pixmap.devicePixelRatio());
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(0.5);
    painter.drawPixmap(0, 0, pixmap);
    return faded;
}

} // namespace

ListModel::ListModel(ListViewControl* control, QObject* parent)
    : QAbstractTableModel(parent), control(control) {}

// The pointer is cleared between the two reset signals, so views that read the model again after
// the reset find it empty and no longer reach the control.
void ListModel::Detach() {
    beginResetModel();
    control = nullptr;
    endResetModel();
}

int ListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children in a table.
    return parent.isValid() || !control ? 0 : control->ModelRowCount();
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !control ? 0 : control->ModelColumnCount();
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!control || !index.isValid())
        return {};
    const ListRow* row = control->RowAt(index.row());
    if (!row)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const ListCellText text = row->texts.Text(control->SubItemOfColumn(index.column()));
        const auto length = static_cast<qsizetype>(text.size());
        return text.IsWide() ? QString::fromUtf16(text.Wide(), length)
                             : QString::fromLatin1(text.Narrow(), length);
    }
    case Qt::DecorationRole: {
        // Only the first column carries the icon; a negative image index means the row has none.
        if (index.column() != 0 || row->image < 0)
            return {};
        const HIMAGELIST list = control->ShownImageList();
        if (!list)
            return {};
        // The overlay's index sits in bits 8 to 11 of the state, so 0x0200 gives overlay 2.
        const int overlay = static_cast<int>((row->state & LVIS_OVERLAYMASK) >> 8);
        QPixmap pixmap = ImageListPixmap(list, row->image, overlay);
        if (pixmap.isNull())
            return {};
        return (row->state & LVIS_CUT) ? Ghosted(pixmap) : pixmap;
    }
    case Qt::TextAlignmentRole: {
        if (control->IconMode())
            return {};
        const ListColumn* column = control->ColumnAt(index.column());
        return QVariant::fromValue(AlignmentOfFormat(column ? column->format : HDF_LEFT));
    }
    default:
        return {};
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!control || orientation != Qt::Horizontal)
        return {};
    const ListColumn* column = control->ColumnAt(section);
    if (!column)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromStdU16String(column->title);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(AlignmentOfFormat(column->format));
    return {};
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
           Qt::ItemNeverHasChildren;
}

void ListModel::RowChanged(int row) {
    // The last column is kept at 0 or above, so a column count of 0 doesn't ask for column -1.
    emit dataChanged(index(row, 0), index(row, std::max(columnCount(QModelIndex()) - 1, 0)));
}

void ListModel::CellChanged(int row, int column) {
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell);
}

void ListModel::HeadersChanged(int first, int last) {
    emit headerDataChanged(Qt::Horizontal, first, last);
}
