// What showing a large folder in the shell lists costs, against the least any listing can do:
//   (a) one plain readdir + fstatat pass over the folder, the same pass with its status reads on
//       as many threads as the lists' enumerations use, and `ls -l` on it;
//   (b) two report-view shell lists (all four columns, sorted by name) showing that folder, as
//       the main dialog shows one folder in both of its lists;
//   (c) each column's sort of those rows from the same scrambled order, against the Name sort;
//   (d) the heap that one list's rows keep.
// Targets: (b) at most 1.7x (a), 3x on one CPU; every sort at most 2x the Name sort; at most 400
// bytes per row. Everything is measured twice: on the CPUs the process may use, then pinned to one
// CPU (where no status threads start), and each figure is printed with its one-CPU twin. The lists'
// rows are checked against the folder (count, and names, sizes and dates of a sample against stat)
// before anything is printed: a list that shows less would otherwise look fast.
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
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/comctl/CommonControls.h"
#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/namespace/DirectoryReadAhead.h"
#include "shell/ShellManager.h"
#include "shelllist/ShellListCtrl.h"

namespace {

class BenchParent : public CWnd {};

struct Figures {
    size_t statusThreads = 0;
    double plain = 1e30;
    double threadedPlain = 1e30;
    double ls = 1e30;
    double shows = 1e30;
    double sorts[4] = {1e30, 1e30, 1e30, 1e30};
    double bytesPerRow = 0;
};

// Aborts unless the list shows every entry of the folder, each sampled row with the name, size
// and date that stat gives its file.
void CheckRows(CShellListCtrl& list, const std::string& folder) {
    long entries = 0;
    if (DIR* directory = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(directory))
            entries += entry->d_name[0] != '.';
        ::closedir(directory);
    }
    const int rows = list.GetItemCount();
    if (rows != entries) {
        std::fprintf(stderr, "the list shows %d rows of %ld entries\n", rows, entries);
        std::abort();
    }
    for (int row = 0; row < rows; row += std::max(1, rows / 97)) {
        const CString name = list.GetItemText(row, 0);
        const std::string path = folder + "/" + FileNameFromWide(name.GetString());
        struct stat status;
        if (::stat(path.c_str(), &status) != 0) {
            std::fprintf(stderr, "row %d names %s, which stat does not find\n", row, path.c_str());
            std::abort();
        }
        CString size;
        if (!S_ISDIR(status.st_mode))
            list.FormatSizeText(static_cast<std::uint64_t>(status.st_size), size);
        CString date;
        list.FormatDateText(status.st_mtime, date);
        if (list.GetItemText(row, 1) != size || list.GetItemText(row, 3) != date) {
            std::fprintf(stderr, "row %d (%s) shows another size or date than stat\n", row,
                         path.c_str());
            std::abort();
        }
    }
}

