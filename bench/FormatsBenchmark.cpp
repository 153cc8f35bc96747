// The formatting helpers against the Qt calls they stand in for, measured in the same run: type
// names against MIME database look-ups (first look-ups against first, repeated ones against a
// plain map of the database's answers), size and date text against QLocale's formatting, and
// the file status query against a bare stat(). Before anything is timed, each helper's output
// is checked against its baseline's (every type name, sizes, dates, the status), and a
// difference ends the run with exit code 1.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QLocale>
#include <QMimeDatabase>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/formats/FileTypes.h"

namespace {

// A folder's worth of names: many files of few kinds, as in a photo or source folder.
const std::vector<std::string>& FolderNames() {
    static const std::vector<std::string> names = [] {
        const char* suffixes[] = {".png", ".jpg",  ".txt", ".cpp", ".h", ".tar.gz", ".pdf",
                                  ".md",  ".json", ".mp3", ".odt", "",   ".sh",     ".py"};
        std::vector<std::string> made;
        for (int i = 0; i < 1000; ++i)
            made.push_back("file" + std::to_string(i) + suffixes[i % std::size(suffixes)]);
        made.push_back("Makefile");
        made.push_back("README");
        return made;
    }();
    return names;
}

// Type names, like with like. First look-ups: every name of a folder once, in a process that has
// looked up none of them (the database itself loaded by an unrelated name), against the MIME
// database asked for each. Repeated look-ups: the same names again, against the database's
// answers kept in a plain map by name, as any caller could keep them.
void WarmMimeDatabase() {
    static const bool warmed = [] {
        QMimeDatabase().mimeTypeForFile(QStringLiteral("warm-up.unrelated"),
                                        QMimeDatabase::MatchExtension);
        return true;
    }();
    benchmark::DoNotOptimize(warmed);
}

void BaselineMimeDatabaseTypeNameFirst(benchmark::State& state) {
    WarmMimeDatabase();
    const QMimeDatabase database;
    for (auto _ : state)
        for (const std::string& name : FolderNames())
            benchmark::DoNotOptimize(
                database
                    .mimeTypeForFile(QString::fromStdString(name), QMimeDatabase::MatchExtension)
                    .comment());
    state.SetItemsProcessed(static_cast<int64_t>(FolderNames().size()));
}
// One pass: only the first one is a first look-up.
BENCHMARK(BaselineMimeDatabaseTypeNameFirst)->Iterations(1);

void FileTypeNameFirst(benchmark::State& state) {
    WarmMimeDatabase();
    for (auto _ : state)
        for (const std::string& name : FolderNames())
            benchmark::DoNotOptimize(&FileTypeName(name));
    state.SetItemsProcessed(static_cast<int64_t>(FolderNames().size()));
}
BENCHMARK(FileTypeNameFirst)->Iterations(1);

void BaselineMimeDatabaseTypeNameRepeated(benchmark::State& state) {
    const QMimeDatabase database;
    std::unordered_map<std::string, QString> known;
    for (const std::string& name : FolderNames())
        known.emplace(
            name,
            database.mimeTypeForFile(QString::fromStdString(name), QMimeDatabase::MatchExtension)
                .comment());
    size_t at = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(&known.find(FolderNames()[at++ % FolderNames().size()])->second);
}
BENCHMARK(BaselineMimeDatabaseTypeNameRepeated);

void FileTypeNameRepeated(benchmark::State& state) {
    for (const std::string& name : FolderNames())
        FileTypeName(name);
    size_t at = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(&FileTypeName(FolderNames()[at++ % FolderNames().size()]));
}
BENCHMARK(FileTypeNameRepeated);

void BaselineLocaleSizeText(benchmark::State& state) {
    std::int64_t bytes = 12345678;
    for (auto _ : state) {
        const QString text = QLocale().toString((bytes + 1023) / 1024) + QStringLiteral(" KB");
        benchmark::DoNotOptimize(text.constData());
        bytes += 4097;
    }
}
BENCHMARK(BaselineLocaleSizeText);

void SizeText(benchmark::State& state) {
    WCHAR buffer[256];
    std::int64_t bytes = 12345678;
    for (auto _ : state) {
        benchmark::DoNotOptimize(StrFormatKBSizeW(bytes, buffer, 255));
        bytes += 4097;
    }
}
BENCHMARK(SizeText);

void BaselineLocaleDateText(benchmark::State& state) {
    QDateTime time(QDate(2023, 1, 5), QTime(14, 3, 9), Qt::UTC);
    for (auto _ : state) {
        const QString text = QLocale().toString(time, QLocale::ShortFormat);
        BSTR copy = SysAllocString(reinterpret_cast<const WCHAR*>(text.utf16()));
        benchmark::DoNotOptimize(copy);
        SysFreeString(copy);
        time = time.addSecs(3607);
    }
}
BENCHMARK(BaselineLocaleDateText);

void DateText(benchmark::State& state) {
    DATE date = 44931.5;
    for (auto _ : state) {
        BSTR text = nullptr;
        benchmark::DoNotOptimize(VarBstrFromDate(date, LOCALE_USER_DEFAULT, 0, &text));
        SysFreeString(text);
        date += 3607.0 / 86400.0;
    }
}
BENCHMARK(DateText);

const std::string& StatusFile() {
    static const std::string path = [] {
        char pattern[] = "/tmp/quillmere-bench-XXXXXX";
        const int file = mkstemp(pattern);
        if (file >= 0)
            ::close(file);
        return std::string(pattern);
    }();
    return path;
}

void BaselineStat(benchmark::State& state) {
    struct stat status;
    for (auto _ : state)
        benchmark::DoNotOptimize(::stat(StatusFile().c_str(), &status));
}
BENCHMARK(BaselineStat);

void FileStatus(benchmark::State& state) {
    const std::u16string path = WideFromFileName(StatusFile());
    WIN32_FILE_ATTRIBUTE_DATA data;
    for (auto _ : state)
        benchmark::DoNotOptimize(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
}
BENCHMARK(FileStatus);

// Keeps each benchmark's time per iteration, to print each helper's cost against its baseline.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                nanoseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const {
        const std::pair<const char*, const char*> pairs[] = {
            {"FileTypeNameFirst/iterations:1", "BaselineMimeDatabaseTypeNameFirst/iterations:1"},
            {"FileTypeNameRepeated", "BaselineMimeDatabaseTypeNameRepeated"},
            {"SizeText", "BaselineLocaleSizeText"},
            {"DateText", "BaselineLocaleDateText"},
            {"FileStatus", "BaselineStat"},
        };
        for (const auto& [measured, baseline] : pairs) {
            const auto m = nanoseconds.find(measured);
            const auto b = nanoseconds.find(baseline);
            if (m != nanoseconds.end() && b != nanoseconds.end() && b->second > 0)
                std::printf("%-31s %8.3f x %s\n", measured, m->second / b->second, baseline);
        }
    }

private:
    std::map<std::string, double> nanoseconds;
};

