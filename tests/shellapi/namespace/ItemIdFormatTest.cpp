// The record format: what the folders write reads back the same from any byte offset, and
// records that are not ours (or are cut short) are refused instead of read past their end.

#include <cstring>

#include "platform/shellapi/namespace/ItemIdFormat.h"
#include "tests/shellapi/NamespaceFixture.h"

namespace {

// Checks the byte format of item records from both sides. The Make functions return a record as a
// byte string, and ReadItemRecord either decodes it into an ItemRecord or refuses it; the tests
// compare the decoded fields with what went in, then damage single bytes or build records with
// forbidden names. The makers write such names as given, so the reader is the gate that has to
// stop them. The last test joins records into an allocated list and checks its size and its
// release.
class ItemIdFormatTest : public ReleasedResourcesTest {};

TEST_F(ItemIdFormatTest, RecordsReadBackFromUnalignedMemory) {
    // Any bytes but "/" and NUL, which no file name holds.
    const std::string name("awk\xff\nward\\");
    // The order matters: the checks after the loop pick the entry, the drive and the trashed file
    // by index 0, 1 and 2.
    const std::string records[] = {
        MakeEntryRecord(name, ItemFlag::Folder | ItemFlag::Link, SpecialFile::None),
        MakeDriveRecord("/media/u/Stick", "My Stick", ItemFlag::Removable),
        MakeTrashEntryRecord("/home/u/.local/share/Trash", "a.txt.2", "a.txt", 0,
                             SpecialFile::Fifo),
        MakeVirtualRecord(ItemKind::Computer),
    };
    for (const std::string& record : records) {
        // One odd byte in front: lists are packed, records start anywhere.
        std::string buffer = "x" + record + std::string(2, '\0');
        ItemRecord view;
        // Reading starts behind the odd byte. The two zero bytes after the record are the empty
        // record that ends a list.
        ASSERT_TRUE(ReadItemRecord(reinterpret_cast<const SHITEMID*>(buffer.data() + 1), &view));
        // The size counts the record's own bytes only, without the two that end the list.
        EXPECT_EQ(view.size, record.size());
    }
    ItemRecord entry;
    ASSERT_TRUE(ReadItemRecord(reinterpret_cast<const SHITEMID*>(records[0].data()), &entry));
    EXPECT_EQ(entry.kind, ItemKind::Entry);
    // The name must come back byte for byte: 0xFF is not valid UTF-8, so any conversion to text
    // and back on the way could lose it.
    EXPECT_EQ(entry.name, name);
    EXPECT_TRUE(entry.IsFolder());
    EXPECT_TRUE(entry.Has(ItemFlag::Link));

    ItemRecord drive;
    ASSERT_TRUE(ReadItemRecord(reinterpret_cast<const SHITEMID*>(records[1].data()), &drive));
    EXPECT_EQ(drive.mountPoint, "/media/u/Stick");
    EXPECT_EQ(drive.name, "My Stick");

    ItemRecord trashed;
    ASSERT_TRUE(ReadItemRecord(reinterpret_cast<const SHITEMID*>(records[2].data()), &trashed));
    EXPECT_EQ(trashed.trashDirectory, "/home/u/.local/share/Trash");
    // A trashed item has two names, the file's name inside the trash folder and the original one
    // that is shown. They differ here so that a mix-up would be noticed.
    EXPECT_EQ(trashed.trashFileName, "a.txt.2");
    EXPECT_EQ(trashed.name, "a.txt");
    EXPECT_EQ(trashed.special, SpecialFile::Fifo);
}

TEST_F(ItemIdFormatTest, ForeignAndDamagedRecordsAreRefused) {
    // Intact, this record is accepted, as the "drive" case of the next test shows, so each refusal
    // below comes from the one byte that was changed.
    std::string drive = MakeDriveRecord("/media/x", "x", 0);
    ItemRecord view;
    // Claims a mount point longer than the record.
    std::string damaged = drive;
    // The first byte after the header belongs to the mount point's length. 0xF0 makes that at
    // least 240, while "/media/x" has 8 bytes and the whole record is far shorter than 240.
    damaged[itemHeaderSize] = static_cast<char>(0xF0);
    EXPECT_FALSE(ReadItemRecord(reinterpret_cast<const SHITEMID*>(damaged.data()), &view));
    // Another format's tag.
    std::string foreign = drive;
    // Bytes 0 and 1 are the size, byte 2 is the tag. The size stays right, so only the tag can
    // cause the refusal.
    foreign[2] = 0x1F;
    EXPECT_FALSE(ReadItemRecord(reinterpret_cast<const SHITEMID*>(foreign.data()), &view));
    // Too short for a header.
    const BYTE tiny[] = {3, 0, itemFormatTag, 0, 0};
    // The tag is the right one here, but a size of 3 ends the record directly behind it, before
    // the header is complete.
    EXPECT_FALSE(ReadItemRecord(reinterpret_cast<const SHITEMID*>(tiny), &view));
    // An entry without a name.
    const std::string nameless = MakeEntryRecord("", 0, SpecialFile::None);
    EXPECT_FALSE(ReadItemRecord(reinterpret_cast<const SHITEMID*>(nameless.data()), &view));
}

// Records that no listing makes but a list from outside could carry: names that lead out of
// their folder or are cut at a NUL, mount points and trash folders that are no plain paths.
TEST_F(ItemIdFormatTest, RecordsThatCouldLeaveTheirFolderAreRefused) {
    using namespace std::string_literals;
    // Given to a ".." entry and to one with an inner slash, so that the name rules are also tried
    // on records that carry a status.
    const CapturedStatus status{1, 2, 0};
    // Dots are refused only as a whole name or path part: "..." and "a..b" pass, "." and ".." do
    // not. Paths must start at "/", or at "~/" for a trash folder, and have no empty part, though
    // "/" alone is a good mount point. Names with a NUL need the s suffix, since a plain literal
    // would end there: "a\0b"s has three bytes, "a\0b" would arrive as "a".
    const struct {
        const char* what;
        std::string record;
        bool accepted;
    } cases[] = {
        {"entry", MakeEntryRecord("file", 0, SpecialFile::None), true},
        {"dots in a name", MakeEntryRecord("...", 0, SpecialFile::None), true},
        {"hidden", MakeEntryRecord(".a", ItemFlag::Hidden, SpecialFile::None), true},
        {"dots inside", MakeEntryRecord("a..b", 0, SpecialFile::None), true},
        {"backslash", MakeEntryRecord("a\\b", 0, SpecialFile::None), true},
        {"dot", MakeEntryRecord(".", ItemFlag::Folder, SpecialFile::None), false},
        {"dot dot", MakeEntryRecord("..", ItemFlag::Folder, SpecialFile::None), false},
        {"dot dot with status", MakeEntryRecord("..", ItemFlag::Folder, SpecialFile::None, &status),
         false},
        {"slash", MakeEntryRecord("/", ItemFlag::Folder, SpecialFile::None), false},
        {"path", MakeEntryRecord("../etc", ItemFlag::Folder, SpecialFile::None), false},
        {"inner slash", MakeEntryRecord("a/b", 0, SpecialFile::None, &status), false},
        {"trailing slash", MakeEntryRecord("a/", 0, SpecialFile::None), false},
        {"NUL", MakeEntryRecord("a\0b"s, 0, SpecialFile::None), false},
        {"NUL alone", MakeEntryRecord("\0"s, 0, SpecialFile::None), false},
        {"drive", MakeDriveRecord("/media/x", "x", 0), true},
        {"root drive", MakeDriveRecord("/", "File System", ItemFlag::RootDrive), true},
        {"relative drive", MakeDriveRecord("media/x", "x", 0), false},
        {"drive with dot dot", MakeDriveRecord("/media/../etc", "x", 0), false},
        {"drive with dot", MakeDriveRecord("/media/./x", "x", 0), false},
        {"drive with empty part", MakeDriveRecord("/media//x", "x", 0), false},
        {"drive with trailing slash", MakeDriveRecord("/media/x/", "x", 0), false},
        {"drive with NUL", MakeDriveRecord("/media/x\0/etc"s, "x", 0), false},
        {"drive name with NUL", MakeDriveRecord("/media/x", "x\0y"s, 0), false},
        {"trashed", MakeTrashEntryRecord("/h/.local/share/Trash", "a.2", "a", 0, {}), true},
        {"trashed in home", MakeTrashEntryRecord("~/.local/share/Trash", "a", "a", 0, {}), true},
        {"trashed as dot dot", MakeTrashEntryRecord("/h/Trash", "..", "a", 0, {}), false},
        {"trashed as path", MakeTrashEntryRecord("/h/Trash", "../../etc", "a", 0, {}), false},
        {"trashed with NUL", MakeTrashEntryRecord("/h/Trash", "a\0b"s, "a", 0, {}), false},
        {"trash folder above", MakeTrashEntryRecord("/h/Trash/../..", "a", "a", 0, {}), false},
        {"relative trash folder", MakeTrashEntryRecord("Trash", "a", "a", 0, {}), false},
        {"original name with slash", MakeTrashEntryRecord("/h/Trash", "a", "x/a", 0, {}), false},
        {"original name with NUL", MakeTrashEntryRecord("/h/Trash", "a", "a\0"s, 0, {}), false},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.what);
        // An empty string has just its terminating NUL behind data(), so reading a record's size
        // from it would already run past the end.
        ASSERT_FALSE(one.record.empty());
        const auto* record = reinterpret_cast<const SHITEMID*>(one.record.data());
        ItemRecord view;
        EXPECT_EQ(ReadItemRecord(record, &view), one.accepted);
        // The quick read of an entry's header agrees.
        BYTE flags = 0;
        std::string_view name;
        // The check goes one way only. PeekEntry may pass over an accepted record, such as a
        // drive, which is no entry, but it must not take one that ReadItemRecord refuses.
        if (PeekEntry(record, &flags, &name)) {
            EXPECT_TRUE(one.accepted);
        }
    }
}

TEST_F(ItemIdFormatTest, ListsComeFromTheTaskAllocator) {
    // Other blocks may be alive already, so the counts below are compared with this one and not
    // with zero.
    const long before = TaskAllocatorLiveBlocks();
    ITEMIDLIST* list =
        MakeIdList(MakeVirtualRecord(ItemKind::Home) + MakeEntryRecord("a", 0, SpecialFile::None));
    ASSERT_NE(list, nullptr);
    // One more block means that both records share a single allocation, which one CoTaskMemFree
    // releases.
    EXPECT_EQ(TaskAllocatorLiveBlocks(), before + 1);
    EXPECT_EQ(CountRecords(list), 2);
    // The Home record is a bare header, the entry is a header and the one byte of "a", and two
    // zero bytes end the list. Those two count for the size but not as a record.
    EXPECT_EQ(ListByteSize(list), itemHeaderSize + itemHeaderSize + 1 + 2);
    CoTaskMemFree(list);
    EXPECT_EQ(TaskAllocatorLiveBlocks(), before);
}

} // namespace
