// Enumeration: which entries each flag lists, hidden entries, special files that must never be
// opened, links, and folders that cannot be read or vanish underneath.

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/shellapi/namespace/ItemIdFormat.h"
#include "tests/shellapi/NamespaceFixture.h"

namespace {

class EnumerationTest : public NamespaceTest {};

std::vector<std::u16string> Sorted(std::vector<std::u16string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(EnumerationTest, FlagsChooseFoldersOthersAndHiddenEntries) {
    const std::string root = Fixture("flags");
    MakeFixtureFolder(root + "/folder");
    MakeFixtureFolder(root + "/.hidden-folder");
    WriteFixtureFile(root + "/file.txt");
    WriteFixtureFile(root + "/.hidden-file");
    std::filesystem::create_directory_symlink("folder", root + "/link-to-folder");
    std::filesystem::create_symlink("file.txt", root + "/link-to-file");
    std::filesystem::create_symlink("nowhere", root + "/broken-link");
    std::filesystem::create_symlink("loop-b", root + "/loop-a");
    std::filesystem::create_symlink("loop-a", root + "/loop-b");
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);

    EXPECT_EQ(Sorted(Names(Enumerate(folder.get(), SHCONTF_FOLDERS))),
              (std::vector<std::u16string>{u"folder", u"link-to-folder"}));
    EXPECT_EQ(Sorted(Names(Enumerate(folder.get(), SHCONTF_NONFOLDERS))),
              (std::vector<std::u16string>{u"broken-link", u"file.txt", u"link-to-file", u"loop-a",
                                           u"loop-b"}));
    EXPECT_EQ(Sorted(Names(Enumerate(folder.get(), SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN))),
              (std::vector<std::u16string>{u".hidden-folder", u"folder", u"link-to-folder"}));
    EXPECT_TRUE(Enumerate(folder.get(), SHCONTF_INCLUDEHIDDEN).empty());

    const std::vector<EnumeratedItem> all =
        Enumerate(folder.get(), allItems | SHCONTF_INCLUDEHIDDEN);
    EXPECT_EQ(all.size(), 9u);
    const SFGAOF asked = SFGAO_FOLDER | SFGAO_LINK | SFGAO_GHOSTED | SFGAO_FILESYSTEM;
    for (const EnumeratedItem& item : all) {
        const std::string name = Bytes(item.name);
        SCOPED_TRACE(name);
        SFGAOF expected = SFGAO_FILESYSTEM;
        if (name == "folder" || name == ".hidden-folder" || name == "link-to-folder")
            expected |= SFGAO_FOLDER;
        if (name.find("link") != std::string::npos || name.rfind("loop", 0) == 0)
            expected |= SFGAO_LINK;
        if (name[0] == '.')
            expected |= SFGAO_GHOSTED;
        EXPECT_EQ(AttributesOf(folder.get(), item.list.get(), asked), expected);
    }
    // A link to a folder binds like the folder.
    const auto link = std::find_if(all.begin(), all.end(), [](const EnumeratedItem& item) {
        return item.name == u"link-to-folder";
    });
    ASSERT_NE(link, all.end());
    WriteFixtureFile(root + "/folder/inside.txt");
    Folder linked = Bind(folder.get(), link->list.get());
    ASSERT_TRUE(linked);
    EXPECT_EQ(Names(Enumerate(linked.get(), allItems)), std::vector<std::u16string>{u"inside.txt"});
}

// As the desktop's file managers hide them: dot names, backup names and the names that the
// folder's ".hidden" lists, one whole name a line. Hidden entries are left out without
// SHCONTF_INCLUDEHIDDEN and ghosted with it, and a parsed name is marked as its listing is.
TEST_F(EnumerationTest, DotBackupAndListedNamesAreHidden) {
    const std::string root = Fixture("hidden-names");
    // "\r" before a line's end is no part of the name; empty lines and lines with "/" name
    // nothing, and the last line needs no line end.
    WriteFixtureFile(root + "/.hidden", "listed.txt\n\nlisted-folder\ncarriage\r\nsub/inner.txt\n"
                                        "not-there\n*.log\nwith space\n\n\nlast-line");
    const struct {
        const char* name;
        bool folder;
        bool hidden;
    } cases[] = {
        {".dot", false, true},
        {".hidden", false, true}, // the list itself is a dot name
        {"backup~", false, true},
        {"~", false, true},
        {"old-folder~", true, true},
        {"a~b", false, false},
        {"listed.txt", false, true},
        {"listed-folder", true, true},
        {"carriage", false, true},
        {"with space", false, true},
        {"last-line", false, true},
        {"sub", true, false},        // "sub/inner.txt" names no entry of this folder
        {"error.log", false, false}, // lines are names, not patterns
        {"listed.txt.bak", false, false},
        {"Listed.txt", false, false},
        {"plain.txt", false, false},
    };
    for (const auto& one : cases) {
        if (one.folder)
            MakeFixtureFolder(root + "/" + one.name);
        else if (std::string(one.name) != ".hidden")
            WriteFixtureFile(root + "/" + one.name);
    }
    WriteFixtureFile(root + "/sub/inner.txt");
    WriteFixtureFile(root + "/listed-folder/deep.txt");
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);

