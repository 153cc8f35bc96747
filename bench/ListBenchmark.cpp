// What showing a large folder in the shell lists costs, against the least any listing can do:
//   (a) one plain readdir + fstatat pass over the folder, and `ls -l` on it;
//   (b) two report-view shell lists (all four columns, sorted by name) showing that folder, as
//       the main dialog shows one folder in both of its lists;
//   (c) each column's sort of those rows from the same scrambled order, against the Name sort;
//   (d) the heap that one list's rows keep.
// Targets: (b) at most 2x (a); every sort at most 2x the Name sort; at most 400 bytes per row.
// Run by hand: bench_list [file count].

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "bench/BenchSupport.h"
#include "platform/shellapi/FileNameText.h"
#include "shell/ShellManager.h"
#include "shelllist/ShellListCtrl.h"

namespace {

using Clock = std::chrono::steady_clock;

class BenchParent : public CWnd {};

// A fixed order unrelated to any column: by a hash of the row's record address.
int ScrambledOrder(LPARAM first, LPARAM second, LPARAM) {
    const auto hash = [](LPARAM value) {
        return (static_cast<std::uint64_t>(value) >> 4) * 0x9E3779B97F4A7C15ull;
    };
    const std::uint64_t one = hash(first);
    const std::uint64_t two = hash(second);
    return one < two ? -1 : (one > two ? 1 : 0);
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::string root = SetUpFileBenchmark(count, 20);
    QApplication application(argc, argv);
    const std::string folder = root + "/files";
    const std::u16string folderText = WideFromFileName(folder);
    const std::string empty = root + "/empty";
    std::filesystem::create_directory(empty);
    const std::u16string emptyText = WideFromFileName(empty);

    PlainListing(folder);
    double plain = BestSeconds(3, [&] { PlainListing(folder); });
    const std::string command = "/bin/ls -l '" + folder + "' >/dev/null";
    const double ls = BestSeconds(3, [&] {
        if (std::system(command.c_str()) != 0)
            std::abort();
    });

    auto* manager = new CShellManager;
    BenchParent parent;
    parent.CreateEx(0, nullptr, u"bench", WS_OVERLAPPED, 0, 0, 800, 600, nullptr, 0);
    CShellListCtrl first;
    CShellListCtrl second;
    first.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 400, 600}, &parent, 1);
    second.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{400, 0, 800, 600}, &parent, 2);

    // Warm the caches (dentries, type names, icons) once.
    first.ShowFolderPath(folderText.c_str());
    first.ShowFolderPath(emptyText.c_str());
    // Each run starts from two emptied lists, which is not timed, and times the plain pass
    // once more, so that both best times come from the same stretch of the machine's speed.
    double showsOnly = 1e30;
    for (int run = 0; run < 4; ++run) {
        plain = std::min(plain, BestSeconds(1, [&] { PlainListing(folder); }));
        first.ShowFolderPath(emptyText.c_str());
        second.ShowFolderPath(emptyText.c_str());
        const auto start = Clock::now();
        first.ShowFolderPath(folderText.c_str());
        second.ShowFolderPath(folderText.c_str());
        showsOnly =
            std::min(showsOnly, std::chrono::duration<double>(Clock::now() - start).count());
    }
    const int rows = first.GetItemCount();

    // Every timed sort starts from the same scrambled order (untimed): a sort that notices rows
    // already in order would otherwise profit from the order the previous column's sort left
    // behind. The columns take turns within each round, so that each column's best time comes
    // from the same stretch of the machine's (shared, swinging) speed.
    double sorts[4] = {1e30, 1e30, 1e30, 1e30};
    for (int run = 0; run < 5; ++run) {
        for (int column = 0; column < 4; ++column) {
            first.SortItems(&ScrambledOrder, 0);
            sorts[column] = std::min(
                sorts[column], BestSeconds(1, [&] { first.SortByColumn(column, TRUE, FALSE); }));
        }
    }

    // The heap one list's rows hold: both lists emptied, then one filled.
    first.ShowFolderPath(emptyText.c_str());
    second.ShowFolderPath(emptyText.c_str());
    malloc_trim(0);
    const long long before = static_cast<long long>(mallinfo2().uordblks);
    first.ShowFolderPath(folderText.c_str());
    const long long after = static_cast<long long>(mallinfo2().uordblks);

    std::printf("rows per list:                      %d\n", rows);
    std::printf("(a) readdir + fstatat:              %7.1f ms\n", plain * 1e3);
    std::printf("    ls -l:                          %7.1f ms\n", ls * 1e3);
    std::printf("(b) two lists show the folder:      %7.1f ms  (%.2f x plain, %.2f x ls -l; "
                "target <= 2 x plain)\n",
                showsOnly * 1e3, showsOnly / plain, showsOnly / ls);
    std::printf("    per list:                       %7.1f ms  (%.2f x plain)\n",
                showsOnly * 1e3 / 2, showsOnly / 2 / plain);
    const char* names[] = {"Name", "Size", "Type", "Modified"};
    for (int column = 0; column < 4; ++column)
        std::printf("(c) sort by %-9s               %7.1f ms  (%.2f x Name; target <= 2)\n",
                    names[column], sorts[column] * 1e3, sorts[column] / sorts[0]);
    std::printf("(d) heap per row:                   %7.1f bytes (target <= 400)\n",
                static_cast<double>(after - before) / std::max(1, first.GetItemCount()));

    first.DestroyWindow();
    second.DestroyWindow();
    parent.DestroyWindow();
    delete manager;
    std::filesystem::remove_all(root);
    return 0;
}
