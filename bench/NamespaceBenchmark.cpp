// How much the namespace costs over the file system itself, on a folder of 100,000 files:
//   (a) a plain readdir + fstatat loop, the least any listing can do;
//   (b) what a list row needs, through the Desktop: ParseDisplayName, BindToObject,
//       EnumObjects, and per item its display name, type name and icon index, its status (what
//       the listing read, as a list row takes it), size text and date text.
// Prints both times, the ratio b/a (the target is at most 1.5) and the memory an enumerated item
// keeps alive. Every run must enumerate every file, and the last one's rows (a sample of them)
// must have the size and time that stat gives the file of their name; a wrong result ends the
// run before any figure. Run by hand: bench_namespace [file count].

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/filesystem/FileNameText.h"

namespace {

std::u16string TakeName(IShellFolder* folder, PCUITEMID_CHILD list, SHGDNF flags) {
    STRRET name{};
    if (FAILED(folder->GetDisplayNameOf(list, flags, &name)) || name.uType != STRRET_WSTR)
        return {};
    std::u16string text(name.pOleStr);
    CoTaskMemFree(name.pOleStr);
    return text;
}

// The absolute list of a child, as a list row keeps it.
ITEMIDLIST* Join(const ITEMIDLIST* parent, const ITEMIDLIST* child, size_t parentRecords) {
    size_t childBytes = 0;
    USHORT cb;
    std::memcpy(&cb, child, 2);
    childBytes = cb;
    auto* joined = static_cast<BYTE*>(CoTaskMemAlloc(parentRecords + childBytes + 2));
    std::memcpy(joined, parent, parentRecords);
    std::memcpy(joined + parentRecords, child, childBytes + 2);
    return reinterpret_cast<ITEMIDLIST*>(joined);
}

size_t RecordBytes(const ITEMIDLIST* list) {
    size_t size = 0;
    for (auto* at = reinterpret_cast<const BYTE*>(list);;) {
        USHORT cb;
        std::memcpy(&cb, at, 2);
        if (cb == 0)
            return size;
        size += cb;
        at += cb;
    }
}

// Time spent in each step of (b), summed over a run, when asked for.
struct StepTimes {
    double enumerate = 0, displayName = 0, fileInfo = 0, status = 0, sizeText = 0, dateText = 0;
};
StepTimes* steps = nullptr;

// Reads the clock only when steps are asked for, so that the timed runs carry no timer cost.
struct StepTimer {
    explicit StepTimer(double* total) : total(total) {
        if (steps)
            start = BenchClock::now();
    }
    ~StepTimer() {
        if (steps)
            *total += SecondsSince(start);
    }
    double* total;
    BenchClock::time_point start;
};
double ignoredStep = 0;
#define STEP(field) StepTimer timer##field(steps ? &steps->field : &ignoredStep)

struct RowCost {
    long items = 0;
    size_t listBytes = 0;      // relative lists' bytes
    size_t allocatorBytes = 0; // relative lists as the allocator holds them
    long long heapGrowth = 0;  // the heap's growth while all relative lists are held
    long sampled = 0;          // rows checked against stat (when keeping)
    long wrong = 0;            // ... that showed another size or time
};

// Whether the find data of the row `name` gives what stat gives that file.
bool AgreesWithStat(const std::string& folder, const std::u16string& name,
                    const WIN32_FIND_DATAW& data) {
    struct stat status;
    if (::stat((folder + "/" + FileNameFromWide(name)).c_str(), &status) != 0)
        return false;
    const auto size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    const auto ticks = (static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                       data.ftLastWriteTime.dwLowDateTime;
    const std::int64_t unixSeconds = ticks / 10'000'000 - 11'644'473'600;
    return size == static_cast<std::uint64_t>(status.st_size) && unixSeconds == status.st_mtime;
}

// (b) Through the namespace, doing what a list row needs. `keep` holds the relative lists, as
// the rows do, to measure them; else they are freed at once.
RowCost NamespaceListing(const std::string& folderPath, bool keep) {
    RowCost cost;
    const long long heapBefore = static_cast<long long>(mallinfo2().uordblks);
    IShellFolder* desktop = nullptr;
    SHGetDesktopFolder(&desktop);
    std::u16string path = WideFromFileName(folderPath);
    PIDLIST_RELATIVE absolute = nullptr;
    if (FAILED(
            desktop->ParseDisplayName(nullptr, nullptr, path.data(), nullptr, &absolute, nullptr)))
        std::abort();
    void* object = nullptr;
    if (FAILED(desktop->BindToObject(absolute, nullptr, IID_IShellFolder, &object)))
        std::abort();
    auto* folder = static_cast<IShellFolder*>(object);
    IEnumIDList* enumerator = nullptr;
    if (FAILED(folder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &enumerator)))
        std::abort();
    IMalloc* allocator = nullptr;
    SHGetMalloc(&allocator);
    const size_t parentRecords = RecordBytes(absolute);
    std::vector<PITEMID_CHILD> kept;
    PITEMID_CHILD child = nullptr;
    ULONG fetched = 0;
    WCHAR sizeText[255];
    long long checksum = 0;
    for (;;) {
        {
            STEP(enumerate);
            if (enumerator->Next(1, &child, &fetched) != S_OK || fetched != 1)
                break;
        }
        ++cost.items;
        std::u16string name;
        {
            STEP(displayName);
            name = TakeName(folder, child, SHGDN_NORMAL);
        }
        ITEMIDLIST* full = Join(absolute, child, parentRecords);
        SHFILEINFOW info{};
        {
            STEP(fileInfo);
            SHGetFileInfoW(reinterpret_cast<LPCWSTR>(full), 0, &info, sizeof info,
                           SHGFI_PIDL | SHGFI_TYPENAME | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
        }
        WIN32_FIND_DATAW data{};
        bool found;
        {
            STEP(status);
            found = SUCCEEDED(SHGetDataFromIDListW(folder, child, SHGDFIL_FINDDATA, &data,
                                                   static_cast<int>(sizeof data)));
        }
        if (keep && cost.items % 997 == 1) {
            ++cost.sampled;
            cost.wrong += !found || !AgreesWithStat(folderPath, name, data);
        }
        if (found) {
            const std::int64_t size =
                (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
            {
                STEP(sizeText);
                StrFormatKBSizeW(size, sizeText, 255);
            }
            STEP(dateText);
            FILETIME local{};
            SYSTEMTIME time{};
            DATE date = 0;
            BSTR dateText = nullptr;
            if (FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) &&
                FileTimeToSystemTime(&local, &time) && SystemTimeToVariantTime(&time, &date) &&
                SUCCEEDED(VarBstrFromDate(date, LOCALE_USER_DEFAULT, 0, &dateText))) {
                checksum += SysStringLen(dateText);
                SysFreeString(dateText);
            }
            checksum += sizeText[0];
        }
        checksum += static_cast<long long>(name.size() + info.iIcon + info.szTypeName[0]);
        CoTaskMemFree(full);
        if (keep) {
            cost.listBytes += RecordBytes(child) + 2;
            cost.allocatorBytes += allocator->GetSize(child);
            kept.push_back(child);
        } else {
            CoTaskMemFree(child);
        }
    }
    cost.heapGrowth = static_cast<long long>(mallinfo2().uordblks) - heapBefore;
    for (PITEMID_CHILD list : kept)
        CoTaskMemFree(list);
    allocator->Release();
    enumerator->Release();
    folder->Release();
    CoTaskMemFree(absolute);
    desktop->Release();
    if (checksum == 42)
        std::puts("");
    return cost;
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::string root = SetUpFileBenchmark(count, 0);
    QGuiApplication application(argc, argv);
    const std::string folder = root + "/files";

    // Warm the caches (dentries, type names, icons) once, then take the best of a few runs.
    PlainListing(folder);
    NamespaceListing(folder, false);
    const double plain = BestSeconds(5, [&] { PlainListing(folder); });
    const double shell = BestSeconds(5, [&] {
        const long items = NamespaceListing(folder, false).items;
        Require(items == count, "items enumerated", items);
    });
    const RowCost cost = NamespaceListing(folder, true);
    Require(cost.items == count, "items enumerated", cost.items);
    Require(cost.sampled > 0 && cost.wrong == 0, "sampled rows that disagree with stat",
            cost.wrong);

    StepTimes times;
    steps = &times;
    const long items = NamespaceListing(folder, false).items;
    steps = nullptr;
    Require(items == count, "items enumerated by step", items);

    std::printf("(a) readdir + fstatat:            %8.1f ms  (%.0f ns per item)\n", plain * 1e3,
                plain * 1e9 / count);
    std::printf("(b) namespace, all row texts:     %8.1f ms  (%.0f ns per item)\n", shell * 1e3,
                shell * 1e9 / count);
    std::printf("ratio b/a:                        %8.2f  (target <= 1.5)\n", shell / plain);
    std::printf("items enumerated:                 %8ld\n", cost.items);
    std::printf("relative list bytes per item:     %8.1f\n",
                static_cast<double>(cost.listBytes) / cost.items);
    std::printf("allocator bytes per item:         %8.1f  (with the block header: %.1f)\n",
                static_cast<double>(cost.allocatorBytes) / cost.items,
                static_cast<double>(cost.allocatorBytes) / cost.items + 16.0);
    std::printf("heap growth per item held:        %8.1f\n",
                static_cast<double>(cost.heapGrowth) / cost.items);
    std::printf("(b) by step, ns per item: enumerate %.0f, display name %.0f, type and icon %.0f, "
                "status %.0f, size text %.0f, date text %.0f\n",
                times.enumerate * 1e9 / count, times.displayName * 1e9 / count,
                times.fileInfo * 1e9 / count, times.status * 1e9 / count,
                times.sizeText * 1e9 / count, times.dateText * 1e9 / count);
    RemoveFileBenchmark(root);
    return 0;
}
