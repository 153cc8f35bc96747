// What the list view itself costs for 100,000 report rows, fed as the shell list feeds it (an
// insertion at row 0, then the four texts, with drawing switched off), against the least a store
// of the same rows can do: the same texts copied into a plain vector and sorted there with the
// same comparison.
//   (a) fill, against filling the vector;
//   (b) LVM_SORTITEMS, against std::stable_sort of the vector;
//   (c) the redraw after the fill, half the rows deleted one by one as the main dialog removes
//       moved rows (the first selected row, again and again), and the rest at once;
//   (d) the heap the rows keep.
// Everything is measured on the CPUs the process may use, then pinned to one CPU. The view's
// rows are checked after each step (count, and after the sort every row's name in order), and a
// wrong one ends the run before any figure.
// Run by hand: bench_listview [row count].

#include <malloc.h>

#include <QApplication>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/comctl/CommonControls.h"
#include "platform/comctl/ViewRecords.h"
#include "platform/win/WindowApi.h"

namespace {

struct Rows {
    std::vector<std::u16string> names;
    std::u16string size = u"12,345 KB";
    std::u16string type = u"Plain text document";
    std::u16string date = u"12/21/26 9:06 AM";
};

int CompareNames(LPARAM first, LPARAM second, LPARAM sortData) {
    const auto& names = *reinterpret_cast<const std::vector<std::u16string>*>(sortData);
    return names[static_cast<size_t>(first)].compare(names[static_cast<size_t>(second)]);
}

struct Figures {
    double plainFill = 1e30;
    double plainSort = 1e30;
    double fill = 1e30;
    double sort = 1e30;
    double show = 1e30;
    double halfDeleted = 1e30;
    double restDeleted = 1e30;
    double bytesPerRow = 0;
};

// The baseline: a row as a plain record of its four texts and item data.
struct PlainRow {
    std::array<std::u16string, 4> texts;
    LPARAM data;
    int image;
};

void MeasurePlain(const Rows& rows, Figures& figures) {
    std::vector<PlainRow> plain;
    auto start = BenchClock::now();
    plain.reserve(rows.names.size());
    for (size_t row = 0; row < rows.names.size(); ++row)
        plain.push_back(PlainRow{{rows.names[row], rows.size, rows.type, rows.date},
                                 static_cast<LPARAM>(row),
                                 static_cast<int>(row % 20)});
    figures.plainFill = std::min(figures.plainFill, SecondsSince(start));
    start = BenchClock::now();
    std::stable_sort(plain.begin(), plain.end(), [&](const PlainRow& a, const PlainRow& b) {
        return CompareNames(a.data, b.data, reinterpret_cast<LPARAM>(&rows.names)) < 0;
    });
    figures.plainSort = std::min(figures.plainSort, SecondsSince(start));
}

int RowCount(HWND list) {
    return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

// Every row in name order, each with its own name in the first column.
void CheckSorted(HWND list, const Rows& rows) {
    Require(RowCount(list) == static_cast<int>(rows.names.size()), "rows after the sort",
            RowCount(list));
    const std::u16string* previous = nullptr;
    WCHAR text[64];
    for (int row = 0; row < RowCount(list); ++row) {
        LVITEMW item{};
        item.mask = LVIF_PARAM | LVIF_TEXT;
        item.iItem = row;
        item.pszText = text;
        item.cchTextMax = 64;
        Require(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) != 0,
                "row readable", row);
        const std::u16string& name = rows.names[static_cast<size_t>(item.lParam)];
        Require(name == text, "the row's own name", row);
        Require(!previous || previous->compare(name) <= 0, "name order after the sort", row);
        previous = &name;
    }
}

void MeasureView(HWND list, const Rows& rows, Figures& figures) {
    PumpPendingMessages();
    const auto heapBefore = static_cast<long long>(mallinfo2().uordblks);
    auto start = BenchClock::now();
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    for (size_t row = 0; row < rows.names.size(); ++row) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
        item.pszText = const_cast<LPWSTR>(u"");
        item.lParam = static_cast<LPARAM>(row);
        item.iImage = static_cast<int>(row % 20);
        item.stateMask = LVIS_OVERLAYMASK | LVIS_CUT;
        const auto at = static_cast<WPARAM>(
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        const std::u16string* texts[] = {&rows.names[row], &rows.size, &rows.type, &rows.date};
        for (int column = 0; column < 4; ++column) {
            LVITEMW text{};
            text.iSubItem = column;
            text.pszText = const_cast<LPWSTR>(texts[column]->c_str());
            SendMessageW(list, LVM_SETITEMTEXTW, at, reinterpret_cast<LPARAM>(&text));
        }
    }
    figures.fill = std::min(figures.fill, SecondsSince(start));
    Require(RowCount(list) == static_cast<int>(rows.names.size()), "rows after the fill",
            RowCount(list));
    start = BenchClock::now();
    SendMessageW(list, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&rows.names),
                 reinterpret_cast<LPARAM>(&CompareNames));
    figures.sort = std::min(figures.sort, SecondsSince(start));
    CheckSorted(list, rows);
    start = BenchClock::now();
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    PumpPendingMessages();
    figures.show = std::min(figures.show, SecondsSince(start));
    figures.bytesPerRow =
        static_cast<double>(static_cast<long long>(mallinfo2().uordblks) - heapBefore) /
        static_cast<double>(rows.names.size());