    const std::vector<std::u16string> shown = Names(Enumerate(folder.get(), allItems));
    const std::vector<EnumeratedItem> all =
        Enumerate(folder.get(), allItems | SHCONTF_INCLUDEHIDDEN);
    EXPECT_EQ(all.size(), std::size(cases)); // "not-there" stays a name only
    for (const auto& one : cases) {
        SCOPED_TRACE(one.name);
        const std::u16string name = Wide(one.name);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), name), one.hidden ? 0 : 1);
        const auto listed = std::find_if(
            all.begin(), all.end(), [&](const EnumeratedItem& item) { return item.name == name; });
        ASSERT_NE(listed, all.end());
        const SFGAOF expected = (one.hidden ? SFGAO_GHOSTED : 0) | (one.folder ? SFGAO_FOLDER : 0);
        EXPECT_EQ(AttributesOf(folder.get(), listed->list.get(), SFGAO_GHOSTED | SFGAO_FOLDER),
                  expected);
        IdList parsed = ParseIn(folder.get(), name);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(AttributesOf(folder.get(), parsed.get(), SFGAO_GHOSTED | SFGAO_FOLDER), expected);
        EXPECT_EQ(Compare(folder.get(), parsed.get(), listed->list.get()), 0);
    }
    EXPECT_EQ(Names(Enumerate(folder.get(), SHCONTF_FOLDERS)), std::vector<std::u16string>{u"sub"});

    // A folder's list hides nothing below it, and the listed folder stays hidden as a step of a
    // longer name.
    Folder sub = BindPath(root + "/sub");
    ASSERT_TRUE(sub);
    EXPECT_EQ(Names(Enumerate(sub.get(), allItems)), std::vector<std::u16string>{u"inner.txt"});
    IdList deep = ParseIn(folder.get(), u"listed-folder/deep.txt");
    ASSERT_TRUE(deep);
    IdList first = Copy(deep.get());
    reinterpret_cast<SHITEMID*>(reinterpret_cast<BYTE*>(&first->mkid) + first->mkid.cb)->cb = 0;
    EXPECT_EQ(AttributesOf(folder.get(), first.get(), SFGAO_GHOSTED), SFGAO_GHOSTED);
    Folder listedFolder = BindPath(root + "/listed-folder");
    ASSERT_TRUE(listedFolder);
    EXPECT_EQ(Names(Enumerate(listedFolder.get(), allItems)),
              std::vector<std::u16string>{u"deep.txt"});
}

// Counts the opens of one file of a folder, by inotify. The closes are watched too: inotify
// merges an event into an identical one still unread, so two opens in a row would count once.
class OpenCounter {
public:
    OpenCounter(const std::string& folder, std::string name)
        : fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name(std::move(name)) {
        if (fd >= 0 && ::inotify_add_watch(fd, folder.c_str(), IN_OPEN | IN_CLOSE) < 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~OpenCounter() {
        if (fd >= 0)
            ::close(fd);
    }
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;

    bool Valid() const { return fd >= 0; }
    // The opens since the last call.
    int Opens() {
        int opens = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got <= 0)
                return opens;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_OPEN) && event->len && name == event->name)
                    ++opens;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int fd;
    std::string name;
};

// One read of ".hidden" per enumeration, whatever the flags and the number of status threads,
// and one per parse of a name that its name alone does not hide.
TEST_F(EnumerationTest, TheHiddenListIsReadOncePerEnumeration) {
    const std::string root = Fixture("hidden-reads");
    std::string listed;
    for (int i = 0; i < 700; ++i) {
        const std::string name = "file-" + std::to_string(i);
        WriteFixtureFile(root + "/" + name);
        if (i % 7 == 0)
            listed += name + "\n";
    }
    WriteFixtureFile(root + "/.hidden", listed);
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    OpenCounter reads(root, ".hidden");
    if (!reads.Valid())
        GTEST_SKIP() << "no inotify here";

    for (const char* workers : {"0", "4"}) {
        SCOPED_TRACE(workers);
        SetEnvironment("QUILLMERE_STATUS_THREADS", workers);
        EXPECT_EQ(Enumerate(folder.get(), allItems).size(), 600u);
        EXPECT_EQ(reads.Opens(), 1);
        EXPECT_EQ(Enumerate(folder.get(), allItems | SHCONTF_INCLUDEHIDDEN).size(), 701u);
        EXPECT_EQ(reads.Opens(), 1);
    }
    IdList parsed = ParseIn(folder.get(), u"file-7");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(AttributesOf(folder.get(), parsed.get(), SFGAO_GHOSTED), SFGAO_GHOSTED);
    EXPECT_EQ(reads.Opens(), 1);
    ASSERT_TRUE(ParseIn(folder.get(), u".hidden"));
    EXPECT_EQ(reads.Opens(), 0);
}

