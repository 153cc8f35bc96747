// What the main window's two file lists cost on a large folder, against the least any listing
// can do, (a) one plain readdir + fstatat pass over the folder (and the same pass with its status
// reads on as many threads as the lists' enumerations use):
//   (b) a project-files list (mode 1) and an other-files list (mode 2) showing a folder of
//       100,000 files whose project set holds 50,000 of its names, non-folders only, as the
//       main window shows a folder; each list enumerates every file and shows its half. The
//       set is written in the lists' name order, as the main window writes it; the figure for
//       the same names in an unrelated order follows;
//   (c) moving 1,000 rows of the other-files list into the project-files list (a transfer);
//   (d) moving all 50,000 rows of the other-files list into the project-files list.
// Targets: (b) at most 1.2x the one-thread (a), 2x when the process has one CPU (taskset -c 0); (c)
// at most 1x one list's show of the folder, (d) at most 2x. Every row count is checked; a mismatch
// aborts. Run by hand: bench_project [file count].

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "bench/BenchSupport.h"
#include "platform/comctl/CommonControls.h"
#include "platform/shellapi/ShellTypes.h"
#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/namespace/DirectoryReadAhead.h"
#include "project/ProjectListCtrl.h"
#include "shell/ShellManager.h"

namespace {

class BenchParent : public CWnd {};

// Every second row's name of a list that shows the whole folder, in its (name) order, as the
// main window writes a folder's set from its project list. The folder's file system tells case
// apart, so the names are the files' own.
void FillProjectSet(CListCtrl& allFiles, CStringArray& set) {
    for (int row = 0; row < allFiles.GetItemCount(); row += 2)
        set.Add(allFiles.GetItemText(row, 0));
}

// The same names in an order unrelated to the folder's.
void Scramble(CStringArray& set) {
    std::mt19937 random(12345);
    for (INT_PTR index = set.GetSize() - 1; index > 0; --index) {
        const auto other = static_cast<INT_PTR>(random() % static_cast<unsigned>(index + 1));
        std::swap(set.ElementAt(index), set.ElementAt(other));
    }
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::string root = SetUpFileBenchmark(count, 0);
    QApplication application(argc, argv);
    EnsureStandardControlClasses();
    const std::string folder = root + "/files";
    const std::u16string folderText = WideFromFileName(folder);
    const std::string empty = root + "/empty";
    const std::u16string emptyText = WideFromFileName(empty);

    auto* manager = new CShellManager;
    auto* store = new CProjFilesArray(10);
    auto* projectSet = new CStringArray;
    store->SetAt(folderText.c_str(), projectSet);

    BenchParent parent;
    parent.CreateEx(0, nullptr, u"bench", WS_OVERLAPPED, 0, 0, 800, 600, nullptr, 0);
    CProjectListCtrl project;
    CProjectListCtrl others;
    project.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 400, 600}, &parent, 1);
    others.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{400, 0, 800, 600}, &parent, 2);
    for (CProjectListCtrl* list : {&project, &others}) {
        list->SetEnumerationFlags(SHCONTF_NONFOLDERS);
        list->projectFileMap = store;
    }
    others.listMode = CProjectListCtrl::ModeAllFiles;
    others.ShowFolderPath(folderText.c_str());
    Require(others.GetItemCount() == count, "all files listed", others.GetItemCount());
    FillProjectSet(others, *projectSet);
    const int projectFiles = static_cast<int>(projectSet->GetSize());
    const int otherFiles = count - projectFiles;
    project.listMode = CProjectListCtrl::ModeProjectFiles;
    others.listMode = CProjectListCtrl::ModeOtherFiles;

    const auto showBoth = [&](const std::u16string& path) {
        project.ShowFolderPath(path.c_str());
        others.ShowFolderPath(path.c_str());
    };
    const auto checkRows = [&](int projectRows, int otherRows) {
        Require(project.GetItemCount() == projectRows, "project-files rows",
                project.GetItemCount());
        Require(others.GetItemCount() == otherRows, "other-files rows", others.GetItemCount());
    };

    // Warm the caches (dentries, type names, icons) once.
    PlainListing(folder);
    showBoth(folderText);
    checkRows(projectFiles, otherFiles);

    // Each run starts from two emptied lists (not timed) and times the plain pass once more,
    // so that the best times come from the same stretch of the machine's speed.
    double plain = 1e30;
    double threadedPlain = 1e30;
    const auto timeShows = [&] {
        double best = 1e30;
        for (int run = 0; run < 6; ++run) {
            plain = std::min(plain, BestSeconds(1, [&] { PlainListing(folder); }));
            threadedPlain = std::min(threadedPlain, BestSeconds(1, [&] {
                                         ThreadedPlainListing(folder, StatusWorkerCount());
                                     }));
            showBoth(emptyText);
            ChangeFolderEntries(folder);
            const auto start = BenchClock::now();
            showBoth(folderText);
            best = std::min(best, SecondsSince(start));
            checkRows(projectFiles, otherFiles);
        }
        return best;
    };
    const double shows = timeShows();
    const double oneShow = shows / 2;

    // Transfers: the other-files list's rows at the indices into the project-files list, from
    // freshly shown lists (not timed).
    const auto timeTransfer = [&](int rows, int runs) {
        CUIntArray indices;
        const int step = std::max(1, otherFiles / rows);
        for (int index = 0; static_cast<int>(indices.GetSize()) < rows && index < otherFiles;
             index += step)
            indices.Add(static_cast<UINT>(index));
        const int moved = static_cast<int>(indices.GetSize());
        double best = 1e30;
        for (int run = 0; run < runs; ++run) {
            showBoth(folderText);
            checkRows(projectFiles, otherFiles);
            const auto start = BenchClock::now();
            const BOOL transferred = project.TransferItemsFrom(&others, indices);
            best = std::min(best, SecondsSince(start));
            Require(transferred != FALSE, "transfer succeeded", moved);
            Require(static_cast<int>(project.GetSelectedCount()) == moved, "rows selected",
                    project.GetSelectedCount());
            checkRows(projectFiles + moved, otherFiles);
        }
        return best;
    };
    const double some = timeTransfer(1000, 5);
    const double all = timeTransfer(otherFiles, 3);
    Scramble(*projectSet);
    const double scrambledShows = timeShows();

    std::printf("files: %d, in the project set: %d\n", count, projectFiles);
    std::printf("(a) readdir + fstatat:                %7.1f ms\n", plain * 1e3);
    std::printf("    the same on %zu + 1 threads:        %7.1f ms\n", StatusWorkerCount(),
                threadedPlain * 1e3);
    std::printf("(b) mode-1 and mode-2 lists show it:  %7.1f ms  (%.2f x plain; target <= 1.2 x, "
                "2 x on one CPU; %.2f x the threaded pass)\n",
                shows * 1e3, shows / plain, shows / threadedPlain);
    std::printf("    per list:                         %7.1f ms  (%.2f x plain)\n", oneShow * 1e3,
                oneShow / plain);
    std::printf("    the set in an unrelated order:    %7.1f ms  (%.2f x plain)\n",
                scrambledShows * 1e3, scrambledShows / plain);
    std::printf("(c) transfer of 1,000 rows:           %7.1f ms  (%.2f x one list's show; "
                "target <= 1)\n",
                some * 1e3, some / oneShow);
    std::printf("(d) transfer of all %d rows:       %7.1f ms  (%.2f x one list's show; "
                "target <= 2)\n",
                otherFiles, all * 1e3, all / oneShow);

    project.DestroyWindow();
    others.DestroyWindow();
    parent.DestroyWindow();
    delete store;
    delete manager;
    RemoveFileBenchmark(root);
    return 0;
}
