// What the main dialog's handlers cost on a large folder, through the real dialog (made
// offscreen, run modally, the tree's selection changed by message and the buttons by their
// commands), against the least any listing can do:
//   (a) one plain readdir + fstatat pass over a folder of 100,000 files, and the same pass with
//       its status reads on as many threads as the lists' enumerations use (the least a listing
//       that reads ahead can do);
//   (b) selecting that folder in the tree while its project set holds 50,000 of the names: both
//       lists filled, the project files on the left and the others on the right;
//   (c) one list showing the whole folder, the unit of the moves' targets;
//   (d) "Add To Project Files" with 1,000 of the 100,000 rows selected, end to end: the
//       transfer, the deletion of the source's rows and the rewrite of the set;
//   (e) the same with every row selected;
//   (f) the same with half the rows selected (50,000, the first half);
//   (g) those rows dragged onto the left list instead: the drag's start, its data offered for
//       every row, the drop and the same move;
//   (h) the longest the interface thread goes without running its events while the folder is
//       selected through the tree, painting included: the longest gap between the ticks of a
//       1 ms timer, the selection posted to the tree as an input would come.
// Targets: (b) at most 1.2x the one-thread (a) (2x with the process on one CPU); (d) at most 1x
// (c); (e) at most 3x (c); (g) about 1x (f); (h) at most 0.5 s with the process on one CPU. After
// each step both lists and the folder's project set are checked against what the step must leave
// (row counts, and the names of the left list, of the set and of the right list together making
// the folder's files once each); a wrong result ends the run before any figure. Run by hand:
// bench_dialog [file count]; taskset -c 0 bench_dialog for one CPU.

#include <dirent.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDropEvent>
#include <QEventLoop>
#include <QMimeData>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/QuillmereDlg.h"
#include "app/Resources.h"
#include "bench/BenchSupport.h"
#include "platform/comctl/CommonControls.h"
#include "platform/framework/StringArray.h"
#include "platform/shellapi/commands/ItemDragTestHooks.h"
#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/namespace/DirectoryReadAhead.h"
#include "platform/win/WindowApi.h"
#include "platform/win/WindowWidgets.h"
#include "shell/ShellManager.h"

namespace {

class DialogProbe : public CQuillmereDlg {
public:
    using CQuillmereDlg::folderTree;
    using CQuillmereDlg::otherList;
    using CQuillmereDlg::projectFiles;
    using CQuillmereDlg::projectList;
};

std::vector<std::string> FileNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* directory = opendir(folder.c_str());
    while (dirent* entry = readdir(directory))
        if (entry->d_name[0] != '.' && entry->d_type == DT_REG)
            names.emplace_back(entry->d_name);
    closedir(directory);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::u16string> SortedTexts(CListCtrl& list) {
    std::vector<std::u16string> names;
    names.reserve(static_cast<size_t>(list.GetItemCount()));
    for (int row = 0; row < list.GetItemCount(); ++row)
        names.push_back(list.GetItemText(row, 0).AsU16String());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::u16string> SortedTexts(const CStringArray& set) {
    std::vector<std::u16string> names;
    for (INT_PTR index = 0; index < set.GetSize(); ++index)
        names.push_back(set[index].AsU16String());
    std::sort(names.begin(), names.end());
    return names;
}

// What a step must leave: `left` rows on the left, whose names are the set's, and on the right
// the folder's other files, each once.
void CheckStep(DialogProbe& dialog, const CStringArray& set,
               const std::vector<std::u16string>& files, int left, const char* step) {
    Require(dialog.projectList.GetItemCount() == left, step, dialog.projectList.GetItemCount());
    Require(dialog.otherList.GetItemCount() == static_cast<int>(files.size()) - left, step,
            dialog.otherList.GetItemCount());
    const std::vector<std::u16string> leftNames = SortedTexts(dialog.projectList);
    Require(SortedTexts(set) == leftNames, step, set.GetSize());
    std::vector<std::u16string> all = SortedTexts(dialog.otherList);
    all.insert(all.end(), leftNames.begin(), leftNames.end());
    std::sort(all.begin(), all.end());
    Require(all == files, step, static_cast<long long>(all.size()));
}

struct Figures {
    double plain = 1e30;
    double threadedPlain = 1e30;
    double selection = 1e30;
    double oneShow = 1e30;
    double addSome = 1e30;
    double addAll = 1e30;
    double addHalf = 1e30;
    double dragHalf = 1e30;
    double shortestGap = 1e30;
    double longestGap = 0;
    int left = 0;
    int right = 0;
    int moved = 0;
    // The rows on the left after the half add and after the half drag.
    int addedByButton = 0;
    int addedByDrag = 0;
};

// The longest gap between the ticks of a 1 ms timer from before the selection of `item` is
// posted to the tree until a few ticks after its lists are filled.
double LongestTimerGap(DialogProbe& dialog, HTREEITEM item, int filesShown) {
    std::vector<BenchClock::time_point> ticks;
    ticks.reserve(4096);
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    int ticksAfter = -1;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ticks.push_back(BenchClock::now());
        if (ticks.size() == 20)
            PostMessageW(dialog.folderTree.windowHandle, TVM_SELECTITEM, TVGN_CARET,
                         reinterpret_cast<LPARAM>(item));
        if (ticksAfter < 0 &&
            dialog.projectList.GetItemCount() + dialog.otherList.GetItemCount() == filesShown)
            ticksAfter = 0;
        if (ticksAfter >= 0 && ++ticksAfter == 20)
            loop.quit();
    });
    timer.start(1);
    loop.exec();
    double longest = 0;
    for (size_t at = 1; at < ticks.size(); ++at)
        longest =
            std::max(longest, std::chrono::duration<double>(ticks[at] - ticks[at - 1]).count());
    return longest;
}