TEST_F(EnumerationTest, SpecialFilesAreListedAndNeverOpened) {
    const std::string root = Fixture("special");
    // A FIFO without a writer: any open for reading would hang this test.
    ASSERT_EQ(::mkfifo((root + "/pipe").c_str(), 0644), 0);
    const int server = BindFixtureSocket(root + "/socket");
    ASSERT_GE(server, 0);
    std::filesystem::create_symlink("pipe", root + "/link-to-pipe");

    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    EXPECT_TRUE(Enumerate(folder.get(), SHCONTF_FOLDERS).empty());
    const std::vector<EnumeratedItem> items = Enumerate(folder.get(), SHCONTF_NONFOLDERS);
    EXPECT_EQ(Sorted(Names(items)),
              (std::vector<std::u16string>{u"link-to-pipe", u"pipe", u"socket"}));
    for (const EnumeratedItem& item : items) {
        ItemRecord record;
        ASSERT_TRUE(ReadItemRecord(&item.list->mkid, &record));
        const SpecialFile expected =
            item.name == u"socket" ? SpecialFile::Socket : SpecialFile::Fifo;
        EXPECT_EQ(record.special, expected) << Bytes(item.name);
        EXPECT_EQ(AttributesOf(folder.get(), item.list.get(), ~SFGAOF{0}) & SFGAO_FOLDER, 0u);
    }
    // Parsing the FIFO's path looks at it without opening it.
    IdList pipe = ParsePath(root + "/pipe");
    ASSERT_TRUE(pipe);
    ItemRecord record;
    ASSERT_TRUE(ReadItemRecord(LastRecord(pipe.get()), &record));
    EXPECT_EQ(record.special, SpecialFile::Fifo);
    ::close(server);
}

TEST_F(EnumerationTest, AnUnreadableFolderFailsEnumerationCleanly) {
    const std::string root = Fixture("unreadable");
    WriteFixtureFile(root + "/locked/secret.txt");
    MakeFixtureFolder(root + "/locked/sub");
    Folder parent = BindPath(root);
    ASSERT_TRUE(parent);
    IdList lockedList = ParseIn(parent.get(), u"locked");
    ASSERT_TRUE(lockedList);
    Folder locked = Bind(parent.get(), lockedList.get());
    ASSERT_TRUE(locked);
    {
        UnreadableFolder guard(root + "/locked");
        const bool ran = guard.Run([&] {
            HRESULT result = S_OK;
            EXPECT_TRUE(Enumerate(locked.get(), allItems, &result).empty());
            EXPECT_EQ(result, E_ACCESSDENIED);
            // The parent still describes it.
            EXPECT_EQ(
                AttributesOf(parent.get(), lockedList.get(), SFGAO_FOLDER | SFGAO_HASSUBFOLDER),
                SFGAO_FOLDER | SFGAO_HASSUBFOLDER); // the link count says so without reading
            EXPECT_FALSE(ParseIn(locked.get(), u"secret.txt", &result));
            EXPECT_EQ(result, E_ACCESSDENIED);
        });
        if (!ran)
            GTEST_SKIP() << "cannot become an unprivileged user here";
    }
    EXPECT_EQ(Names(Enumerate(locked.get(), SHCONTF_NONFOLDERS)),
              std::vector<std::u16string>{u"secret.txt"});
}

// The file-system user of every thread of a process ("Uid:" gives real, effective, saved and
// file-system ids; the last is what permission checks use).
std::vector<std::string> FileSystemUsersOfEveryThread() {
    std::vector<std::string> users;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("Uid:", 0) == 0)
                users.push_back(line.substr(line.find_last_of(" \t") + 1));
    }
    return users;
}

// While the checks run, no thread of the process reads as root, not even one that was running
// before (a pool's, Qt's). Threads the checks start themselves: the next case.
TEST_F(EnumerationTest, TheUnreadableFolderHoldsForEveryThread) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a root process has privileges to give up";
    const std::string root = Fixture("every-thread");
    MakeFixtureFolder(root + "/locked");
    std::atomic<bool> done{false};
    std::thread earlier([&done] {
        while (!done.load())
            ::usleep(1000);
    });
    {
        UnreadableFolder guard(root + "/locked");
        const bool ran = guard.Run([&] {
            const std::vector<std::string> users = FileSystemUsersOfEveryThread();
            EXPECT_EQ(std::count(users.begin(), users.end(), "0"), 0) << users.size();
        });
        EXPECT_TRUE(ran);
    }
    done.store(true);
    earlier.join();
}

