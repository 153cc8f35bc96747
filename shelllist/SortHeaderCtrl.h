#pragma once
// The header of a sortable list: remembers which columns are sorted and in which direction, and
// shows that as the header's sort arrows.

#include <map>

#include "platform/framework/HeaderCtrl.h"

class CSortHeaderCtrl : public CHeaderCtrl {
public:
    CSortHeaderCtrl();
    ~CSortHeaderCtrl() override;

    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCSortHeaderCtrl;
    const MessageTable* GetMessageTable() const override;

    // A negative column removes every mark. Otherwise the column is marked ascending or
    // descending; the other columns keep their marks only when adding with multipleSort on.
    void SetSortMark(int column, BOOL ascending, BOOL add);
    // +1 ascending, -1 descending, 0 unmarked.
    int SortMarkOf(int column) const;

    // Column index to +1 (ascending) or -1 (descending).
    std::map<int, int> sortMarks;
    BOOL multipleSort = FALSE;

private:
    // Puts the marks into the items' formats, which the header draws as sort arrows.
    void ShowSortMarks();
};
