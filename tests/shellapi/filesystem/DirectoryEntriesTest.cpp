/*
 * Compares what ReadDirectoryEntries hands out with what readdir shows, and tells from the
 * KeptDirectoryReads counter whether a read was served from kept entries. The fixture makes a
 * folder large enough to be kept and asks whether its file system allows keeping at all; the tests
 * skip where it does not. A test usually reads once so that the entries are kept, changes
 * something, and expects the next read to go to the folder and match it. Both sides are sorted,
 * since a folder has no fixed order.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/shellapi/filesystem/DirectoryEntries.h"
#include "tests/support/TestEnvironment.h"

namespace {

using Entries = std::vector<std::pair<std::string, unsigned char>>;

// What readdir itself shows, sorted.
Entries DirectoryNow(const std::string& path) {
    Entries entries;
    DIR* directory = ::opendir(path.c_str());
    // ASSERT_ macros return without a value, so a function with a result reports with EXPECT_ and
    // leaves by its own return.
    EXPECT_NE(directory, nullptr) << path;
    if (!directory)
        return entries;
    while (const dirent* entry = ::readdir(directory))
        entries.emplace_back(entry->d_name, entry->d_type);
    ::closedir(directory);
    std::sort(entries.begin(), entries.end());
    return entries;
}

class DirectoryEntriesTest : public ReleasedResourcesTest {
protected:
    void SetUp() override {
        ReleasedResourcesTest::SetUp();
        root = MakeFixtureDirectory("entries");
        large = root + "/large";
        MakeLargeFolder(large);
        MakeFixtureFolder(root + "/elsewhere");
        WriteFixtureFile(root + "/elsewhere/incoming.txt");
        DIR* directory = ::opendir(large.c_str());
        ASSERT_NE(directory, nullptr);
        // Asked of the open folder itself, since the answer depends on the file system that holds
        // the fixture.
        keeps = DirectoryChangesOnlyHere(::dirfd(directory));
        ::closedir(directory);
    }

    // Enough files to be kept, and one subfolder.
    static void MakeLargeFolder(const std::string& path) {
        MakeFixtureFolder(path);
        // The 100 files above the minimum leave room for tests that remove files or move them out,
        // so the folder stays large enough to be kept throughout.
        for (size_t index = 0; index < keptDirectoryMinimum + 100; ++index)
            WriteFixtureFile(path + "/file " + std::to_string(index) + ".txt");
        MakeFixtureFolder(path + "/sub");
    }

    // The entries through ReadDirectoryEntries, sorted; `during` runs at the first entry.
    Entries Read(const std::string& path, const std::function<void()>& during = {}) {
        Entries entries;
        DIR* directory = ::opendir(path.c_str());
        EXPECT_NE(directory, nullptr) << path;
        if (!directory)
            return entries;
        const int error =
            ReadDirectoryEntries(directory, [&](std::string_view name, unsigned char dType) {
                // The name comes as a view, but a terminator must follow it, so that a callback
                // can hand `name.data()` to a C function.
                EXPECT_EQ(name.data()[name.size()], '\0');
                // Checked before the entry is added, so `during` runs once, in the middle of the
                // read. In an empty folder it would not run.
                if (entries.empty() && during)
                    during();
                entries.emplace_back(std::string(name), dType);
            });
        EXPECT_EQ(error, 0);
        ::closedir(directory);
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    // Reads `path` and says whether the kept entries served the read.
    bool ReadKept(const std::string& path, Entries* entries = nullptr) {
        // A read that is served raises the counter by exactly one, and a read of the folder leaves
        // it alone. A read that was not served can also leave fresh entries behind, so calling
        // this twice on an unchanged large folder may give false and then true.
        const size_t before = KeptDirectoryReads();
        const Entries read = Read(path);
        if (entries)
            *entries = read;
        return KeptDirectoryReads() == before + 1;
    }

    std::string root;
    std::string large;
    bool keeps = false;
};

TEST_F(DirectoryEntriesTest, AnUnchangedLargeFolderIsKeptWithEveryEntryAndItsType) {
    if (!keeps)
        GTEST_SKIP() << "the fixture's file system may change behind this kernel's back";
    const Entries first = Read(large);
    EXPECT_EQ(first, DirectoryNow(large));
    Entries again;
    EXPECT_TRUE(ReadKept(large, &again));
    EXPECT_EQ(again, first);
    const Entries::value_type subfolder{"sub", DT_DIR};
    // The pair is looked up with its type, so this fails if the subfolder is lost, doubled or kept
    // as another kind of entry.
    EXPECT_EQ(std::count(again.begin(), again.end(), subfolder), 1);
    // Being served does not use the kept entries up.
    EXPECT_TRUE(ReadKept(large));
}

TEST_F(DirectoryEntriesTest, EveryChangeOfTheEntriesIsReadFromTheFolder) {
    if (!keeps)
        GTEST_SKIP() << "the fixture's file system may change behind this kernel's back";
    const std::string file = large + "/file 7.txt";
    // The changes build on each other and must stay in this order: `file 7.txt` becomes `renamed`,
    // leaves as `out`, its name is taken by `incoming.txt`, and `out` then lands on `file 8.txt`.
    // A failing ASSERT_ inside a lambda ends only that lambda, not the loop.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a file made", [&] { WriteFixtureFile(large + "/new.txt"); }},
        {"a file removed", [&] { ASSERT_EQ(::unlink((large + "/new.txt").c_str()), 0); }},
        {"a rename within",
         [&] { ASSERT_EQ(std::rename(file.c_str(), (large + "/renamed").c_str()), 0); }},
        {"a rename out",
         [&] { ASSERT_EQ(std::rename((large + "/renamed").c_str(), (root + "/out").c_str()), 0); }},
        {"a rename in",
         [&] {
             ASSERT_EQ(std::rename((root + "/elsewhere/incoming.txt").c_str(), file.c_str()), 0);
         }},
        {"a rename over a file",
         [&] {
             // One plain file takes the place of another, so the names, types and number of
             // entries stay the same. The read must still go to the folder.
             ASSERT_EQ(std::rename((root + "/out").c_str(), (large + "/file 8.txt").c_str()), 0);
         }},
        {"a folder made", [&] { MakeFixtureFolder(large + "/folder"); }},
        {"a folder removed", [&] { ASSERT_EQ(::rmdir((large + "/folder").c_str()), 0); }},
        {"a file replaced by a folder of its name",
         [&] {
             // The name stays and only the type changes, from DT_REG to DT_DIR, so comparing names
             // alone would miss it.
             ASSERT_EQ(::unlink(file.c_str()), 0);
             MakeFixtureFolder(file);
         }},
        {"a hard link",
         [&] { ASSERT_EQ(::link((large + "/file 9.txt").c_str(), (large + "/link").c_str()), 0); }},
        {"a symbolic link", [&] { ASSERT_EQ(::symlink("sub", (large + "/to sub").c_str()), 0); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo((large + "/fifo").c_str(), 0600), 0); }},
    };
    Read(large);
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        // Shows that the entries are kept before each change; without this the miss below would
        // prove nothing. The first round relies on the read above the loop, and each later one on
        // the miss of the round before.
        ASSERT_TRUE(ReadKept(large));
        change();
        Entries read;
        EXPECT_FALSE(ReadKept(large, &read));
        EXPECT_EQ(read, DirectoryNow(large));
    }
}

TEST_F(DirectoryEntriesTest, AChangeWhileTheFolderIsReadKeepsNothing) {
    if (!keeps)
        GTEST_SKIP() << "the fixture's file system may change behind this kernel's back";
    // The result is not compared, because readdir may or may not show a file that was made after
    // the reading began.
    Read(large, [&] { WriteFixtureFile(large + "/during.txt"); });
    Entries read;
    EXPECT_FALSE(ReadKept(large, &read));
    EXPECT_EQ(read, DirectoryNow(large));
    // The read before this one ran undisturbed, so its entries are kept again.
    EXPECT_TRUE(ReadKept(large));
}

TEST_F(DirectoryEntriesTest, OnlyTheSameLargeFolderReadFromItsStartIsServed) {
    if (!keeps)
        GTEST_SKIP() << "the fixture's file system may change behind this kernel's back";
    // A small folder is read each time.
    const std::string small = root + "/small";
    MakeFixtureFolder(small);
    WriteFixtureFile(small + "/one");
    Read(small);
    EXPECT_FALSE(ReadKept(small));

    // Another folder in the path's place: same names, one more entry, another inode.
    Read(large);
    ASSERT_EQ(std::rename(large.c_str(), (root + "/moved").c_str()), 0);
    MakeLargeFolder(large);
    // With the same names in both folders, stale entries would look right. The extra file makes
    // them differ in content and not just in the counter.
    WriteFixtureFile(large + "/extra");
    Entries read;
    EXPECT_FALSE(ReadKept(large, &read));
    EXPECT_EQ(read, DirectoryNow(large));

    // A stream that has handed out entries already.
    ASSERT_TRUE(ReadKept(large));
    DIR* directory = ::opendir(large.c_str());
    ASSERT_NE(directory, nullptr);
    // Takes one entry, so the stream is no longer at its start. Serving the whole kept list here
    // would hand that entry out a second time.
    ASSERT_NE(::readdir(directory), nullptr);
    const size_t before = KeptDirectoryReads();
    size_t rest = 0;
    EXPECT_EQ(ReadDirectoryEntries(directory, [&](std::string_view, unsigned char) { ++rest; }), 0);
    ::closedir(directory);
    EXPECT_EQ(KeptDirectoryReads(), before);
    // Everything but the one entry taken by hand above.
    EXPECT_EQ(rest, DirectoryNow(large).size() - 1);
}

} // namespace