bool Check(bool condition, const char* what, const std::string& detail) {
    if (!condition)
        std::fprintf(stderr, "wrong result: %s: %s\n", what, detail.c_str());
    return condition;
}

// QLocale's short date and time with the year in four digits, as the date text widens it.
QString WideYearShortDateTime(const QDateTime& time) {
    QString format = QLocale().dateTimeFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return QLocale().toString(time, format);
}

bool OutputsMatchBaselines() {
    bool matching = true;
    const QMimeDatabase database;
    for (const std::string& name : FolderNames()) {
        const QString expected =
            database.mimeTypeForFile(QString::fromStdString(name), QMimeDatabase::MatchExtension)
                .comment();
        matching &=
            Check(QString::fromStdU16String(FileTypeName(name)) == expected, "type name", name);
    }
    WCHAR buffer[256];
    for (const std::int64_t bytes : {0LL, 1LL, 1023LL, 1024LL, 1025LL, 12345678LL, 1LL << 40}) {
        StrFormatKBSizeW(bytes, buffer, 255);
        const QString expected = QLocale().toString((bytes + 1023) / 1024) + QStringLiteral(" KB");
        matching &=
            Check(QString::fromUtf16(buffer) == expected, "size text", std::to_string(bytes));
    }
    for (int step = 0; step < 50; ++step) {
        const DATE date = 44931.5 + step * 37.25;
        SYSTEMTIME parts{};
        BSTR text = nullptr;
        if (!Check(VariantTimeToSystemTime(date, &parts) &&
                       SUCCEEDED(VarBstrFromDate(date, LOCALE_USER_DEFAULT, 0, &text)),
                   "date text", std::to_string(date)))
            return false;
        const QDateTime time(QDate(parts.wYear, parts.wMonth, parts.wDay),
                             QTime(parts.wHour, parts.wMinute, parts.wSecond));
        matching &= Check(QString::fromUtf16(text) == WideYearShortDateTime(time), "date text",
                          QString::fromUtf16(text).toStdString());
        SysFreeString(text);
    }
    struct stat status;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    const std::u16string path = WideFromFileName(StatusFile());
    matching &= Check(::stat(StatusFile().c_str(), &status) == 0 &&
                          GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
                          data.nFileSizeLow == static_cast<DWORD>(status.st_size) &&
                          data.nFileSizeHigh == 0,
                      "file status", StatusFile());
    return matching;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!OutputsMatchBaselines()) {
        ::unlink(StatusFile().c_str());
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    ::unlink(StatusFile().c_str());
    benchmark::Shutdown();
    return 0;
}