// The user's hand on the drag: it enters the window and drops there.
DWORD DropOn(HWND target, const QMimeData& data) {
    auto* view = static_cast<QAbstractScrollArea*>(WidgetOfWindow(target));
    QWidget* viewport = view->viewport();
    const QPoint middle = viewport->rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted() ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

void Measure(DialogProbe& dialog, const std::string& folder, const std::string& empty,
             Figures& figures) {
    const std::u16string folderText = WideFromFileName(folder);
    const std::u16string emptyText = WideFromFileName(empty);
    const HWND tree = dialog.folderTree.windowHandle;
    auto select = [&](HTREEITEM item) {
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    };
    dialog.folderTree.SelectFolderByPath(emptyText.c_str(), FALSE);
    HTREEITEM emptyItem = dialog.folderTree.GetSelectedItem();
    // Half the folder's names are project files.
    auto* set = new CStringArray;
    const std::vector<std::string> names = FileNames(folder);
    std::vector<std::u16string> files;
    for (size_t index = 0; index < names.size(); ++index) {
        files.push_back(WideFromFileName(names[index]));
        if (index % 2 == 0)
            set->Add(files.back().c_str());
    }
    std::sort(files.begin(), files.end());
    const int inSet = static_cast<int>(set->GetSize());
    dialog.projectFiles.SetAt(folderText.c_str(), set);
    dialog.folderTree.SelectFolderByPath(folderText.c_str(), FALSE);
    HTREEITEM folderItem = dialog.folderTree.GetSelectedItem();

    // Each run times the plain pass once more, so that both best times come from the same
    // stretch of the machine's speed.
    for (int run = 0; run < 4; ++run) {
        figures.plain = std::min(figures.plain, BestSeconds(1, [&] { PlainListing(folder); }));
        figures.threadedPlain =
            std::min(figures.threadedPlain,
                     BestSeconds(1, [&] { ThreadedPlainListing(folder, StatusWorkerCount()); }));
        select(emptyItem);
        ChangeFolderEntries(folder);
        const auto start = BenchClock::now();
        select(folderItem);
        figures.selection = std::min(figures.selection, SecondsSince(start));
        CheckStep(dialog, *set, files, inSet, "selecting the folder");
    }
    figures.left = dialog.projectList.GetItemCount();
    figures.right = dialog.otherList.GetItemCount();
    for (int run = 0; run < 3; ++run) {
        select(emptyItem);
        ChangeFolderEntries(folder);
        const double gap = LongestTimerGap(dialog, folderItem, static_cast<int>(files.size()));
        CheckStep(dialog, *set, files, inSet, "selecting the folder through the tree");
        figures.shortestGap = std::min(figures.shortestGap, gap);
        figures.longestGap = std::max(figures.longestGap, gap);
    }

    // From here the folder has no project files: the right list holds every file.
    auto restart = [&] {
        set->RemoveAll();
        select(emptyItem);
        select(folderItem);
    };
    const HWND addButton = dialog.GetDlgItemHandle(IDC_ADD_TO_PROJECT);
    auto pressAdd = [&] {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ADD_TO_PROJECT, BN_CLICKED),
                           reinterpret_cast<LPARAM>(addButton));
    };
    auto selectRows = [&](int step) {
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED;
        state.state = LVIS_SELECTED;
        const HWND list = dialog.otherList.windowHandle;
        if (step == 1) {
            SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(&state));
            return;
        }
        const int rows = dialog.otherList.GetItemCount();
        for (int row = step / 2; row < rows; row += step)
            SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                         reinterpret_cast<LPARAM>(&state));
    };
    // The first half of the rows, as a shift-click selects them.
    auto selectHalf = [&] {
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED;
        state.state = LVIS_SELECTED;
        const HWND list = dialog.otherList.windowHandle;
        SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        for (int row = 0; row < dialog.otherList.GetItemCount() / 2; ++row)
            SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                         reinterpret_cast<LPARAM>(&state));
        SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    };
    // The show and the two moves take turns within each run, so that their best times come from
    // the same stretch of the machine's (shared, swinging) speed.
    for (int run = 0; run < 5; ++run) {
        restart();
        CheckStep(dialog, *set, files, 0, "selecting the folder with an empty set");
        dialog.otherList.ShowFolderPath(emptyText.c_str());
        ChangeFolderEntries(folder);
        auto start = BenchClock::now();
        dialog.otherList.ShowFolderPath(folderText.c_str());
        figures.oneShow = std::min(figures.oneShow, SecondsSince(start));
        Require(dialog.otherList.GetItemCount() == static_cast<int>(files.size()), "one show",
                dialog.otherList.GetItemCount());

        restart();
        selectRows(dialog.otherList.GetItemCount() / 1000);
        const int selected = static_cast<int>(dialog.otherList.GetSelectedCount());
        start = BenchClock::now();
        pressAdd();
        figures.addSome = std::min(figures.addSome, SecondsSince(start));
        figures.moved = dialog.projectList.GetItemCount();
        CheckStep(dialog, *set, files, selected, "adding some rows");

        restart();
        selectRows(1);
        start = BenchClock::now();
        pressAdd();
        figures.addAll = std::min(figures.addAll, SecondsSince(start));
        CheckStep(dialog, *set, files, static_cast<int>(files.size()), "adding every row");

        restart();
        selectHalf();
        start = BenchClock::now();
        pressAdd();
        figures.addHalf = std::min(figures.addHalf, SecondsSince(start));
        figures.addedByButton = dialog.projectList.GetItemCount();
        CheckStep(dialog, *set, files, static_cast<int>(files.size()) / 2, "adding half the rows");

        restart();
        selectHalf();
        start = BenchClock::now();
        NMLISTVIEW drag{};
        drag.hdr.hwndFrom = dialog.otherList.windowHandle;
        drag.hdr.idFrom = IDC_OTHER_LIST;
        drag.hdr.code = LVN_BEGINDRAG;
        drag.iItem = dialog.otherList.GetNextItem(-1, LVNI_SELECTED);
        dialog.SendMessage(WM_NOTIFY, IDC_OTHER_LIST, reinterpret_cast<LPARAM>(&drag));
        figures.dragHalf = std::min(figures.dragHalf, SecondsSince(start));
        figures.addedByDrag = dialog.projectList.GetItemCount();
        CheckStep(dialog, *set, files, static_cast<int>(files.size()) / 2,
                  "dragging half the rows");
    }
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::string root = SetUpFileBenchmark(count, 20);
    QApplication application(argc, argv);
    EnsureStandardControlClasses();
    const std::string folder = root + "/files";
    const std::string empty = root + "/empty";
    PlainListing(folder);

    Figures figures;
    {
        auto* manager = new CShellManager;
        DialogProbe dialog;
        SetItemDragHook([&dialog](HWND, const QMimeData& data) {
            return DropOn(dialog.projectList.windowHandle, data);
        });
        QTimer::singleShot(0, [&] {
            Measure(dialog, folder, empty, figures);
            dialog.EndDialog(IDCANCEL);
        });
        dialog.DoModal();
        SetItemDragHook(nullptr);
        delete manager;
    }
    Require(figures.addedByButton == count / 2, "rows added by the button", figures.addedByButton);
    Require(figures.addedByDrag == count / 2, "rows added by the drag", figures.addedByDrag);

    std::printf("rows: %d on the left, %d on the right; %d moved by the 1,000-row add\n",
                figures.left, figures.right, figures.moved);
    std::printf("(a) readdir + fstatat:                  %7.1f ms\n", figures.plain * 1e3);
    std::printf("    the same on %zu + 1 threads:          %7.1f ms\n", StatusWorkerCount(),
                figures.threadedPlain * 1e3);
    std::printf("(b) selecting the folder fills both:    %7.1f ms  (%.2f x plain; target <= 1.2, "
                "<= 2 on one CPU; %.2f x the threaded pass)\n",
                figures.selection * 1e3, figures.selection / figures.plain,
                figures.selection / figures.threadedPlain);
    std::printf("(c) one list shows the whole folder:    %7.1f ms  (%.2f x plain)\n",
                figures.oneShow * 1e3, figures.oneShow / figures.plain);
    std::printf(
        "(d) Add with 1,000 rows selected:       %7.1f ms  (%.2f x one show; target <= 1)\n",
        figures.addSome * 1e3, figures.addSome / figures.oneShow);
    std::printf(
        "(e) Add with every row selected:        %7.1f ms  (%.2f x one show; target <= 3)\n",
        figures.addAll * 1e3, figures.addAll / figures.oneShow);
    std::printf("(f) Add with half the rows selected:    %7.1f ms  (%.2f x one show)\n",
                figures.addHalf * 1e3, figures.addHalf / figures.oneShow);
    std::printf("(g) a drag of them onto the left list:  %7.1f ms  (%.2f x that Add; target about "
                "1)\n",
                figures.dragHalf * 1e3, figures.dragHalf / figures.addHalf);
    std::printf("(h) the longest timer gap of a selection: %.1f ms, of 3 runs the least (the "
                "most %.1f ms); target <= 500 on one CPU\n",
                figures.shortestGap * 1e3, figures.longestGap * 1e3);
    RemoveFileBenchmark(root);
    return 0;
}
