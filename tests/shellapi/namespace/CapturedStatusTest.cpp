// The status an enumeration captures in its entries: the find data it gives equals the file
// status query's, the attributes it answers equal those looked up afresh, the block changes no
// comparison, and the read-ahead threads give the same lists as none, stop when released and
// skip entries that vanish before their status is read. An enumeration that offers its items
// first gives them in Next's order without their status, reads only the admitted ones' status
// and hands those out as Next would, one road per enumeration.

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/shellapi/namespace/DirectoryReadAhead.h"
#include "platform/shellapi/namespace/ItemIdFormat.h"
#include "platform/shellapi/namespace/ItemProperties.h"
#include "tests/shellapi/NamespaceFixture.h"

namespace {

// Tests here choose the number of status-reading threads through an environment variable. It
// belongs to the whole process, so the fixture takes it back after each test, whether or not that
// test set it.
class CapturedStatusTest : public NamespaceTest {
protected:
    void TearDown() override {
        unsetenv("QUILLMERE_STATUS_THREADS");
        NamespaceTest::TearDown();
    }
    // The last argument of setenv lets a later call replace an earlier count, so one test can list
    // the same folder with no workers and then with four. The tests set it before they open the
    // enumeration it is meant for.
    void SetWorkers(int count) {
        setenv("QUILLMERE_STATUS_THREADS", std::to_string(count).c_str(), 1);
    }
};

// Looks at the last record of the list, so a list of several records answers for the item it ends
// in. A record that ReadItemRecord refuses gives false as well.
bool CarriesStatus(PCUIDLIST_RELATIVE list) {
    ItemRecord record;
    return ReadItemRecord(LastRecord(list), &record) && record.status != nullptr;
}

size_t CountIn(const char* directory) {
    size_t count = 0;
    // The iterator holds a descriptor of its own while it runs, so a count of /proc/self/fd
    // includes that one. Compare such a count only with another one taken through this function,
    // where the extra one cancels out.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory))
        ++count;
    return count;
}

// The threads of this process once the ones that were joined have left the kernel's list too
// (a joined thread's task may linger there a moment after its exit).
size_t SettledThreadCount(size_t expected) {
    size_t count = CountIn("/proc/self/task");
    // Waits at most 200 times 5 ms, about a second, and leaves as soon as the count is down to the
    // expected one. Threads that really stay on are still in the returned count, so the caller's
    // comparison fails instead of hanging.
    for (int wait = 0; wait < 200 && count > expected; ++wait) {
        ::usleep(5000);
        count = CountIn("/proc/self/task");
    }
    return count;
}

// The thread sanitizer's runtime starts a thread of its own at the first thread start, and
// keeps it: the threads of this process once that one is there.
size_t ThreadsOnceTheSanitizersOwnRuns() {
    // Joining gives this thread a defined view of the id the other one wrote. The wait then looks
    // for that one task to go, not for a lower total, because the sanitizer's thread may have
    // raised the total in the meantime.
    pid_t started = 0;
    std::thread([&started] { started = ::gettid(); }).join();
    const std::string startedTask = "/proc/self/task/" + std::to_string(started);
    for (int wait = 0; wait < 200 && ::access(startedTask.c_str(), F_OK) == 0; ++wait)
        ::usleep(5000);
    return CountIn("/proc/self/task");
}

// Holds two references to one enumeration, one from EnumObjects and one from QueryInterface, and
// gives back both at the end of the scope, also when an ASSERT leaves the test early. Either may
// be null if opening stopped half way. Pass it by pointer: a copy would release both references a
// second time.
struct AdmissionEnumerator {
    IEnumIDList* plain = nullptr;
    IAdmissionEnumIDList* byAdmission = nullptr;
    ~AdmissionEnumerator() {
        if (byAdmission)
            byAdmission->Release();
        if (plain)
            plain->Release();
    }
};

// Returns void because the ASSERT macros need that. A failed ASSERT leaves only this function, so
// the caller carries on and finds byAdmission null.
void Open(IShellFolder* folder, SHCONTF flags, AdmissionEnumerator* enumerator) {
    ASSERT_EQ(folder->EnumObjects(nullptr, flags, &enumerator->plain), S_OK);
    void* object = nullptr;
    ASSERT_EQ(enumerator->plain->QueryInterface(IID_IAdmissionEnumIDList, &object), S_OK);
    enumerator->byAdmission = static_cast<IAdmissionEnumIDList*>(object);
}

// Reads up to the first zero unit, so whatever stands behind the terminator plays no part in the
// comparison.
std::u16string FileNameOf(const WIN32_FIND_DATAW& data) {
    return std::u16string(data.cFileName);
}

bool SameTime(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// One of each kind of entry the find data must describe as the status query does.
std::string MakeKindsFixture(const std::string& root) {
    // The root ends up with ten direct entries; folder/sub is not one of them. Tests that use this
    // fixture assert that number, or eleven after adding a link, so a new entry here means
    // changing those counts. The 5000 bytes are also checked literally.
    WriteFixtureFile(root + "/file.txt", std::string(5000, 'x'));
    WriteFixtureFile(root + "/empty");
    // One folder with a subfolder and one without, so that both answers to the subfolder question
    // occur.
    MakeFixtureFolder(root + "/folder/sub");
    MakeFixtureFolder(root + "/empty-folder");
    WriteFixtureFile(root + "/locked.txt", "abc");
    ::chmod((root + "/locked.txt").c_str(), 0444);
    // A relative target is resolved from the folder the link lies in, so the links hold wherever
    // the fixture root is. Nothing named "nowhere" is created, which is what leaves the third link
    // broken.
    std::filesystem::create_symlink("file.txt", root + "/link-to-file");
    std::filesystem::create_directory_symlink("folder", root + "/link-to-folder");
    std::filesystem::create_symlink("nowhere", root + "/broken-link");
    ::mkfifo((root + "/pipe").c_str(), 0644);
    WriteFixtureFile(root + "/.hidden", "h");
    // A time with nanoseconds, so that the FILETIME's sub-second part is compared too.
    const timespec times[2] = {{1'600'000'000, 123'456'789}, {1'600'000'000, 987'654'321}};
    ::utimensat(AT_FDCWD, (root + "/file.txt").c_str(), times, 0);
    return root;
}

// Three answers are compared for each entry: the file status query by path, the find data of the
// listed item, which carries a block, and the find data of the same name parsed, which has none.
TEST_F(CapturedStatusTest, FindDataEqualsTheFileStatusQuery) {
    const std::string root = MakeKindsFixture(Fixture("kinds"));
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    const std::vector<EnumeratedItem> items =
        Enumerate(folder.get(), allItems | SHCONTF_INCLUDEHIDDEN);
    ASSERT_EQ(items.size(), 10u);
    for (const EnumeratedItem& item : items) {
        SCOPED_TRACE(Bytes(item.name));
        // Together with the opposite check on the parsed list below, this makes sure that the two
        // passes of the inner loop really take the two different ways to an answer.
        EXPECT_TRUE(CarriesStatus(item.list.get()));
        const std::u16string path = Wide(root + "/") + item.name;
        WIN32_FILE_ATTRIBUTE_DATA expected{};
        ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &expected));
        // From the block (enumerated), and read afresh (parsed: no block).
        IdList parsed = ParseIn(folder.get(), item.name);
        ASSERT_TRUE(parsed);
        EXPECT_FALSE(CarriesStatus(parsed.get()));
        for (PCUIDLIST_RELATIVE list : {static_cast<PCUIDLIST_RELATIVE>(item.list.get()),
                                        static_cast<PCUIDLIST_RELATIVE>(parsed.get())}) {
            WIN32_FIND_DATAW data;
            // A recognisable filling shows fields that were not written: an alternate name left
            // alone would begin with 0xABAB and not with 0.
            std::memset(&data, 0xAB, sizeof data);
            ASSERT_EQ(
                SHGetDataFromIDListW(folder.get(), list, SHGDFIL_FINDDATA, &data, sizeof data),
                S_OK);
            EXPECT_EQ(data.dwFileAttributes, expected.dwFileAttributes);
            EXPECT_EQ(data.nFileSizeHigh, expected.nFileSizeHigh);
            EXPECT_EQ(data.nFileSizeLow, expected.nFileSizeLow);
            EXPECT_TRUE(SameTime(data.ftLastWriteTime, expected.ftLastWriteTime));
            EXPECT_EQ(FileNameOf(data), item.name);
            EXPECT_EQ(data.cAlternateFileName[0], 0);
        }
    }
    // A few answers spelt out, so that a status query gone wrong in the same way is caught.
    const auto findData = [&](const std::u16string& name) {
        // The parsed list has no block, so these answers are read from the disk. The check inside
        // is an EXPECT because ASSERT cannot be used in a lambda that returns a value; on failure
        // the caller gets the structure as the call left it, having started from zeros.
        IdList list = ParseIn(folder.get(), name);
        WIN32_FIND_DATAW data{};
        EXPECT_EQ(
            SHGetDataFromIDListW(folder.get(), list.get(), SHGDFIL_FINDDATA, &data, sizeof data),
            S_OK);
        return data;
    };
    EXPECT_EQ(findData(u"file.txt").nFileSizeLow, 5000u);
    EXPECT_EQ(findData(u"folder").dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(findData(u"folder").nFileSizeLow, 0u);
    // A link to a folder has both the folder bit and the link bit. The broken link below has just
    // the link bit, as there is no target to take a folder bit from.
    EXPECT_EQ(findData(u"link-to-folder").dwFileAttributes,
              FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(findData(u"broken-link").dwFileAttributes, FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(findData(u"pipe").dwFileAttributes, FILE_ATTRIBUTE_DEVICE);
    EXPECT_EQ(findData(u".hidden").dwFileAttributes, FILE_ATTRIBUTE_HIDDEN);
    // A FILETIME counts steps of 100 ns from 1601, and 11,644,473,600 seconds lie between that and
    // 1970. The second entry of the times array is the modification time: its 987,654,321 ns
    // become 9,876,543 steps, with the last 21 ns cut off. The total is 132,444,736,009,876,543.
    const std::uint64_t ticks =
        (std::uint64_t{findData(u"file.txt").ftLastWriteTime.dwHighDateTime} << 32) |
        findData(u"file.txt").ftLastWriteTime.dwLowDateTime;
    EXPECT_EQ(ticks, (1'600'000'000ull + 11'644'473'600ull) * 10'000'000ull + 9'876'543ull);
}

// The find data of a listed entry is written field by field: it must still read as a cleared
// structure holding the answer, whatever the caller's buffer held, for names of every length.
TEST_F(CapturedStatusTest, FindDataFromTheBlockLeavesNothingOfTheCallersBuffer) {
    const std::string root = Fixture("whole-find-data");
    // The accented name takes 9 bytes in UTF-8 but 7 units in UTF-16, so a length taken from the
    // wrong encoding would show. The last name has 255 bytes, the usual limit for one file name on
    // Linux.
    const std::vector<std::string> names = {"a", "eight.xy", "nine.xyzw", "\xc3\xa9t\xc3\xa9.txt",
                                            std::string(255, 'w')};
    for (const std::string& name : names)
        WriteFixtureFile(root + "/" + name, "12345");
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    const std::vector<EnumeratedItem> items = Enumerate(folder.get(), allItems);
    ASSERT_EQ(items.size(), names.size());
    for (const EnumeratedItem& item : items) {
        SCOPED_TRACE(Bytes(item.name));
        ASSERT_TRUE(CarriesStatus(item.list.get()));
        // With the zero filling a skipped field would look right by chance; the other two fillings
        // expose it.
        for (const unsigned char fill : {0x00, 0xAB, 0xFF}) {
            WIN32_FIND_DATAW data;
            std::memset(&data, fill, sizeof data);
            ASSERT_EQ(SHGetDataFromIDListW(folder.get(), item.list.get(), SHGDFIL_FINDDATA, &data,
                                           sizeof data),
                      S_OK);
            WIN32_FIND_DATAW expected;
            std::memset(&expected, 0, sizeof expected);
            // The attributes and times are taken over from the answer, so they cannot make the
            // byte comparison fail. What it then proves is the rest: the size is 5, the name is
            // right, and the high size, the reserved fields, the tail of the name and the
            // alternate name are zero.
            expected.dwFileAttributes = data.dwFileAttributes;
            expected.ftCreationTime = data.ftCreationTime;
            expected.ftLastAccessTime = data.ftLastAccessTime;
            expected.ftLastWriteTime = data.ftLastWriteTime;
            expected.nFileSizeLow = 5;
            // Copies no terminator. The structure was cleared before, so the unit after the name
            // is already zero.
            std::char_traits<char16_t>::copy(expected.cFileName, item.name.data(),
                                             item.name.size());
            EXPECT_EQ(std::memcmp(&data, &expected, sizeof data), 0);
            EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
            // The block keeps a single time, the last write, so the creation time given from it
            // has to be the same one.
            EXPECT_TRUE(SameTime(data.ftCreationTime, data.ftLastWriteTime));
        }
    }
}

// The in-line read of entries answers exactly as ReadItemRecord, for records of every kind,
// with and without a status block, and for the malformed ones both refuse.
TEST_F(CapturedStatusTest, QuickRecordReadsEqualTheFullRead) {
    // The values stand in the order size, last write time, status bits.
    const CapturedStatus status{4096, 133'000'000'000'000'000, StatusBit::ReadOnly};
    // Records 0 and 6, the plain entry and the drive, are picked by position below to build the
    // malformed ones. New records belong at the end of this list, or those two numbers must change
    // with it.
    std::vector<std::string> records = {
        MakeEntryRecord("file.txt", 0, SpecialFile::None),
        MakeEntryRecord("file.txt", ItemFlag::Hidden | ItemFlag::Link, SpecialFile::None, &status),
        MakeEntryRecord("folder", ItemFlag::Folder, SpecialFile::None, &status),
        MakeEntryRecord("pipe", 0, SpecialFile::Fifo, &status),
        MakeEntryRecord("x", ItemFlag::BrokenLink, SpecialFile::None),
        MakeVirtualRecord(ItemKind::Home),
        MakeDriveRecord("/media/stick", "Stick", ItemFlag::Removable),
        MakeTrashEntryRecord("~/.local/share/Trash", "a.txt", "a.txt", 0, SpecialFile::None),
    };
    // Malformed: a bad tag, a bad special type, a status flag on a drive, a status block cut
    // short, an entry without a name.
    std::string badTag = records[0];
    // The edits below rely on the record's layout: two bytes of size first, then the tag at offset
    // 2, the flags at offset 4 and the special type at offset 5.
    badTag[2] = 0x70;
    std::string badSpecial = records[0];
    badSpecial[5] = 5;
    std::string statusOnDrive = records[6];
    statusOnDrive[4] = static_cast<char>(statusOnDrive[4] | ItemFlag::Status);
    // The flag claims a block that was never written. Cutting 6 of the 16 name bytes leaves 10
    // bytes after the header, while the block of a plain file needs 33.
    std::string shortBlock = MakeEntryRecord("abcdefghijklmnop", 0, SpecialFile::None);
    shortBlock[4] = static_cast<char>(shortBlock[4] | ItemFlag::Status);
    shortBlock.resize(shortBlock.size() - 6);
    // The size at the front must match the shortened bytes. Otherwise the record would claim more
    // bytes than it has, and the test would no longer be about the missing block.
    const USHORT shortSize = static_cast<USHORT>(shortBlock.size());
    std::memcpy(shortBlock.data(), &shortSize, sizeof shortSize);
    std::string noName = MakeEntryRecord("n", 0, SpecialFile::None);
    // The name is one letter long, so removing the last byte leaves the bare header. The size is
    // corrected for the same reason as above.
    noName.pop_back();
    const USHORT noNameSize = static_cast<USHORT>(noName.size());
    std::memcpy(noName.data(), &noNameSize, sizeof noNameSize);
    for (const std::string& bad : {badTag, badSpecial, statusOnDrive, shortBlock, noName})
        records.push_back(bad);
    for (size_t at = 0; at < records.size(); ++at) {
        SCOPED_TRACE(at);
        // With the terminator after it, as in a list.
        const std::string bytes = records[at] + std::string(2, '\0');
        const auto* record = reinterpret_cast<const SHITEMID*>(bytes.data());
        ItemRecord full;
        ItemRecord quick;
        const bool fullRead = ReadItemRecord(record, &full);
        // Both reads must reach the same verdict before their fields are worth comparing. For a
        // record that is refused the contents of the two results are left out of the comparison.
        ASSERT_EQ(ReadRecordQuickly(record, &quick), fullRead);
        if (!fullRead)
            continue;
        EXPECT_EQ(quick.kind, full.kind);
        EXPECT_EQ(quick.flags, full.flags);
        EXPECT_EQ(quick.special, full.special);
        // This compares pointers: both reads must point at the same place in the record, and an
        // equal copy of the block elsewhere would not do.
        EXPECT_EQ(quick.status, full.status);
        EXPECT_EQ(quick.name, full.name);
        EXPECT_EQ(quick.mountPoint, full.mountPoint);
        EXPECT_EQ(quick.trashDirectory, full.trashDirectory);
        EXPECT_EQ(quick.trashFileName, full.trashFileName);
        EXPECT_EQ(quick.raw, full.raw);
        EXPECT_EQ(quick.size, full.size);
    }
    ItemRecord none;
    EXPECT_FALSE(ReadRecordQuickly(nullptr, &none));
}

TEST_F(CapturedStatusTest, FindDataIsAsOfTheListingAndNeedsAPath) {
    const std::string root = Fixture("as-of");
    WriteFixtureFile(root + "/grows.txt", "12");
    WriteFixtureFile(root + "/" + std::string(255, 'n'), "longest name");
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    const std::vector<EnumeratedItem> items = Enumerate(folder.get(), allItems);
    ASSERT_EQ(items.size(), 2u);
    // Grows the file from 2 to 6 bytes after the listing. The listed item must go on saying 2,
    // while a list parsed afterwards has no block and must say 6.
    WriteFixtureFile(root + "/grows.txt", "123456");
    for (const EnumeratedItem& item : items) {
        WIN32_FIND_DATAW data{};
        ASSERT_EQ(SHGetDataFromIDListW(folder.get(), item.list.get(), SHGDFIL_FINDDATA, &data,
                                       sizeof data),
                  S_OK);
        if (item.name == u"grows.txt") {
            EXPECT_EQ(data.nFileSizeLow, 2u); // as listed
        } else {
            EXPECT_EQ(FileNameOf(data), std::u16string(255, u'n'));
        }
    }
    // Read afresh without a block.
    IdList parsed = ParseIn(folder.get(), u"grows.txt");
    WIN32_FIND_DATAW data{};
    ASSERT_EQ(
        SHGetDataFromIDListW(folder.get(), parsed.get(), SHGDFIL_FINDDATA, &data, sizeof data),
        S_OK);
    EXPECT_EQ(data.nFileSizeLow, 6u);
    // Bad arguments.
    EXPECT_EQ(
        SHGetDataFromIDListW(folder.get(), parsed.get(), SHGDFIL_FINDDATA, &data, sizeof data - 1),
        E_INVALIDARG);
    EXPECT_EQ(
        SHGetDataFromIDListW(folder.get(), parsed.get(), SHGDFIL_DESCRIPTIONID, &data, sizeof data),
        E_INVALIDARG);
    EXPECT_EQ(SHGetDataFromIDListW(folder.get(), nullptr, SHGDFIL_FINDDATA, &data, sizeof data),
              E_INVALIDARG);
    EXPECT_EQ(SHGetDataFromIDListW(nullptr, parsed.get(), SHGDFIL_FINDDATA, &data, sizeof data),
              E_INVALIDARG);
    EXPECT_EQ(
        SHGetDataFromIDListW(folder.get(), parsed.get(), SHGDFIL_FINDDATA, nullptr, sizeof data),
        E_INVALIDARG);
    // A file gone since it was parsed fails as the status query does.
    ::unlink((root + "/grows.txt").c_str());
    // The parsed list holds no captured status, so the query has to go to the disk and meets the
    // missing file there.
    EXPECT_EQ(
        SHGetDataFromIDListW(folder.get(), parsed.get(), SHGDFIL_FINDDATA, &data, sizeof data),
        HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));

    // Items without a file-system path fail; Home, with one, answers.
    Folder desktop = DesktopFolder();
    const std::vector<EnumeratedItem> virtualItems = Enumerate(desktop.get(), SHCONTF_FOLDERS);
    // Counts the three kinds checked in the loop. Without it a desktop listing that lacked one of
    // them, or was empty, would pass unnoticed.
    int seen = 0;
    for (const EnumeratedItem& item : virtualItems) {
        ItemRecord record;
        ASSERT_TRUE(ReadItemRecord(&item.list->mkid, &record));
        const HRESULT result = SHGetDataFromIDListW(desktop.get(), item.list.get(),
                                                    SHGDFIL_FINDDATA, &data, sizeof data);
        if (record.kind == ItemKind::Computer || record.kind == ItemKind::Trash) {
            EXPECT_EQ(result, E_FAIL);
            ++seen;
        } else if (record.kind == ItemKind::Home) {
            EXPECT_EQ(result, S_OK);
            EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
            // The expected name is the last part of the home directory's path, as for an ordinary
            // folder, not a display name. The attributes are masked in the line before because a
            // home directory may carry further bits.
            EXPECT_EQ(FileNameOf(data),
                      Wide(std::filesystem::path(TestHomeDirectory()).filename().string()));
            ++seen;
        }
    }
    EXPECT_EQ(seen, 3);
}

// One folder object is listed and asked about its listed items, which carry blocks. A second one
// is never listed and is asked about parsed names, so its answers are looked up and serve as the
// expected ones.
TEST_F(CapturedStatusTest, AttributesFromTheBlockEqualThoseLookedUpAfresh) {
    const std::string root = MakeKindsFixture(Fixture("attributes"));
    std::filesystem::create_directory_symlink("empty-folder", root + "/link-to-empty");
    // Written before the listing, because a listed folder object answers the share bit as of its
    // listing. A later definition would be seen by the fresh object alone and the two would
    // differ.
    WriteFixtureFile(sourcesRoot + "/usershares/shared", "path=" + root + "/folder\n");
    const SFGAOF asked = SFGAO_FOLDER | SFGAO_LINK | SFGAO_READONLY | SFGAO_HASSUBFOLDER |
                         SFGAO_GHOSTED | SFGAO_SHARE | SFGAO_CANRENAME | SFGAO_FILESYSTEM |
                         SFGAO_FILESYSANCESTOR;
    Folder listing = BindPath(root);
    ASSERT_TRUE(listing);
    const std::vector<EnumeratedItem> items =
        Enumerate(listing.get(), allItems | SHCONTF_INCLUDEHIDDEN);
    // The ten entries of the kinds fixture and the link to the empty folder added above.
    ASSERT_EQ(items.size(), 11u);
    Folder fresh = BindPath(root);
    ASSERT_TRUE(fresh);
    for (const EnumeratedItem& item : items) {
        SCOPED_TRACE(Bytes(item.name));
        IdList parsed = ParseIn(fresh.get(), item.name);
        ASSERT_TRUE(parsed);
        const SFGAOF expected = AttributesOf(fresh.get(), parsed.get(), asked);
        EXPECT_EQ(AttributesOf(listing.get(), item.list.get(), asked), expected);
        // Several bits alone, as the views ask for them.
        for (SFGAOF bit : {SFGAOF{SFGAO_READONLY}, SFGAOF{SFGAO_HASSUBFOLDER},
                           SFGAOF{SFGAO_HASSUBFOLDER | SFGAO_FOLDER}})
            EXPECT_EQ(AttributesOf(listing.get(), item.list.get(), bit), expected & bit);
    }
    // The block answers without looking: once the entries are gone the listed items still
    // say what the listing saw, where the link count answered.
    struct stat status {};
    // The folder has one subdirectory. Where the file system counts those in the link count this
    // gives 3 (two for the folder itself, one for the child); where it does not, as on btrfs, it
    // gives 1.
    ASSERT_EQ(::stat((root + "/folder").c_str(), &status), 0);
    const bool counted = status.st_nlink >= 2;
    // From here on a look at the disk finds no subfolder. A listed item that still reports one
    // must have it from its block, which is the case only where the link count could answer at
    // listing time.
    std::filesystem::remove_all(root + "/folder");
    for (const EnumeratedItem& item : items) {
        if (item.name == u"folder") {
            EXPECT_EQ(AttributesOf(listing.get(), item.list.get(), SFGAO_HASSUBFOLDER),
                      counted ? SFGAOF{SFGAO_HASSUBFOLDER} : 0u);
        }
    }
}

TEST_F(CapturedStatusTest, ListedAndParsedListsCompareEqual) {
    const std::string root = MakeKindsFixture(Fixture("compare"));
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    const std::vector<EnumeratedItem> items =
        Enumerate(folder.get(), allItems | SHCONTF_INCLUDEHIDDEN);
    ASSERT_FALSE(items.empty());
    for (const EnumeratedItem& item : items) {
        SCOPED_TRACE(Bytes(item.name));
        IdList parsed = ParseIn(folder.get(), item.name);
        ASSERT_TRUE(parsed);
        // Asked in both directions, since a comparison that looked at the block on one side only
        // could still give 0 in one of them.
        EXPECT_EQ(Compare(folder.get(), item.list.get(), parsed.get()), 0);
        EXPECT_EQ(Compare(folder.get(), parsed.get(), item.list.get()), 0);
        // Against every other item the block changes nothing either.
        for (const EnumeratedItem& other : items) {
            // The order of the two parsed lists, which have no blocks, is the expected one. With
            // ten entries this goes through all 100 ordered pairs, including each entry with
            // itself.
            IdList otherParsed = ParseIn(folder.get(), other.name);
            EXPECT_EQ(Compare(folder.get(), item.list.get(), other.list.get()),
                      Compare(folder.get(), parsed.get(), otherParsed.get()))
                << Bytes(other.name);
        }
    }
    // Two-record lists from the Desktop: a parsed absolute list and one built from a listed
    // child compare equal too.
    IdList absolute = ParsePath(root + "/file.txt");
    IdList parent = ParsePath(root);
    ASSERT_TRUE(absolute && parent);
    for (const EnumeratedItem& item : items) {
        if (item.name != u"file.txt")
            continue;
        // The last two bytes of a list are its terminator. The parent's is left out so that the
        // child's record follows directly, and the child's own terminator then ends the joined
        // list.
        const size_t parentBytes = ListByteSize(parent.get()) - 2;
        const size_t childBytes = ListByteSize(item.list.get());
        IdList joined(static_cast<ITEMIDLIST*>(CoTaskMemAlloc(parentBytes + childBytes)));
        std::memcpy(joined.get(), parent.get(), parentBytes);
        std::memcpy(reinterpret_cast<BYTE*>(joined.get()) + parentBytes, item.list.get(),
                    childBytes);
        Folder desktop = DesktopFolder();
        // Only the joined list has a block, in its last record. The comparison starts from the
        // Desktop because both lists are absolute.
        EXPECT_EQ(Compare(desktop.get(), joined.get(), absolute.get()), 0);
    }
    // Records differing only in their blocks are equal; a different name is not.
    const CapturedStatus one{1, 2, StatusBit::ReadOnly};
    // Differs from the first block in size, time and bits, so no field of the block can take part
    // in a comparison unnoticed.
    const CapturedStatus two{99, 98, StatusBit::HasSubfolder};
    IdList a(MakeEntryList("same", 0, SpecialFile::None, &one));
    IdList b(MakeEntryList("same", 0, SpecialFile::None, &two));
    IdList c(MakeEntryList("same", 0, SpecialFile::None));
    IdList d(MakeEntryList("samf", 0, SpecialFile::None, &one));
    EXPECT_EQ(Compare(folder.get(), a.get(), b.get()), 0);
    EXPECT_EQ(Compare(folder.get(), a.get(), c.get()), 0);
    // "same" sorts before "samf", as e comes before f. The block is on the second list only, and
    // the swapped call must give the opposite sign.
    EXPECT_LT(Compare(folder.get(), c.get(), d.get()), 0);
    EXPECT_GT(Compare(folder.get(), d.get(), c.get()), 0);
    ItemRecord record;
    ASSERT_TRUE(ReadItemRecord(&a->mkid, &record));
    EXPECT_EQ(record.name, "same");
    // The flag that announces the block is not handed on with the flags, which come back as they
    // were passed in. Whether there is a block shows in the record's status pointer.
    EXPECT_EQ(record.flags, 0);
    CapturedStatus read;
    ASSERT_TRUE(ReadCapturedStatus(record, &read));
    EXPECT_EQ(read.size, 1u);
    EXPECT_EQ(read.lastWrite, 2);
    EXPECT_EQ(read.bits, StatusBit::ReadOnly);
    // Folders and special files keep no size.
    IdList folderList(MakeEntryList("dir", ItemFlag::Folder, SpecialFile::None, &one));
    IdList pipeList(MakeEntryList("fifo", 0, SpecialFile::Fifo, &two));
    // After the header come the block and the name. For "dir" that is 25 + 3 bytes and for "fifo"
    // 25 + 4, but for the plain file "same" it is 33 + 4: the 8 bytes more hold the file size.
    EXPECT_EQ(RecordSize(folderList.get()), itemHeaderSize + 25 + 3);
    EXPECT_EQ(RecordSize(pipeList.get()), itemHeaderSize + 25 + 4);
    EXPECT_EQ(RecordSize(a.get()), itemHeaderSize + 33 + 4);
    for (PCUIDLIST_RELATIVE list : {static_cast<PCUIDLIST_RELATIVE>(folderList.get()),
                                    static_cast<PCUIDLIST_RELATIVE>(pipeList.get())}) {
        ASSERT_TRUE(ReadItemRecord(&list->mkid, &record));
        ASSERT_TRUE(ReadCapturedStatus(record, &read));
        // The blocks were made with sizes 1 and 99. As the size is not stored for these kinds it
        // reads back as 0, while the time and the bits survive.
        EXPECT_EQ(read.size, 0u);
        EXPECT_EQ(read.lastWrite, record.IsFolder() ? 2 : 98);
        EXPECT_EQ(read.bits, record.IsFolder() ? StatusBit::ReadOnly : StatusBit::HasSubfolder);
    }
    IdList folderBare(MakeEntryList("dir", ItemFlag::Folder, SpecialFile::None));
    EXPECT_EQ(Compare(folder.get(), folderList.get(), folderBare.get()), 0);
    // A block flag on a record too short for the block, or on a drive, is refused.
    std::string damaged = MakeEntryRecord("x", 0, SpecialFile::None);
    // One name byte follows the header here, far less than a block, so a reader that trusted the
    // flag would run past the end of the record.
    damaged[4] = static_cast<char>(ItemFlag::Status);
    EXPECT_FALSE(ReadItemRecord(reinterpret_cast<const SHITEMID*>(damaged.data()), &record));
    std::string drive = MakeDriveRecord("/media/x", "x", 0);
    drive[4] = static_cast<char>(drive[4] | ItemFlag::Status);
    EXPECT_FALSE(ReadItemRecord(reinterpret_cast<const SHITEMID*>(drive.data()), &record));
}

// Every list's bytes, in order.
std::vector<std::string> ListBytes(const std::vector<EnumeratedItem>& items) {
    // The bytes include the status blocks, so lists compared this way must agree in the captured
    // size, time and bits as well as in name and order.
    std::vector<std::string> bytes;
    for (const EnumeratedItem& item : items)
        bytes.emplace_back(reinterpret_cast<const char*>(item.list.get()),
                           ListByteSize(item.list.get()));
    return bytes;
}

// `count` entries: every tenth a folder, every 97th a link to a file, the rest files.
std::string MakeMixedFolder(const std::string& root, int count) {
    for (int i = 0; i < count; ++i) {
        const std::string name = root + "/entry" + std::to_string(i);
        // The folder test comes first, so a number divisible by both 10 and 97, such as 970,
        // becomes a folder. Of 3000 entries 300 are folders and 27 are links. File sizes run from
        // 0 to 49 bytes, so neighbouring entries differ in their blocks.
        if (i % 10 == 0)
            MakeFixtureFolder(name);
        else if (i % 97 == 0)
            std::filesystem::create_symlink("entry1", name);
        else
            WriteFixtureFile(name, std::string(static_cast<size_t>(i % 50), 'b'));
    }
    return root;
}

TEST_F(CapturedStatusTest, ThreadsGiveTheSameListsInTheSameOrderAsNone) {
    const std::string root = MakeMixedFolder(Fixture("large"), 3000);
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    for (const SHCONTF flags : {allItems, SHCONTF{SHCONTF_FOLDERS},
                                SHCONTF{SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN}}) {
        SCOPED_TRACE(flags);
        SetWorkers(0);
        // The list made without workers is the reference for order and bytes. The folder does not
        // change in between, so any difference comes from the threads.
        const std::vector<std::string> alone = ListBytes(Enumerate(folder.get(), flags));
        SetWorkers(4);
        const std::vector<std::string> threaded = ListBytes(Enumerate(folder.get(), flags));
        EXPECT_EQ(threaded, alone);
        // One entry in ten is a folder, which gives 300. The links point to a file and count among
        // the 2700 others.
        EXPECT_EQ(alone.size(),
                  flags == allItems ? 3000u : (flags == SHCONTF_FOLDERS ? 300u : 2700u));
    }
    // Many at once and Reset half way give the same too.
    SetWorkers(3);
    IEnumIDList* enumerator = nullptr;
    ASSERT_EQ(folder->EnumObjects(nullptr, allItems, &enumerator), S_OK);
    std::vector<PITEMID_CHILD> lists(1000);
    ULONG fetched = 0;
    // A full batch of 1000 out of 3000 leaves the enumeration in the middle when Reset is called.
    // The complete run after it must begin at the first entry again, without gaps or repeats.
    EXPECT_EQ(enumerator->Next(1000, lists.data(), &fetched), S_OK);
    EXPECT_EQ(fetched, 1000u);
    for (PITEMID_CHILD list : lists)
        CoTaskMemFree(list);
    EXPECT_EQ(enumerator->Reset(), S_OK);
    std::vector<EnumeratedItem> again;
    PITEMID_CHILD list = nullptr;
    // The name stays empty because ListBytes looks at the list alone. The IdList takes over the
    // fetched list and frees it.
    while (enumerator->Next(1, &list, &fetched) == S_OK && fetched == 1)
        again.push_back(EnumeratedItem{u"", IdList(list)});
    enumerator->Release();
    SetWorkers(0);
    EXPECT_EQ(ListBytes(again), ListBytes(Enumerate(folder.get(), allItems)));
}

// Also by admission, with workers waiting for verdicts.
TEST_F(CapturedStatusTest, ReleasingHalfWayStopsTheWorkersAndClosesTheDirectory) {
    const std::string root = Fixture("half");
    for (int i = 0; i < 3000; ++i)
        WriteFixtureFile(root + "/f" + std::to_string(i));
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    SetWorkers(4);
    // The process keeps one descriptor of its own, from its first read of a large folder on: the
    // watch on the folder whose entries it keeps.
    Enumerate(folder.get(), allItems);
    // Both starting counts are taken after the first complete listing and after the sanitizer's
    // thread is there. Taken earlier, the descriptor and the thread that stay for good would look
    // like something an enumeration left behind.
    const size_t threadsBefore = ThreadsOnceTheSanitizersOwnRuns();
    const size_t descriptorsBefore = CountIn("/proc/self/fd");
    for (int round = 0; round < 3; ++round) {
        IEnumIDList* enumerator = nullptr;
        ASSERT_EQ(folder->EnumObjects(nullptr, allItems, &enumerator), S_OK);
        PITEMID_CHILD list = nullptr;
        ULONG fetched = 0;
        ASSERT_EQ(enumerator->Next(1, &list, &fetched), S_OK);
        CoTaskMemFree(list);
        // The second round also stops the workers through Reset while the enumeration lives on.
        // The next fetch has to work again after that, and the final Release must clean up what
        // this fetch started.
        if (round == 1) {
            EXPECT_EQ(enumerator->Reset(), S_OK); // stops them too
            EXPECT_EQ(SettledThreadCount(threadsBefore), threadsBefore);
            ASSERT_EQ(enumerator->Next(1, &list, &fetched), S_OK);
            CoTaskMemFree(list);
        }
        // A count of 0 says that this was the last reference, so the enumeration is gone before
        // threads and descriptors are counted.
        EXPECT_EQ(enumerator->Release(), 0u);
        EXPECT_EQ(SettledThreadCount(threadsBefore), threadsBefore);
        EXPECT_EQ(CountIn("/proc/self/fd"), descriptorsBefore);
    }
    // The loop below includes its upper end, so these values mean 1, 101 and 3000 verdicts. The
    // last decides on every file yet takes none of the admitted ones.
    for (const int verdicts : {0, 100, 2999}) {
        SCOPED_TRACE(verdicts);
        {
            // Lives in a block of its own so that it is released before the threads are counted.
            AdmissionEnumerator enumerator;
            Open(folder.get(), allItems, &enumerator);
            PITEMID_CHILD list = nullptr;
            for (int at = 0; at <= verdicts; ++at) {
                ASSERT_EQ(enumerator.byAdmission->NextCandidate(&list), S_OK);
                CoTaskMemFree(list);
                enumerator.byAdmission->DecideCandidate(TRUE);
            }
        }
        EXPECT_EQ(SettledThreadCount(threadsBefore), threadsBefore);
    }
    // A small folder starts none.
    const std::string small = Fixture("small");
    for (int i = 0; i < 10; ++i)
        WriteFixtureFile(small + "/f" + std::to_string(i));
    Folder smallFolder = BindPath(small);
    IEnumIDList* enumerator = nullptr;
    ASSERT_EQ(smallFolder->EnumObjects(nullptr, allItems, &enumerator), S_OK);
    PITEMID_CHILD list = nullptr;
    ULONG fetched = 0;
    ASSERT_EQ(enumerator->Next(1, &list, &fetched), S_OK);
    CoTaskMemFree(list);
    // Counted while the enumeration is still open, and without waiting, since no thread may have
    // been started at all. The variable still asks for four workers, so it is the size of the
    // folder that decides.
    EXPECT_EQ(CountIn("/proc/self/task"), threadsBefore);
    enumerator->Release();
}

TEST_F(CapturedStatusTest, AnEntryRemovedBeforeItsStatusIsReadIsSkipped) {
    const std::string root = Fixture("removed");
    for (int i = 0; i < 200; ++i)
        WriteFixtureFile(root + "/f" + std::to_string(i));
    MakeFixtureFolder(root + "/d");
    std::filesystem::create_symlink("f0", root + "/link");
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    // With no workers the consumer reads the status of each chunk of names as it gets there;
    // the first fetch reads all names but only the first chunk's status.
    SetWorkers(0);
    // A first complete listing tells the order in which the entries come. The test needs it to
    // choose entries that lie beyond the first chunk of the second enumeration.
    const std::vector<std::u16string> order = Names(Enumerate(folder.get(), allItems));
    ASSERT_EQ(order.size(), 202u);
    IEnumIDList* enumerator = nullptr;
    ASSERT_EQ(folder->EnumObjects(nullptr, allItems, &enumerator), S_OK);
    PITEMID_CHILD list = nullptr;
    ULONG fetched = 0;
    ASSERT_EQ(enumerator->Next(1, &list, &fetched), S_OK);
    CoTaskMemFree(list);
    // Remove later entries (past the first chunk of 64) of each kind.
    std::vector<std::u16string> removed;
    bool file = false;
    // Takes the folder and the link if they lie past the first chunk, and one file. At least 136
    // of the 138 later entries are files, so something is removed whatever order the directory
    // has.
    for (size_t index = 64; index < order.size(); ++index) {
        const std::string name = Bytes(order[index]);
        if (name == "d" || name == "link" || (!file && name[0] == 'f')) {
            file = file || name[0] == 'f';
            std::filesystem::remove(root + "/" + name);
            removed.push_back(order[index]);
        }
    }
    std::vector<std::u16string> rest;
    while (enumerator->Next(1, &list, &fetched) == S_OK && fetched == 1) {
        rest.push_back(NameOf(folder.get(), list, SHGDN_NORMAL));
        CoTaskMemFree(list);
    }
    enumerator->Release();
    // Starts at the second entry because the first was already fetched before the removal. The
    // removed names must be missing and the rest must keep their order.
    std::vector<std::u16string> expected(order.begin() + 1, order.end());
    for (const std::u16string& name : removed)
        std::erase(expected, name);
    EXPECT_EQ(rest, expected);
    EXPECT_FALSE(removed.empty());
}

} // namespace

// The workers follow the CPUs the process may use (taskset, a container's CPU set), not the
// machine's: none on one CPU, one fewer than the CPUs up to four.
TEST_F(CapturedStatusTest, WorkerCountFollowsTheAffinityMask) {
    // Kept so that the test can put the mask back after each measurement. It is also the list of
    // CPUs that may be used at all, which in a container can be few and need not start at 0.
    cpu_set_t original;
    CPU_ZERO(&original);
    ASSERT_EQ(::sched_getaffinity(0, sizeof original, &original), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &original))
            cpus.push_back(cpu);
    // A count set in the environment wins over the affinity mask, as the last check shows, so it
    // must be gone before the mask is tested.
    unsetenv("QUILLMERE_STATUS_THREADS");
    // Narrows the calling thread to the first CPUs of the list, asks for the count and restores
    // the old mask before returning. The argument must not exceed the number of CPUs found, as it
    // indexes that list; the calls for 3 and 6 are guarded for this reason.
    const auto countOn = [&](size_t allowed) {
        cpu_set_t mask;
        CPU_ZERO(&mask);
        for (size_t at = 0; at < allowed; ++at)
            CPU_SET(cpus[at], &mask);
        EXPECT_EQ(::sched_setaffinity(0, sizeof mask, &mask), 0);
        const size_t count = StatusWorkerCount();
        EXPECT_EQ(::sched_setaffinity(0, sizeof original, &original), 0);
        return count;
    };
    EXPECT_EQ(countOn(1), 0u);
    if (cpus.size() >= 3) {
        EXPECT_EQ(countOn(3), 2u);
    }
    if (cpus.size() >= 6) {
        // One fewer than six would be five, so this is the case that reaches the upper limit of
        // four.
        EXPECT_EQ(countOn(6), 4u);
    }
    SetWorkers(2);
    // One CPU alone would give no workers; the two asked for in the environment are used all the
    // same.
    EXPECT_EQ(countOn(1), 2u);
}

namespace {

std::string BytesOf(PCUIDLIST_RELATIVE list) {
    return std::string(reinterpret_cast<const char*>(list), ListByteSize(list));
}

// What one run by admission showed, in the order it was handed out, so that a test can set it
// against a plain listing.
struct Outcome {
    std::vector<std::u16string> candidates;
    bool anyCandidateWithStatus = false;
    std::vector<std::string> admitted; // the lists' bytes
    size_t statusReads = 0;
};

// Offers every candidate to `admit`, then takes every admitted list.
Outcome RunByAdmission(IShellFolder* folder, SHCONTF flags,
                       const std::function<bool(size_t)>& admit) {
    Outcome outcome;
    AdmissionEnumerator enumerator;
    Open(folder, flags, &enumerator);
    // If opening failed the outcome stays empty, and the comparison with the plain listing then
    // fails in the calling test.
    if (!enumerator.byAdmission)
        return outcome;
    // The counter goes on from one enumeration to the next, so the reads of this run are the
    // difference between its values before the first candidate and after the last admitted item.
    const size_t readsBefore = EnumeratedStatusReads();
    PITEMID_CHILD list = nullptr;
    while (enumerator.byAdmission->NextCandidate(&list) == S_OK) {
        const IdList candidate(list);
        outcome.candidates.push_back(NameOf(folder, candidate.get(), SHGDN_NORMAL));
        outcome.anyCandidateWithStatus |= CarriesStatus(candidate.get());
        // The name was added just before, so the size less one is this candidate's position,
        // counted from 0. Every candidate gets a verdict before the next one is asked for.
        EXPECT_EQ(enumerator.byAdmission->DecideCandidate(
                      admit(outcome.candidates.size() - 1) ? TRUE : FALSE),
                  S_OK);
    }
    // May start only when NextCandidate has run out: until then NextAdmitted refuses with
    // E_UNEXPECTED.
    while (enumerator.byAdmission->NextAdmitted(&list) == S_OK) {
        const IdList admitted(list);
        outcome.admitted.push_back(BytesOf(admitted.get()));
    }
    outcome.statusReads = EnumeratedStatusReads() - readsBefore;
    return outcome;
}

TEST_F(CapturedStatusTest, CandidatesAreTheItemsAndOnlyTheAdmittedOnesHaveTheirStatusRead) {
    const std::string root = MakeMixedFolder(Fixture("mixed"), 1000);
    std::filesystem::create_directory_symlink("entry0", root + "/link-to-folder");
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    struct Case {
        const char* what;
        SHCONTF flags;
        std::function<bool(size_t)> admit;
    };
    // The functions receive the position among the candidates of their own flags. The mixed folder
    // has 100 folders among its first 1000 entries, so the last case turns down 95 of them before
    // it admits any.
    const Case cases[] = {
        {"every second file", SHCONTF_NONFOLDERS, [](size_t at) { return at % 2 == 0; }},
        {"none", SHCONTF_NONFOLDERS, [](size_t) { return false; }},
        {"all items", allItems, [](size_t) { return true; }},
        {"the last few folders", SHCONTF_FOLDERS, [](size_t at) { return at >= 95; }},
    };
    for (const int workers : {0, 4}) {
        SetWorkers(workers);
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(test.what) + ", workers " + std::to_string(workers));
            const std::vector<EnumeratedItem> plain = Enumerate(folder.get(), test.flags);
            const Outcome outcome = RunByAdmission(folder.get(), test.flags, test.admit);
            EXPECT_EQ(outcome.candidates, Names(plain));
            EXPECT_FALSE(outcome.anyCandidateWithStatus);
            // Applies the same verdicts to the plain listing. The admitted lists must match its
            // bytes, status blocks included, and not merely its names.
            std::vector<std::string> expected;
            for (size_t at = 0; at < plain.size(); ++at)
                if (test.admit(at))
                    expected.push_back(BytesOf(plain[at].list.get()));
            EXPECT_EQ(outcome.admitted, expected);
            // One read for each admitted item and none for the others, so the case that admits
            // nothing must come out at 0, with the workers running too.
            EXPECT_EQ(outcome.statusReads, expected.size());
        }
    }
}

