// What expanding a folder costs in the shell tree, on a folder of 10,000 sub-folders:
//   (a) a plain readdir + fstatat loop over the folder, the least any listing can do;
//   (b) the tree expanding the folder's item: enumeration, a record, display name, both icons
//       and attributes per child, the insertions and one sort.
// The tree first selects the folder's parent by path (not timed), then the folder's item is
// expanded (timed) and collapsed again (its children deleted) a few times; the best run counts.
// Prints both times, the ratio b/a (the target is at most 1.5) and the heap that one tree item
// keeps alive (allocator, record, lists and the tree view's node). Every expansion must insert
// one item per sub-folder and every collapse remove them again, and the namespace's own pass
// must enumerate them all: a wrong count ends the run before any figure. Run by hand:
// bench_tree [folder count].

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchSupport.h"
#include "platform/comctl/CommonControls.h"
#include "platform/framework/Wnd.h"
#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/filesystem/FileNameText.h"
#include "shell/ShellManager.h"
#include "shelltree/ShellTreeCtrl.h"

namespace {

// root/home (the HOME of the run) and root/parent/big with `count` empty sub-folders.
std::string MakeFolders(int count) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmere-bench-XXXXXX");
    if (!mkdtemp(pattern.data()))
        std::abort();
    std::filesystem::create_directories(pattern + "/home/Desktop");
    const std::string big = pattern + "/parent/big";
    std::filesystem::create_directories(big);
    const char* stems[] = {"Project ", "photos-", "Archive_", "src", "Music "};
    for (int i = 0; i < count; ++i) {
        const std::string name = big + "/" + stems[i % 5] + std::to_string(i);
        if (::mkdir(name.c_str(), 0755) != 0)
            std::abort();
    }
    return pattern;
}

// Where an expansion's time goes, summed over one run when asked for.
struct StepTimes {
    double fill = 0, displayText = 0, icons = 0, enumerate = 0, attributes = 0;
};
StepTimes* steps = nullptr;

class StepTimer {
public:
    explicit StepTimer(double* total) : total(total) {
        if (total)
            start = BenchClock::now();
    }
    ~StepTimer() {
        if (total)
            *total += SecondsSince(start);
    }
    StepTimer(const StepTimer&) = delete;
    StepTimer& operator=(const StepTimer&) = delete;

private:
    double* total;
    BenchClock::time_point start;
};
#define STEP(field) const StepTimer timer##field(steps ? &steps->field : nullptr)

// The tree with its virtual steps timed; the timed runs of the ratio leave `steps` null.
class TimedShellTree : public CShellTreeCtrl {
public:
    CString ItemDisplayText(ShellItemInfo* record) override {
        STEP(displayText);
        return CShellTreeCtrl::ItemDisplayText(record);
    }
    int ItemIconIndex(ShellItemInfo* record, BOOL open) override {
        STEP(icons);
        return CShellTreeCtrl::ItemIconIndex(record, open);
    }
    HRESULT FillChildren(HTREEITEM parentItem, IShellFolder* folder,
                         LPCITEMIDLIST parentAbsoluteList) override {
        STEP(fill);
        return CShellTreeCtrl::FillChildren(parentItem, folder, parentAbsoluteList);
    }
};