Figures Measure(CShellListCtrl& first, CShellListCtrl& second, const std::string& folder,
                const std::string& empty) {
    const std::u16string folderText = WideFromFileName(folder);
    const std::u16string emptyText = WideFromFileName(empty);
    Figures figures;
    figures.statusThreads = StatusWorkerCount();
    PlainListing(folder);
    figures.ls = BestSeconds(3, [&] {
        if (!RunQuietly("/bin/ls", {"-l", folder}))
            std::abort();
    });

    // Warm the caches (dentries, type names, icons) once.
    first.ShowFolderPath(folderText.c_str());
    first.ShowFolderPath(emptyText.c_str());
    // Each run starts from two emptied lists, which is not timed, and times the plain passes
    // once more, so that all best times come from the same stretch of the machine's speed.
    for (int run = 0; run < 4; ++run) {
        figures.plain = std::min(figures.plain, BestSeconds(1, [&] { PlainListing(folder); }));
        figures.threadedPlain =
            std::min(figures.threadedPlain,
                     BestSeconds(1, [&] { ThreadedPlainListing(folder, figures.statusThreads); }));
        first.ShowFolderPath(emptyText.c_str());
        second.ShowFolderPath(emptyText.c_str());
        ChangeFolderEntries(folder);
        const auto start = BenchClock::now();
        first.ShowFolderPath(folderText.c_str());
        second.ShowFolderPath(folderText.c_str());
        figures.shows = std::min(figures.shows, SecondsSince(start));
    }
    CheckRows(first, folder);
    CheckRows(second, folder);

    // Every timed sort starts from the same scrambled order (untimed): a sort that notices rows
    // already in order would otherwise profit from the order the previous column's sort left
    // behind. The columns take turns within each round, so that each column's best time comes
    // from the same stretch of the machine's (shared, swinging) speed.
    for (int run = 0; run < 5; ++run) {
        for (int column = 0; column < 4; ++column) {
            first.SortItems(&ScrambledOrder, 0);
            figures.sorts[column] =
                std::min(figures.sorts[column],
                         BestSeconds(1, [&] { first.SortByColumn(column, TRUE, FALSE); }));
        }
    }
    CheckRows(first, folder);

    // The heap one list's rows hold: both lists emptied, then one filled.
    first.ShowFolderPath(emptyText.c_str());
    second.ShowFolderPath(emptyText.c_str());
    malloc_trim(0);
    const long long before = static_cast<long long>(mallinfo2().uordblks);
    first.ShowFolderPath(folderText.c_str());
    const long long after = static_cast<long long>(mallinfo2().uordblks);
    figures.bytesPerRow = static_cast<double>(after - before) / std::max(1, first.GetItemCount());
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::string root = SetUpFileBenchmark(count, 20);
    QApplication application(argc, argv);
    EnsureStandardControlClasses();
    const std::string folder = root + "/files";
    const std::string empty = root + "/empty";

    auto* manager = new CShellManager;
    BenchParent parent;
    parent.CreateEx(0, nullptr, u"bench", WS_OVERLAPPED, 0, 0, 800, 600, nullptr, 0);
    CShellListCtrl first;
    CShellListCtrl second;
    first.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 400, 600}, &parent, 1);
    second.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{400, 0, 800, 600}, &parent, 2);

    const Figures all = Measure(first, second, folder, empty);
    const cpu_set_t allowed = PinToOneCpu();
    const Figures one = Measure(first, second, folder, empty);
    RestoreCpus(allowed);
    const int rows = first.GetItemCount();

    std::printf("rows per list:                      %d (checked against the folder)\n", rows);
    std::printf("                                    all CPUs (one CPU)\n");
    std::printf("status threads of an enumeration:   %7zu    (%zu)\n", all.statusThreads,
                one.statusThreads);
    std::printf("(a) readdir + fstatat:              %7.1f ms (%.1f ms)\n", all.plain * 1e3,
                one.plain * 1e3);
    std::printf("    the same, status on %zu threads: %7.1f ms (%.1f ms)\n", all.statusThreads + 1,
                all.threadedPlain * 1e3, one.threadedPlain * 1e3);
    std::printf("    ls -l:                          %7.1f ms (%.1f ms)\n", all.ls * 1e3,
                one.ls * 1e3);
    std::printf("(b) two lists show the folder:      %7.1f ms (%.1f ms)\n", all.shows * 1e3,
                one.shows * 1e3);
    std::printf("    x plain (target <= 1.7 (3)):    %7.2f    (%.2f)\n", all.shows / all.plain,
                one.shows / one.plain);
    std::printf("    x plain with as many threads:   %7.2f    (%.2f)\n",
                all.shows / all.threadedPlain, one.shows / one.threadedPlain);
    std::printf("    x ls -l:                        %7.2f    (%.2f)\n", all.shows / all.ls,
                one.shows / one.ls);
    std::printf("    per list x plain:               %7.2f    (%.2f)\n", all.shows / 2 / all.plain,
                one.shows / 2 / one.plain);
    const char* names[] = {"Name", "Size", "Type", "Modified"};
    for (int column = 0; column < 4; ++column)
        std::printf("(c) sort by %-9s               %7.1f ms (%.1f ms), %.2f x Name (%.2f); "
                    "target <= 2\n",
                    names[column], all.sorts[column] * 1e3, one.sorts[column] * 1e3,
                    all.sorts[column] / all.sorts[0], one.sorts[column] / one.sorts[0]);
    std::printf("(d) heap per row:                   %7.1f bytes (%.1f); target <= 400\n",
                all.bytesPerRow, one.bytesPerRow);

    first.DestroyWindow();
    second.DestroyWindow();
    parent.DestroyWindow();
    delete manager;
    RemoveFileBenchmark(root);
    return 0;
}
