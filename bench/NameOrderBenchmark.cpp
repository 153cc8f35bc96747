// What ordering names in the user's language costs, against the code-point order of the C locale:
//   (a) a shell list's Name sort of 100,000 ASCII names, in the C order and in German;
//   (b) the same sort of 100,000 names that are mostly not ASCII (German, French, Russian and
//       Greek words with numbers), in German and in the C order;
//   (c) the name keys of those names alone, which is where the orders differ in cost.
// Targets: the Name sort in German at most 2x the same sort in the C order, for both sets of
// names; the sort of (b) in German at most 2x the ASCII sort in German. Each sort starts from the
// same scrambled order and is checked to leave every row before the next in the order in force.
// Everything is measured on the CPUs the process may use, then pinned to one CPU. Run by hand:
// bench_names [file count].

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/comctl/CommonControls.h"
#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/filesystem/NamespaceTestHooks.h"
#include "platform/shellapi/formats/NaturalOrder.h"
#include "shell/ShellManager.h"
#include "shelllist/ShellListCtrl.h"

namespace {

class BenchParent : public CWnd {};

std::vector<std::string> WordNames(int count) {
    const char* words[] = {"Überprüfung ", "Ärger-",    "Straße ",   "élève_",       "Café ",
                           "naïve ",       "Größe ",    "façade ",   "smörgåsbord ", "año ",
                           "Привет ",      "Документ ", "Ελληνικά ", "Ζωή ",         "Öffnung "};
    const char* suffixes[] = {".txt", ".jpg", ".odt", ".pdf", ""};
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(words[i % 15] + std::to_string(i) + suffixes[(i / 15) % 5]);
    return names;
}

void MakeEmptyFiles(const std::string& folder, const std::vector<std::string>& names) {
    std::filesystem::create_directories(folder);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    for (const std::string& name : names) {
        const int file = ::openat(fd, name.c_str(), O_CREAT | O_WRONLY, 0644);
        if (file < 0)
            std::abort();
        ::close(file);
    }
    ::close(fd);
}

struct Setting {
    const char* label;
    const char* locale;
    const std::string* folder;
    const std::vector<std::string>* names;
    double sort = 1e30;
    double keys = 1e30;
};

// Aborts unless every row comes before the next in the order in force.
void CheckSorted(CShellListCtrl& list, const Setting& setting) {
    std::string previous;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        const std::string name = FileNameFromWide(list.GetItemText(row, 0).GetString());
        if (row > 0 && CompareNaturalNames(previous, name) >= 0) {
            std::fprintf(stderr, "%s: row %d (%s) is not after %s\n", setting.label, row,
                         name.c_str(), previous.c_str());
            std::abort();
        }
        previous = name;
    }
}

void Measure(CShellListCtrl& list, std::vector<Setting>& settings, const std::string& empty) {
    const std::string* shown = nullptr;
    for (int run = 0; run < 5; ++run) {
        for (Setting& setting : settings) {
            SetNameCollationLocale(setting.locale);
            if (shown != setting.folder) {
                list.ShowFolderPath(WideFromFileName(empty).c_str());
                list.ShowFolderPath(WideFromFileName(*setting.folder).c_str());
                shown = setting.folder;
            }
            list.SortItems(&ScrambledOrder, 0);
            setting.sort =
                std::min(setting.sort, BestSeconds(1, [&] { list.SortByColumn(0, TRUE, FALSE); }));
            if (run == 0)
                CheckSorted(list, setting);
            std::string keys;
            keys.reserve(64 * setting.names->size());
            setting.keys = std::min(setting.keys, BestSeconds(1, [&] {
                                        keys.clear();
                                        for (const std::string& name : *setting.names)
                                            AppendNaturalSortKey(name, &keys);
                                    }));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::string root = SetUpFileBenchmark(count, 0);
    const std::string ascii = root + "/files";
    const std::string words = root + "/words";
    const std::string empty = root + "/empty";
    std::vector<std::string> asciiNames;
    for (const auto& entry : std::filesystem::directory_iterator(ascii))
        asciiNames.push_back(entry.path().filename().string());
    const std::vector<std::string> wordNames = WordNames(count);
    MakeEmptyFiles(words, wordNames);

    QApplication application(argc, argv);
    EnsureStandardControlClasses();
    auto* manager = new CShellManager;
    BenchParent parent;
    parent.CreateEx(0, nullptr, u"bench", WS_OVERLAPPED, 0, 0, 800, 600, nullptr, 0);
    CShellListCtrl list;
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 800, 600}, &parent, 1);

    const std::vector<Setting> settings = {
        {"ASCII names, C order", "C", &ascii, &asciiNames},
        {"ASCII names, German", "de_DE.UTF-8", &ascii, &asciiNames},
        {"words, German", "de_DE.UTF-8", &words, &wordNames},
        {"words, C order", "C", &words, &wordNames},
    };
    std::vector<Setting> all = settings;
    Measure(list, all, empty);
    const cpu_set_t allowed = PinToOneCpu();
    std::vector<Setting> one = settings;
    Measure(list, one, empty);
    RestoreCpus(allowed);

    std::printf("rows: %d per folder, each sort checked\n", list.GetItemCount());
    std::printf("                            Name sort, all CPUs (one CPU)    keys alone\n");
    for (size_t at = 0; at < all.size(); ++at)
        std::printf("%-24s %8.1f ms (%.1f ms)           %6.1f ms (%.1f ms)\n", all[at].label,
                    all[at].sort * 1e3, one[at].sort * 1e3, all[at].keys * 1e3, one[at].keys * 1e3);
    std::printf("ASCII, German x C order:     %5.2f (%.2f); target <= 2\n",
                all[1].sort / all[0].sort, one[1].sort / one[0].sort);
    std::printf("words, German x C order:     %5.2f (%.2f); target <= 2\n",
                all[2].sort / all[3].sort, one[2].sort / one[3].sort);
    std::printf("words x ASCII, German:       %5.2f (%.2f); target <= 2\n",
                all[2].sort / all[1].sort, one[2].sort / one[1].sort);
    std::printf("keys: ASCII German x C:      %5.2f (%.2f); words x ASCII, German: %.2f (%.2f)\n",
                all[1].keys / all[0].keys, one[1].keys / one[0].keys, all[2].keys / all[1].keys,
                one[2].keys / one[1].keys);

    list.DestroyWindow();
    parent.DestroyWindow();
    delete manager;
    RemoveFileBenchmark(root);
    return 0;
}