// The namespace's part of a fill on its own: enumeration, and the attributes the fill asks for.
// Returns the items enumerated.
int NamespaceSteps(IShellFolder* folder, StepTimes& times) {
    IEnumIDList* enumerator = nullptr;
    if (FAILED(folder->EnumObjects(nullptr, SHCONTF_FOLDERS, &enumerator)) || !enumerator)
        std::abort();
    int items = 0;
    for (;;) {
        PITEMID_CHILD child = nullptr;
        ULONG fetched = 0;
        {
            const StepTimer timer(&times.enumerate);
            if (enumerator->Next(1, &child, &fetched) != S_OK || fetched != 1)
                break;
        }
        ++items;
        {
            const StepTimer timer(&times.attributes);
            SFGAOF attributes = 0xB00FC010;
            PCUITEMID_CHILD entry = child;
            folder->GetAttributesOf(1, &entry, &attributes);
        }
        CoTaskMemFree(child);
    }
    enumerator->Release();
    return items;
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    PrintStatusThreadSetting();
    std::printf("making %d folders...\n", count);
    const std::string root = MakeFolders(count);
    RemoveWhenRequireFails(root);
    setenv("HOME", (root + "/home").c_str(), 1); // nothing of this machine's home is read
    setenv("XDG_CONFIG_HOME", (root + "/home/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/home/.local/share").c_str(), 1);
    {
        QApplication application(argc, argv);
        EnsureStandardControlClasses();
        CShellManager manager;
        CWnd parent;
        TimedShellTree tree;
        if (!parent.CreateEx(0, nullptr, u"Tree benchmark", WS_OVERLAPPED, 0, 0, 400, 600, nullptr,
                             0) ||
            !tree.CreateEx(0, WC_TREEVIEWW, nullptr,
                           WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                           RECT{0, 0, 400, 600}, &parent, 1001))
            std::abort();
        const std::u16string parentPath = WideFromFileName(root + "/parent");
        if (!tree.SelectFolderByPath(parentPath.c_str(), TRUE))
            std::abort();
        const HTREEITEM parentItem = tree.GetSelectedItem();
        HTREEITEM big = tree.GetChildItem(parentItem);
        if (!big || tree.GetItemText(big) != CString(u"big"))
            std::abort();

        const std::string folder = root + "/parent/big";
        auto expand = [&] { tree.Expand(big, TVE_EXPAND); };
        auto collapse = [&] { tree.Expand(big, TVE_COLLAPSE | TVE_COLLAPSERESET); };

        // Warm the caches (dentries, icons) once, then take the best of a few runs.
        PlainListing(folder);
        expand();
        collapse();
        const double plain = BestSeconds(5, [&] { PlainListing(folder); });
        double shell = 1e30;
        double collapsing = 1e30;
        const UINT itemsBefore = tree.GetCount();
        for (int run = 0; run < 5; ++run) {
            auto start = BenchClock::now();
            expand();
            shell = std::min(shell, SecondsSince(start));
            Require(tree.GetCount() == itemsBefore + static_cast<UINT>(count),
                    "items after the expansion", tree.GetCount() - itemsBefore);
            start = BenchClock::now();
            collapse();
            collapsing = std::min(collapsing, SecondsSince(start));
            Require(tree.GetCount() == itemsBefore, "items after the collapse", tree.GetCount());
        }

        const long long heapBefore = static_cast<long long>(mallinfo2().uordblks);
        expand();
        const UINT items = tree.GetCount() - itemsBefore;
        Require(items == static_cast<UINT>(count), "items inserted", items);
        const long long heapGrowth = static_cast<long long>(mallinfo2().uordblks) - heapBefore;
        const ShellItemInfo* record = tree.ItemRecordOf(tree.GetChildItem(big));
        const UINT fullBytes = manager.IdListByteSize(record->fullIdList);
        const UINT relativeBytes = manager.IdListByteSize(record->relativeIdList);
        collapse();

        // One more run, by step.
        StepTimes times;
        steps = &times;
        const auto loadStart = BenchClock::now();
        expand();
        const double expandSeconds = SecondsSince(loadStart);
        steps = nullptr;
        Require(tree.GetCount() == itemsBefore + static_cast<UINT>(count),
                "items after the expansion by step", tree.GetCount() - itemsBefore);
        collapse();
        {
            const ShellItemInfo* bigRecord = tree.ItemRecordOf(big);
            void* bound = nullptr;
            if (FAILED(bigRecord->parentFolder->BindToObject(bigRecord->relativeIdList, nullptr,
                                                             IID_IShellFolder, &bound)))
                std::abort();
            const int enumerated = NamespaceSteps(static_cast<IShellFolder*>(bound), times);
            Require(enumerated == count, "sub-folders enumerated", enumerated);
            static_cast<IShellFolder*>(bound)->Release();
        }

        std::printf("(a) readdir + fstatat:            %8.2f ms  (%.0f ns per folder)\n",
                    plain * 1e3, plain * 1e9 / count);
        std::printf("(b) tree expansion:               %8.2f ms  (%.0f ns per folder)\n",
                    shell * 1e3, shell * 1e9 / count);
        std::printf("ratio b/a:                        %8.2f  (target <= 1.5)\n", shell / plain);
        std::printf("collapse with reset (children and records freed): %.2f ms\n",
                    collapsing * 1e3);
        std::printf("tree items inserted:              %8u\n", items);
        std::printf("heap growth per tree item:        %8.1f bytes\n",
                    static_cast<double>(heapGrowth) / items);
        std::printf("  of which record %zu, absolute list %u, relative list %u (before the "
                    "allocator's headers)\n",
                    static_cast<size_t>(BaseShellItemInfoSize), fullBytes, relativeBytes);
        const auto perFolder = [count](double seconds) { return seconds * 1e9 / count; };
        // Each figure is one timing (the rest of the expansion is the part of one run that its
        // fill, timed within it, leaves); the namespace's steps come from a pass of their own.
        std::printf("(b) by step, ns per folder: fill %.0f (of it display text %.0f, both icons "
                    "%.0f), sort and the rest of the expansion %.0f; the namespace alone: "
                    "enumeration %.0f, attributes %.0f\n",
                    perFolder(times.fill), perFolder(times.displayText), perFolder(times.icons),
                    perFolder(expandSeconds - times.fill), perFolder(times.enumerate),
                    perFolder(times.attributes));
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
}
