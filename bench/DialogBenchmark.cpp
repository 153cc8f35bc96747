// What the main dialog's handlers cost on a large folder, through the real dialog (made
// offscreen, run modally, the tree's selection changed by message and the buttons by their
// commands), against the least any listing can do:
//   (a) one plain readdir + fstatat pass over a folder of 100,000 files;
//   (b) selecting that folder in the tree while its project set holds 50,000 of the names: both
//       lists filled, the project files on the left and the others on the right;
//   (c) one list showing the whole folder, the unit of the moves' targets;
//   (d) "Add To Project Files" with 1,000 of the 100,000 rows selected, end to end: the
//       transfer, the deletion of the source's rows and the rewrite of the set;
//   (e) the same with every row selected;
//   (f) the same with half the rows selected (50,000, the first half);
//   (g) those rows dragged onto the left list instead: the drag's start, its data offered for
//       every row, the drop and the same move.
// Targets: (b) at most 2x (a) (3x with the process on one CPU); (d) at most 1x (c); (e) at most
// 3x (c); (g) about 1x (f). Run by hand: bench_dialog [file count]; taskset -c 0 bench_dialog
// for one CPU.

#include <dirent.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDropEvent>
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
#include "platform/shellapi/FileNameText.h"
#include "platform/shellapi/ItemDragTestHooks.h"
#include "platform/win/WindowWidgets.h"
#include "shell/ShellManager.h"

namespace {

using Clock = std::chrono::steady_clock;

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

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Figures {
    double plain = 1e30;
    double selection = 1e30;
    double oneShow = 1e30;
    double addSome = 1e30;
    double addAll = 1e30;
    double addHalf = 1e30;
    double dragHalf = 1e30;
    int left = 0;
    int right = 0;
    int moved = 0;
    // The rows on the left after the half add and after the half drag.
    int addedByButton = 0;
    int addedByDrag = 0;
};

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
    for (size_t index = 0; index < names.size(); index += 2)
        set->Add(WideFromFileName(names[index]).c_str());
    dialog.projectFiles.SetAt(folderText.c_str(), set);
    dialog.folderTree.SelectFolderByPath(folderText.c_str(), FALSE);
    HTREEITEM folderItem = dialog.folderTree.GetSelectedItem();

    // Each run times the plain pass once more, so that both best times come from the same
    // stretch of the machine's speed.
    for (int run = 0; run < 4; ++run) {
        figures.plain = std::min(figures.plain, BestSeconds(1, [&] { PlainListing(folder); }));
        select(emptyItem);
        const auto start = Clock::now();
        select(folderItem);
        figures.selection = std::min(figures.selection, Seconds(start));
    }
    figures.left = dialog.projectList.GetItemCount();
    figures.right = dialog.otherList.GetItemCount();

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
        dialog.otherList.ShowFolderPath(emptyText.c_str());
        auto start = Clock::now();
        dialog.otherList.ShowFolderPath(folderText.c_str());
        figures.oneShow = std::min(figures.oneShow, Seconds(start));

        restart();
        selectRows(dialog.otherList.GetItemCount() / 1000);
        start = Clock::now();
        pressAdd();
        figures.addSome = std::min(figures.addSome, Seconds(start));
        figures.moved = dialog.projectList.GetItemCount();

        restart();
        selectRows(1);
        start = Clock::now();
        pressAdd();
        figures.addAll = std::min(figures.addAll, Seconds(start));

        restart();
        selectHalf();
        start = Clock::now();
        pressAdd();
        figures.addHalf = std::min(figures.addHalf, Seconds(start));
        figures.addedByButton = dialog.projectList.GetItemCount();

        restart();
        selectHalf();
        start = Clock::now();
        NMLISTVIEW drag{};
        drag.hdr.hwndFrom = dialog.otherList.windowHandle;
        drag.hdr.idFrom = IDC_OTHER_LIST;
        drag.hdr.code = LVN_BEGINDRAG;
        drag.iItem = dialog.otherList.GetNextItem(-1, LVNI_SELECTED);
        dialog.SendMessage(WM_NOTIFY, IDC_OTHER_LIST, reinterpret_cast<LPARAM>(&drag));
        figures.dragHalf = std::min(figures.dragHalf, Seconds(start));
        figures.addedByDrag = dialog.projectList.GetItemCount();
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
    if (figures.addedByButton != count / 2 || figures.addedByDrag != count / 2) {
        std::fprintf(stderr, "wrong result: %d rows added by the button, %d by the drag, not %d\n",
                     figures.addedByButton, figures.addedByDrag, count / 2);
        return 1;
    }

    std::printf("rows: %d on the left, %d on the right; %d moved by the 1,000-row add\n",
                figures.left, figures.right, figures.moved);
    std::printf("(a) readdir + fstatat:                  %7.1f ms\n", figures.plain * 1e3);
    std::printf("(b) selecting the folder fills both:    %7.1f ms  (%.2f x plain; target <= 2, "
                "<= 3 on one CPU)\n",
                figures.selection * 1e3, figures.selection / figures.plain);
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
    std::filesystem::remove_all(root);
    return 0;
}