// A folder that can be listed but not searched: every entry is listed as readdir says, without
// a status, also where worker threads read the statuses of a large folder.
TEST_F(EnumerationTest, AFolderThatCannotBeSearchedListsItsEntriesWithoutStatus) {
    const std::string root = Fixture("unsearchable");
    for (int i = 0; i < 400; ++i)
        WriteFixtureFile(root + "/listed/f" + std::to_string(i));
    MakeFixtureFolder(root + "/listed/sub");
    Folder listed = BindPath(root + "/listed");
    ASSERT_TRUE(listed);
    for (const char* workers : {"0", "3"}) {
        SCOPED_TRACE(workers);
        SetEnvironment("QUILLMERE_STATUS_THREADS", workers);
        UnreadableFolder guard(root + "/listed", 0444);
        const bool ran = guard.Run([&] {
            HRESULT result = E_FAIL;
            const std::vector<EnumeratedItem> items = Enumerate(listed.get(), allItems, &result);
            EXPECT_EQ(result, S_OK);
            EXPECT_EQ(items.size(), 401u);
            size_t withStatus = 0;
            for (const EnumeratedItem& item : items) {
                ItemRecord record;
                if (ReadItemRecord(LastRecord(item.list.get()), &record) && record.status)
                    ++withStatus;
            }
            EXPECT_EQ(withStatus, 0u);
        });
        if (!ran)
            GTEST_SKIP() << "cannot become an unprivileged user here";
    }
}

TEST_F(EnumerationTest, ADeletedFolderAndAVanishedEntryFailCleanly) {
    const std::string root = Fixture("vanish");
    WriteFixtureFile(root + "/doomed/file.txt");
    WriteFixtureFile(root + "/gone.txt");
    Folder parent = BindPath(root);
    ASSERT_TRUE(parent);
    Folder doomed = BindPath(root + "/doomed");
    ASSERT_TRUE(doomed);
    const std::vector<EnumeratedItem> before = Enumerate(parent.get(), allItems);
    ASSERT_EQ(before.size(), 2u);

    std::filesystem::remove_all(root + "/doomed");
    std::filesystem::remove(root + "/gone.txt");
    for (int attempt = 0; attempt < 2; ++attempt) {
        HRESULT result = S_OK;
        EXPECT_TRUE(Enumerate(doomed.get(), allItems, &result).empty());
        EXPECT_EQ(result, HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
        EXPECT_FALSE(ParseIn(doomed.get(), u"file.txt", &result));
        EXPECT_TRUE(FAILED(result));
    }
    // The items listed before still have their names and answer for attributes.
    for (const EnumeratedItem& item : before) {
        EXPECT_EQ(NameOf(parent.get(), item.list.get(), SHGDN_NORMAL), item.name);
        EXPECT_EQ(AttributesOf(parent.get(), item.list.get(),
                               SFGAO_HASSUBFOLDER | SFGAO_READONLY | SFGAO_SHARE),
                  0u);
    }
    // A folder made again under the same name lists afresh.
    WriteFixtureFile(root + "/doomed/new.txt");
    EXPECT_EQ(Names(Enumerate(doomed.get(), allItems)), std::vector<std::u16string>{u"new.txt"});
}

TEST_F(EnumerationTest, EnumeratorsHandOutManyAtOnceSkipAndReset) {
    const std::string root = Fixture("batch");
    for (int i = 0; i < 5; ++i)
        WriteFixtureFile(root + "/f" + std::to_string(i));
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    IEnumIDList* enumerator = nullptr;
    ASSERT_EQ(folder->EnumObjects(nullptr, SHCONTF_NONFOLDERS, &enumerator), S_OK);
    PITEMID_CHILD lists[8] = {};
    ULONG fetched = 0;
    EXPECT_EQ(enumerator->Next(3, lists, &fetched), S_OK);
    EXPECT_EQ(fetched, 3u);
    EXPECT_EQ(enumerator->Skip(1), S_OK);
    EXPECT_EQ(enumerator->Next(8, lists + 3, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(enumerator->Next(1, lists + 4, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(enumerator->Reset(), S_OK);
    EXPECT_EQ(enumerator->Next(1, lists + 4, &fetched), S_OK);
    for (PITEMID_CHILD list : lists)
        CoTaskMemFree(list);
    enumerator->Release();
}

} // namespace