TEST_F(CapturedStatusTest, VirtualItemsComeThroughTheSameRoad) {
    Folder desktop = DesktopFolder();
    const std::vector<EnumeratedItem> plain = Enumerate(desktop.get(), allItems);
    // The checks below use the third item of the plain listing, so there must be one.
    ASSERT_GE(plain.size(), 3u);
    const Outcome outcome =
        RunByAdmission(desktop.get(), allItems, [](size_t at) { return at != 1; });
    // The second item is turned down, so the admitted ones are the first, the third and so on:
    // position 1 among them is position 2 of the plain listing.
    EXPECT_EQ(outcome.candidates, Names(plain));
    ASSERT_EQ(outcome.admitted.size(), plain.size() - 1);
    EXPECT_EQ(outcome.admitted[0], BytesOf(plain[0].list.get()));
    EXPECT_EQ(outcome.admitted[1], BytesOf(plain[2].list.get()));
}

TEST_F(CapturedStatusTest, AnEnumerationGoesOneRoadUntilReset) {
    const std::string root = Fixture("roads");
    for (int i = 0; i < 5; ++i)
        WriteFixtureFile(root + "/f" + std::to_string(i));
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    AdmissionEnumerator enumerator;
    Open(folder.get(), allItems, &enumerator);
    ASSERT_TRUE(enumerator.byAdmission);
    PITEMID_CHILD list = nullptr;
    ULONG fetched = 0;
    ASSERT_EQ(enumerator.byAdmission->NextCandidate(&list), S_OK);
    CoTaskMemFree(list);
    EXPECT_EQ(enumerator.byAdmission->DecideCandidate(TRUE), S_OK);
    // The admitted come out only once every candidate has had its verdict.
    EXPECT_EQ(enumerator.byAdmission->NextAdmitted(&list), E_UNEXPECTED);
    // The variable still held the candidate freed above, so a null here shows that the refused
    // call cleared it.
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(enumerator.plain->Next(1, &list, &fetched), E_UNEXPECTED);
    EXPECT_EQ(fetched, 0u);

    // Reset frees the enumeration from the road it took. Here Next becomes the first call after
    // it, and the admission calls are the ones refused.
    EXPECT_EQ(enumerator.plain->Reset(), S_OK);
    ASSERT_EQ(enumerator.plain->Next(1, &list, &fetched), S_OK);
    CoTaskMemFree(list);
    EXPECT_EQ(enumerator.byAdmission->NextCandidate(&list), E_UNEXPECTED);
    EXPECT_EQ(enumerator.byAdmission->DecideCandidate(TRUE), E_UNEXPECTED);

    // A candidate asked for without a verdict is refused.
    EXPECT_EQ(enumerator.plain->Reset(), S_OK);
    int candidates = 0;
    while (enumerator.byAdmission->NextCandidate(&list) == S_OK) {
        CoTaskMemFree(list);
        // Candidates 1, 3 and 5 are admitted; 2 and 4 get no verdict before the next one is asked
        // for, which counts as a refusal. That is why three of the five come out below.
        if (++candidates % 2 == 1)
            enumerator.byAdmission->DecideCandidate(TRUE);
    }
    EXPECT_EQ(candidates, 5);
    int admitted = 0;
    while (enumerator.byAdmission->NextAdmitted(&list) == S_OK) {
        CoTaskMemFree(list);
        ++admitted;
    }
    EXPECT_EQ(admitted, 3);
}

} // namespace
