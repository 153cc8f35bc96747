// The list view's custom-draw pass: per paint, NM_CUSTOMDRAW to the parent before and after,
// and per row and cell the colours it gives, asked once per row and once per cell.

#include <QRect>

#include "platform/comctl/ListViewControl.h"
#include "platform/comctl/ViewSupport.h"

// ---- Custom draw --------------------------------------------------------------------------

void ListViewControl::BeginPaintPass(const QRect& area) {
    // No row has index -1, so the first cell drawn in this pass makes CellLook ask the parent
    // about its row.
    passRow = -1;
    // Cleared before the send, so a cell drawn while the parent is still answering gets the
    // default look.
    paintAnswer = 0;
    NMLVCUSTOMDRAW draw{};
    draw.nmcd.dwDrawStage = CDDS_PREPAINT;
    // QRect's right and bottom are the last pixels inside, while RECT's lie one past them: a 100
    // by 20 area at the origin becomes {0, 0, 100, 20}.
    draw.nmcd.rc = {area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    draw.clrText = TextColour();
    draw.clrTextBk = BackColour();
    paintAnswer = SendNotification(window, NM_CUSTOMDRAW, &draw.nmcd.hdr);
}

void ListViewControl::EndPaintPass(const QRect& area) {
    // The answer is copied and the pass closed first, so no member is touched after the
    // notification, whose receiver may destroy the control.
    const LRESULT answer = paintAnswer;
    passRow = -1;
    paintAnswer = 0;
    if (answer & CDRF_NOTIFYPOSTPAINT) {
        NMLVCUSTOMDRAW draw{};
        draw.nmcd.dwDrawStage = CDDS_POSTPAINT;
        draw.nmcd.rc = {area.left(), area.top(), area.right() + 1, area.bottom() + 1};
        SendNotification(window, NM_CUSTOMDRAW, &draw.nmcd.hdr);
    }
}

ListCellLook ListViewControl::CellLook(int row, int column, bool report) {
    ListCellLook look;
    const ListRow* shown = RowAt(row);
    if (!(paintAnswer & CDRF_NOTIFYITEMDRAW) || !shown)
        return look;
    const LifetimeGuard token(*this);
    const COLORREF defaultText = TextColour();
    const COLORREF defaultBack = BackColour();
    // Captures shown by reference, so a later call reads the row looked up again after the item
    // notification.
    auto prepare = [&](NMLVCUSTOMDRAW& draw, DWORD stage) {
        draw.nmcd.dwDrawStage = stage;
        draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
        draw.nmcd.uItemState = ((shown->state & LVIS_SELECTED) ? CDIS_SELECTED : 0) |
                               ((shown->state & LVIS_FOCUSED) ? CDIS_FOCUS : 0);
        draw.nmcd.lItemlParam = shown->param;
    };
    // One row's answer is kept at a time: cells of the same row drawn in succession share it, and
    // a change of row asks again.
    if (row != passRow) {
        passRow = row;
        NMLVCUSTOMDRAW draw{};
        prepare(draw, CDDS_ITEMPREPAINT);
        draw.clrText = defaultText;
        draw.clrTextBk = defaultBack;
        itemAnswer = SendNotification(window, NM_CUSTOMDRAW, &draw.nmcd.hdr);
        // The control is gone, so the cell is skipped without reading a member.
        if (!Alive(token))
            return {true};
        itemText = draw.clrText;
        itemBack = draw.clrTextBk;
        // The receiver may have removed rows, which would leave the old pointer dangling.
        shown = RowAt(row);
        if (!shown)
            return {true};
    }
    LRESULT answer = itemAnswer;
    COLORREF text = itemText;
    COLORREF back = itemBack;
    // Cells start from the row's colours, so a parent that leaves them alone gets the row's look
    // in that cell.
    if (report && (itemAnswer & CDRF_NOTIFYSUBITEMDRAW)) {
        NMLVCUSTOMDRAW draw{};
        prepare(draw, CDDS_ITEMPREPAINT | CDDS_SUBITEM);
        draw.iSubItem = SubItemOfColumn(column);
        draw.clrText = itemText;
        draw.clrTextBk = itemBack;
        answer = SendNotification(window, NM_CUSTOMDRAW, &draw.nmcd.hdr);
        if (!Alive(token))
            return {true};
        text = draw.clrText;
        back = draw.clrTextBk;
    }
    auto custom = [](COLORREF colour, COLORREF standard) {
        return colour != CLR_DEFAULT && colour != CLR_NONE && colour != standard;
    };
    look.skip = (answer & CDRF_SKIPDEFAULT) != 0;
    look.customText = custom(text, defaultText);
    look.text = text;
    look.customBack = custom(back, defaultBack);
    look.back = back;
    return look;
}
