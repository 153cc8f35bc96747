// Enumeration: which entries each flag lists, hidden entries, special files that must never be
// opened, links, and folders that cannot be read or vanish underneath.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/shellapi/ItemIdFormat.h"
#include "tests/shellapi/namespace/NamespaceFixture.h"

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