    LVITEMW all{};
    all.state = LVIS_SELECTED;
    all.stateMask = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&all));
    start = BenchClock::now();
    for (size_t count = 0; count < rows.names.size() / 2; ++count) {
        const auto row =
            SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
        SendMessageW(list, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
    }
    PumpPendingMessages();
    figures.halfDeleted = std::min(figures.halfDeleted, SecondsSince(start));
    const int rest = static_cast<int>(rows.names.size() - rows.names.size() / 2);
    Require(RowCount(list) == rest, "rows left after half", RowCount(list));
    Require(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) == rest, "selected rows left",
            SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0));
    start = BenchClock::now();
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    figures.restDeleted = std::min(figures.restDeleted, SecondsSince(start));
    Require(RowCount(list) == 0, "rows after deleting all", RowCount(list));
}

Figures Measure(HWND list, const Rows& rows) {
    Figures figures;
    // The runs take turns, so that both best times come from the same stretch of the machine's
    // speed.
    for (int run = 0; run < 3; ++run) {
        MeasurePlain(rows, figures);
        MeasureView(list, rows, figures);
    }
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(2, std::atoi(argv[1])) : 100000;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    EnsureStandardControlClasses();
    Rows rows;
    rows.names.resize(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row) {
        const std::string name = "document-" + std::to_string((row * 7919) % count) + ".txt";
        rows.names[static_cast<size_t>(row)] = std::u16string(name.begin(), name.end());
    }

    WNDCLASSW plain{};
    plain.lpfnWndProc = DefWindowProcW;
    plain.lpszClassName = u"ListViewBenchParent";
    RegisterClassW(&plain);
    HWND parent = CreateWindowExW(0, u"ListViewBenchParent", u"", WS_OVERLAPPED, 0, 0, 600, 400,
                                  nullptr, nullptr, nullptr, nullptr);
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, nullptr, WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0,
                                580, 380, parent, nullptr, nullptr, nullptr);
    Require(parent && list, "the parent and the list view made");
    ShowWindow(parent, SW_SHOW);
    for (int column = 0; column < 4; ++column) {
        LVCOLUMNW info{};
        info.mask = LVCF_WIDTH;
        info.cx = 120;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
                     reinterpret_cast<LPARAM>(&info));
    }

    const Figures all = Measure(list, rows);
    const cpu_set_t allowed = PinToOneCpu();
    const Figures one = Measure(list, rows);
    RestoreCpus(allowed);

    const auto ms = [](double seconds) { return seconds * 1e3; };
    std::printf("rows:                               %d\n", count);
    std::printf("                                    all CPUs (one CPU)\n");
    std::printf("    plain vector fill:              %7.1f ms (%.1f ms)\n", ms(all.plainFill),
                ms(one.plainFill));
    std::printf("(a) list view fill:                 %7.1f ms (%.1f ms), %.2f x plain (%.2f)\n",
                ms(all.fill), ms(one.fill), all.fill / all.plainFill, one.fill / one.plainFill);
    std::printf("    plain vector sort:              %7.1f ms (%.1f ms)\n", ms(all.plainSort),
                ms(one.plainSort));
    std::printf("(b) list view sort:                 %7.1f ms (%.1f ms), %.2f x plain (%.2f)\n",
                ms(all.sort), ms(one.sort), all.sort / all.plainSort, one.sort / one.plainSort);
    std::printf("(c) redraw after the fill:          %7.1f ms (%.1f ms)\n", ms(all.show),
                ms(one.show));
    std::printf("    half deleted one by one:        %7.1f ms (%.1f ms), %.2f x fill (%.2f)\n",
                ms(all.halfDeleted), ms(one.halfDeleted), all.halfDeleted / all.fill,
                one.halfDeleted / one.fill);
    std::printf("    the rest at once:               %7.1f ms (%.1f ms)\n", ms(all.restDeleted),
                ms(one.restDeleted));
    std::printf("(d) heap per row:                   %7.1f bytes (%.1f)\n", all.bytesPerRow,
                one.bytesPerRow);

    DestroyWindow(parent);
    PumpPendingMessages();
    return 0;
}
