/*
 * Checks the file queries that take wide paths, and the conversion of byte names to UTF-16 that
 * those paths go through. The fixture's tests make files, folders, links and special files with
 * plain system calls, convert the path with WideFromFileName, and compare the attributes, sizes,
 * times or error codes with what was made. The two tests at the end need no files: they hold the
 * conversion into a fixed buffer against the one into a string, and both against a simple
 * reference written in the test.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/filesystem/FileNameText.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Joins the two halves into one count of 100-nanosecond steps. The high half is widened before the
// shift, since shifting a 32-bit value by 32 is undefined.
std::uint64_t Ticks(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Moves a Unix time to the FILETIME epoch of 1601 and counts in 100-nanosecond steps; anything
// finer is dropped. For 981173106 s and 789000000 ns that is 12625646706 * 10000000 + 7890000 =
// 126256467067890000.
std::uint64_t TicksOfUnix(std::int64_t seconds, long nanoseconds) {
    return static_cast<std::uint64_t>(seconds + 11644473600LL) * 10000000ULL +
           static_cast<std::uint64_t>(nanoseconds / 100);
}

std::uint64_t Size(const WIN32_FILE_ATTRIBUTE_DATA& data) {
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The access time is set 100 seconds before the modification time, so a query that mixes the two
// up is caught. With AT_SYMLINK_NOFOLLOW in `flags` the times go to a link itself and not to its
// target.
void SetModified(const std::string& path, std::int64_t seconds, long nanoseconds, int flags = 0) {
    const timespec times[2] = {{static_cast<time_t>(seconds - 100), 0},
                               {static_cast<time_t>(seconds), nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, flags), 0) << path;
}

class FileStatusTest : public ReleasedResourcesTest {
protected:
    void SetUp() override {
        ReleasedResourcesTest::SetUp();
        folder = MakeFixtureDirectory("status");
    }

    // The status of a path; the test fails when the query does.
    WIN32_FILE_ATTRIBUTE_DATA Status(const std::string& path) {
        // Zeroed first, so after a failed query the caller compares zeros and not leftover memory.
        WIN32_FILE_ATTRIBUTE_DATA data{};
        EXPECT_TRUE(
            GetFileAttributesExW(WideFromFileName(path).c_str(), GetFileExInfoStandard, &data))
            << path << " error " << GetLastError();
        return data;
    }
    DWORD Failure(const std::string& path) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        // Cleared first, so that an error left by an earlier call cannot pass for the one expected
        // here.
        SetLastError(0);
        EXPECT_FALSE(
            GetFileAttributesExW(WideFromFileName(path).c_str(), GetFileExInfoStandard, &data))
            << path;
        return GetLastError();
    }

    std::string folder;
};

TEST_F(FileStatusTest, FilesReportSizeAndTimes) {
    const std::string file = folder + "/file.bin";
    WriteFixtureFile(file, std::string(5000, 'x'));
    SetModified(file, 981173106, 789000000); // 2001-02-03 04:05:06.789 UTC
    const WIN32_FILE_ATTRIBUTE_DATA data = Status(file);
    // FILE_ATTRIBUTE_NORMAL is only valid alone, so any other attribute beside read-only would
    // fail this.
    EXPECT_EQ(data.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(Size(data), 5000u);
    EXPECT_EQ(Ticks(data.ftLastWriteTime), TicksOfUnix(981173106, 789000000));
    EXPECT_EQ(Ticks(data.ftLastAccessTime), TicksOfUnix(981173006, 0));
    // utimensat cannot set a creation time, so it stays near the present. One copied from the
    // modification time would lie in 2001 and fail.
    EXPECT_GT(Ticks(data.ftCreationTime), TicksOfUnix(1500000000, 0)); // made by this test
    SYSTEMTIME time{};
    FILETIME written = data.ftLastWriteTime;
    ASSERT_TRUE(FileTimeToSystemTime(&written, &time));
    EXPECT_EQ(time.wYear, 2001);
    EXPECT_EQ(time.wSecond, 6);
}

TEST_F(FileStatusTest, SizesBeyondFourGigabytesUseTheHighWord) {
    const std::string file = folder + "/sparse.bin";
    WriteFixtureFile(file);
    // 5 GiB + 3 is one whole 4 GiB for the high word, with 1 GiB + 3 left for the low word.
    // Growing an empty file this way writes no data, so the test needs no such space on a file
    // system with sparse files.
    ASSERT_EQ(::truncate(file.c_str(), 5LL * 1024 * 1024 * 1024 + 3), 0);
    const WIN32_FILE_ATTRIBUTE_DATA data = Status(file);
    EXPECT_EQ(data.nFileSizeHigh, 1u);
    EXPECT_EQ(data.nFileSizeLow, 1024u * 1024 * 1024 + 3);
}

TEST_F(FileStatusTest, KindsOfFiles) {
    MakeFixtureFolder(folder + "/dir");
    WriteFixtureFile(folder + "/target.txt", "12345");
    WriteFixtureFile(folder + "/.hidden", "x");
    ASSERT_EQ(::symlink("target.txt", (folder + "/link").c_str()), 0);
    ASSERT_EQ(::symlink("dir", (folder + "/dirlink").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (folder + "/broken").c_str()), 0);
    // The link names itself, so following it can never end. It has to be reported like a link with
    // no target.
    ASSERT_EQ(::symlink("loop", (folder + "/loop").c_str()), 0);
    ASSERT_EQ(::mkfifo((folder + "/fifo").c_str(), 0600), 0);
    // A time of its own for the target, so that the check on `link` below can tell the target's
    // time from the link's.
    SetModified(folder + "/target.txt", 1000000000, 0);
    // Without AT_SYMLINK_NOFOLLOW the call would look for the missing target and fail.
    SetModified(folder + "/broken", 1200000000, 0, AT_SYMLINK_NOFOLLOW);

    // A mask that takes the read-only bit out of a result, since that bit depends on permissions
    // and the caller and has a test of its own.
    const DWORD writable = ~FILE_ATTRIBUTE_READONLY;
    const WIN32_FILE_ATTRIBUTE_DATA directory = Status(folder + "/dir");
    EXPECT_EQ(directory.dwFileAttributes & writable, FILE_ATTRIBUTE_DIRECTORY);
    // Folders report no size, whatever the file system gives for them.
    EXPECT_EQ(Size(directory), 0u);

    // A link reports the file it names, and that it is a link.
    const WIN32_FILE_ATTRIBUTE_DATA link = Status(folder + "/link");
    EXPECT_EQ(link.dwFileAttributes & writable, FILE_ATTRIBUTE_REPARSE_POINT);
    // The five bytes of `12345`. The link's own size would be 10, the length of the text
    // `target.txt`.
    EXPECT_EQ(Size(link), 5u);
    EXPECT_EQ(Ticks(link.ftLastWriteTime), TicksOfUnix(1000000000, 0));
    EXPECT_EQ(Status(folder + "/dirlink").dwFileAttributes & writable,
              FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);

    // A link that names nothing is the link itself.
    const WIN32_FILE_ATTRIBUTE_DATA broken = Status(folder + "/broken");
    // Compared without the mask, so a link that names nothing must not come out as read-only
    // either.
    EXPECT_EQ(broken.dwFileAttributes, FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(Ticks(broken.ftLastWriteTime), TicksOfUnix(1200000000, 0));
    EXPECT_EQ(Status(folder + "/loop").dwFileAttributes, FILE_ATTRIBUTE_REPARSE_POINT);

    // Special files are never opened: a FIFO without a writer would block an open.
    EXPECT_EQ(Status(folder + "/fifo").dwFileAttributes & writable, FILE_ATTRIBUTE_DEVICE);
    EXPECT_EQ(Status("/dev/null").dwFileAttributes & writable, FILE_ATTRIBUTE_DEVICE);
    const std::string socketPath = folder + "/socket";
    // Binding makes the socket's entry in the folder. The descriptor is held until the query is
    // done and then closed.
    const int socket = BindFixtureSocket(socketPath);
    ASSERT_GE(socket, 0);
    EXPECT_EQ(Status(socketPath).dwFileAttributes & writable, FILE_ATTRIBUTE_DEVICE);
    ::close(socket);

    EXPECT_EQ(Status(folder + "/.hidden").dwFileAttributes & writable, FILE_ATTRIBUTE_HIDDEN);
    // The last part of this path and of the next one starts with a dot, as `.hidden` does, but `.`
    // and `..` are plain folders and must not be hidden.
    EXPECT_EQ(Status(folder + "/dir/.").dwFileAttributes & writable, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(Status(folder + "/dir/..").dwFileAttributes & writable, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(Status(folder + "/dir/").dwFileAttributes & writable, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(Status("/").dwFileAttributes & writable, FILE_ATTRIBUTE_DIRECTORY);
}

// Read-only as the permission bits say for the caller (access control lists and read-only mounts
// are not seen): the owner's bits decide for the owner, even where the group's would allow.
TEST_F(FileStatusTest, FilesTheUserCannotWriteAreReadOnly) {
    const std::string file = folder + "/locked.txt";
    WriteFixtureFile(file, "x");
    // 0444 lets nobody write. 0466 lets the group and others write but not the owner, so a check
    // that accepts any write bit would fail on it.
    for (const mode_t mode : {mode_t{0444}, mode_t{0466}}) {
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        const DWORD attributes = Status(file).dwFileAttributes;
        if (::geteuid() == 0) {
            // The superuser may write any file.
            EXPECT_EQ(attributes, FILE_ATTRIBUTE_NORMAL) << std::oct << mode;
        } else {
            EXPECT_EQ(attributes, FILE_ATTRIBUTE_READONLY) << std::oct << mode;
        }
    }
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    EXPECT_EQ(Status(file).dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FileStatusTest, NamesThatAreNotUtf8) {
    // These two bytes can never occur in UTF-8. The query finds the file only if they survive the
    // way to UTF-16 and back.
    const std::string file = folder + "/bad\xff\xfe name.txt";
    WriteFixtureFile(file, "abc");
    EXPECT_EQ(Size(Status(file)), 3u);
}

TEST_F(FileStatusTest, FailuresSayWhatIsMissing) {
    WriteFixtureFile(folder + "/file.txt", "x");
    // Only the last part of the path is missing here, which is a missing file. In the next two
    // lines a folder on the way is missing, or is in fact a file, and that is a missing path.
    EXPECT_EQ(Failure(folder + "/missing.txt"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Failure(folder + "/missing/file.txt"), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(Failure(folder + "/file.txt/inside"), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(Failure("relative-missing-name"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Failure(""), ERROR_PATH_NOT_FOUND);
    // The name alone is too long: 300 bytes, where Linux file systems commonly allow 255.
    EXPECT_EQ(Failure(folder + "/" + std::string(300, 'n')), ERROR_FILENAME_EXCED_RANGE);

    WIN32_FILE_ATTRIBUTE_DATA data{};
    const std::u16string path = WideFromFileName(folder + "/file.txt");
    // 1 is not GetFileExInfoStandard, the one level these tests ask for, and is refused although
    // the path and the buffer are good.
    EXPECT_FALSE(GetFileAttributesExW(path.c_str(), 1, &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, nullptr));
    EXPECT_FALSE(GetFileAttributesExW(nullptr, GetFileExInfoStandard, &data));
}

TEST_F(FileStatusTest, AccessTestAndSameFileQueryFollowTheFileSystem) {
    const std::string file = folder + "/file.txt";
    const std::string sub = folder + "/Sub";
    WriteFixtureFile(file, "x");
    MakeFixtureFolder(sub);
    // Two folders whose names differ only in case, so this test needs a file system that tells
    // them apart. The name `sub`, in small letters, belongs to neither.
    MakeFixtureFolder(folder + "/SUB");
    ASSERT_EQ(::symlink("Sub", (folder + "/link").c_str()), 0);
    // Beyond the kernel's path limit: made one level at a time.
    std::string deep = folder;
    int directory = ::open(folder.c_str(), O_PATH | O_DIRECTORY);
    // Twenty parts of 250 letters with a slash each add 5020 bytes, more than the 4096 of PATH_MAX
    // on Linux. If a part cannot be made or opened, `directory` turns negative, the loop stops and
    // the check after it fails.
    for (char letter = 'a'; letter < 'a' + 20 && directory >= 0; ++letter) {
        const std::string component(250, letter);
        ::mkdirat(directory, component.c_str(), 0755);
        // Each step opens the next folder from the one before, so no single call sees more than
        // one part of the path.
        const int next = ::openat(directory, component.c_str(), O_PATH | O_DIRECTORY);
        ::close(directory);
        directory = next;
        deep += "/" + component;
    }
    ASSERT_GE(directory, 0);
    ::close(directory);
    ASSERT_GT(deep.size(), static_cast<size_t>(PATH_MAX));
    const auto access = [](const std::string& path) {
        // Mode 0 asks only whether the path exists, not whether it may be read or written.
        return WideAccess(WideFromFileName(path).c_str(), 0);
    };
    EXPECT_EQ(access(file), 0);
    EXPECT_EQ(access(sub), 0);
    EXPECT_EQ(access(deep), 0) << "no path is cut";
    EXPECT_EQ(access(folder + "/missing"), -1);
    EXPECT_EQ(access(folder + "/sub"), -1) << "names keep their case";
    EXPECT_EQ(access(""), -1);
    EXPECT_EQ(WideAccess(nullptr, 0), -1);

    const auto same = [](const std::string& first, const std::string& second) {
        return PathsNameSameFile(WideFromFileName(first).c_str(),
                                 WideFromFileName(second).c_str()) != FALSE;
    };
    EXPECT_TRUE(same(sub, folder + "/link"));
    // A doubled slash and one at the end change the text of the path but not the folder it names,
    // so comparing the strings would not do.
    EXPECT_TRUE(same(sub, folder + "//Sub/"));
    EXPECT_TRUE(same(deep, deep + "/"));
    EXPECT_FALSE(same(sub, folder + "/SUB"));
    // A path that names nothing is the same file as no other.
    EXPECT_FALSE(same(sub, folder + "/missing"));
    EXPECT_FALSE(PathsNameSameFile(nullptr, u"/"));
}

// Paths are never cut: up to the kernel's limit they are one call, beyond it they are walked.
TEST_F(FileStatusTest, LongPaths) {
    std::string path = folder;
    int directory = ::open(folder.c_str(), O_PATH | O_DIRECTORY);
    ASSERT_GE(directory, 0);
    const std::string component(200, 'd');
    bool nearLimitChecked = false;
    // Each round adds 201 bytes, so the loop passes from paths that fit into one system call to
    // paths well beyond the limit.
    while (path.size() < 6000) {
        ASSERT_EQ(::mkdirat(directory, component.c_str(), 0755), 0);
        const int next = ::openat(directory, component.c_str(), O_PATH | O_DIRECTORY);
        ::close(directory);
        directory = next;
        ASSERT_GE(directory, 0);
        path += "/" + component;
        // Made relative to the open folder, because the full path would be refused by the kernel
        // once it is too long.
        const int file = ::openat(directory, "f.txt", O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(file, 0);
        ASSERT_EQ(::write(file, "1234567", 7), 7);
        ::close(file);
        const std::string filePath = path + "/f.txt";
        // The window below PATH_MAX is 300 bytes wide and the step only 201, so a path falls into
        // it wherever the fixture's folder lies, as long as the start is shorter. The flag makes
        // the test fail if none did.
        if (filePath.size() > PATH_MAX - 300 && filePath.size() < PATH_MAX)
            nearLimitChecked = true;
        EXPECT_EQ(Size(Status(filePath)), 7u) << filePath.size() << " bytes";
        EXPECT_EQ(Status(path).dwFileAttributes & ~FILE_ATTRIBUTE_READONLY,
                  FILE_ATTRIBUTE_DIRECTORY);
    }
    EXPECT_TRUE(nearLimitChecked);
    // Beyond the limit the two kinds of missing must still be told apart, though the path is
    // walked in pieces there.
    EXPECT_EQ(Failure(path + "/missing.txt"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Failure(path + "/missing/f.txt"), ERROR_PATH_NOT_FOUND);
    ::close(directory);
}

} // namespace

// Names written straight into a fixed buffer read as the converted name cut to the buffer.
TEST(FileNameTextTest, PutNamesAreTheConvertedNamesCut) {
    const std::string longAscii(300, 'a');
    // 258 letters, one accented letter and `z` make 260 units. A buffer of 260 holds 259 and the
    // terminator, so the accent is the last to fit and the `z` is cut.
    const std::string accentAtEnd = std::string(258, 'b') + "\xc3\xa9z";
    // The four-byte character takes two UTF-16 units, numbers 259 and 260. With a buffer of 260
    // the cut falls between them and leaves the first half alone, just as shortening the converted
    // string does.
    const std::string fourBytesAtCut = std::string(258, 'c') + "\xf0\x9f\x98\x80";
    // Besides the cuts, the list has the empty name, invalid bytes, and a sequence that ends too
    // early. The literal with `ab` is split because `c` and `d` are hex digits and would be read
    // as part of the escape before them. The 259 and 260 letters are the longest name that fits
    // the largest buffer and the first that does not.
    for (const std::string& name :
         {std::string("plain.txt"), std::string(""), std::string("\xc3\xa9t\xc3\xa9"),
          std::string("ab\xff\xfe"
                      "cd"),
          std::string("x\xe2\x82"), longAscii, accentAtEnd, fourBytesAtCut, std::string(259, 'd'),
          std::string(260, 'e')}) {
        // A capacity of 1 has room for the terminator alone, so every name must come out empty.
        for (const size_t capacity : {size_t{1}, size_t{2}, size_t{5}, size_t{260}}) {
            std::u16string expected = WideFromFileName(name);
            if (expected.size() > capacity - 1)
                expected.resize(capacity - 1);
            // One unit more than the function is told about. It must still hold `#` afterwards.
            std::u16string out(capacity + 1, u'#');
            const size_t length = PutWideFromFileName(name, out.data(), capacity);
            EXPECT_EQ(length, expected.size()) << name.size() << " " << capacity;
            EXPECT_EQ(out.substr(0, length), expected) << name.size() << " " << capacity;
            EXPECT_EQ(out[length], u'\0');
            EXPECT_EQ(out[capacity], u'#'); // nothing past the buffer
        }
    }
}

// Names are widened a word at a time while they are ASCII: every length around the word size,
// a byte past ASCII at every place, and every cut must read as the byte-by-byte conversion.
TEST(FileNameTextTest, WordWideningAgreesAtEveryLengthPlaceAndCut) {
    // The byte-by-byte conversion of ASCII, one two-byte letter and one invalid byte.
    const auto reference = [](const std::string& name) {
        std::u16string wide;
        for (size_t at = 0; at < name.size(); ++at) {
            const auto byte = static_cast<unsigned char>(name[at]);
            if (byte == 0xC3 && at + 1 < name.size()) {
                // For C3 A9 this gives (0x03 << 6) | 0x29 = 0xE9. The increment steps over the
                // second byte, so the loop does not see it again.
                wide += static_cast<char16_t>(((byte & 0x1F) << 6) | (name[++at] & 0x3F));
            } else if (byte >= 0x80) {
                // An invalid byte becomes a lone low surrogate, 0xFF for example 0xDCFF. Valid
                // UTF-8 never gives one alone, so the byte can be told from real text.
                wide += static_cast<char16_t>(0xDC00 + byte);
            } else {
                wide += static_cast<char16_t>(byte);
            }
        }
        return wide;
    };
    // Up to four words of eight bytes and two bytes more, so names end before, at and after a
    // word's edge.
    for (size_t length = 0; length <= 34; ++length) {
        // The letters run from `A` to `z` in steps of 7 that wrap at 58. No letter repeats within
        // 34 places, so a unit that is skipped, doubled or swapped shows up.
        std::string ascii;
        for (size_t at = 0; at < length; ++at)
            ascii += static_cast<char>('A' + (at * 7) % 58);
        std::vector<std::string> names = {ascii};
        for (size_t place = 0; place < length; ++place) {
            std::string invalid = ascii;
            invalid[place] = '\xff';
            names.push_back(invalid);
            std::string accent = ascii;
            // Two bytes take the place of one, so the name grows by a byte but still converts to
            // `length` units. What follows the accent is thereby shifted against the words.
            accent.replace(place, 1, "\xc3\xa9");
            names.push_back(accent);
        }
        for (const std::string& name : names) {
            const std::u16string expected = reference(name);
            ASSERT_EQ(WideFromFileName(name), expected) << name;
            // Starts with text already in the string, which appending must leave in place.
            std::u16string appended = u"dir/";
            AppendWideFromFileName(&appended, name);
            ASSERT_EQ(appended, u"dir/" + expected) << name;
            // The converted name has `length` units, so it fits with its terminator from `length +
            // 1` on. Smaller buffers cut it at each possible place, and the two larger ones have
            // room to spare.
            for (size_t capacity = 1; capacity <= length + 3; ++capacity) {
                std::u16string out(capacity + 1, u'#');
                const size_t written = PutWideFromFileName(name, out.data(), capacity);
                const std::u16string cut = expected.substr(0, capacity - 1);
                ASSERT_EQ(written, cut.size()) << name << " " << capacity;
                ASSERT_EQ(out.substr(0, written), cut) << name << " " << capacity;
                // The terminator stands right after the text, also where the name was cut.
                ASSERT_EQ(out[written], u'\0');
                ASSERT_EQ(out[capacity], u'#') << name << " " << capacity;
            }
        }
    }
}
