// The record format: what the folders write reads back the same from any byte offset, and
// records that are not ours (or are cut short) are refused instead of read past their end.

#include <cstring>

#include "platform/shellapi/ItemIdFormat.h"
#include "tests/shellapi/namespace/NamespaceFixture.h"

namespace {

class ItemIdFormatTest : public ReleasedResourcesTest {};

TEST_F(ItemIdFormatTest, RecordsReadBackFromUnalignedMemory) {
    const std::string name("awk\xff\nward\\", 11);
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
        ASSERT_TRUE(ReadItemRecord(reinterpret_cast<const SHITEMID*>(buffer.data() + 1), &view));
        EXPECT_EQ(view.size, record.size());
    }
    ItemRecord entry;
    ASSERT_TRUE(ReadItemRecord(reinterpret_cast<const SHITEMID*>(records[0].data()), &entry));
    EXPECT_EQ(entry.kind, ItemKind::Entry);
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
    EXPECT_EQ(trashed.trashFileName, "a.txt.2");
    EXPECT_EQ(trashed.name, "a.txt");
    EXPECT_EQ(trashed.special, SpecialFile::Fifo);
}

TEST_F(ItemIdFormatTest, ForeignAndDamagedRecordsAreRefused) {
    std::string drive = MakeDriveRecord("/media/x", "x", 0);
    ItemRecord view;
    // Claims a mount point longer than the record.
    std::string damaged = drive;
    damaged[itemHeaderSize] = static_cast<char>(0xF0);
    EXPECT_FALSE(ReadItemRecord(reinterpret_cast<const SHITEMID*>(damaged.data()), &view));
    // Another format's tag.
    std::string foreign = drive;
    foreign[2] = 0x1F;
    EXPECT_FALSE(ReadItemRecord(reinterpret_cast<const SHITEMID*>(foreign.data()), &view));
    // Too short for a header.
    const BYTE tiny[] = {3, 0, itemFormatTag, 0, 0};
    EXPECT_FALSE(ReadItemRecord(reinterpret_cast<const SHITEMID*>(tiny), &view));
    // An entry without a name.
    const std::string nameless = MakeEntryRecord("", 0, SpecialFile::None);
    EXPECT_FALSE(ReadItemRecord(reinterpret_cast<const SHITEMID*>(nameless.data()), &view));
}

TEST_F(ItemIdFormatTest, ListsComeFromTheTaskAllocator) {
    const long before = TaskAllocatorLiveBlocks();
    ITEMIDLIST* list =
        MakeIdList(MakeVirtualRecord(ItemKind::Home) + MakeEntryRecord("a", 0, SpecialFile::None));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(TaskAllocatorLiveBlocks(), before + 1);
    EXPECT_EQ(CountRecords(list), 2);
    EXPECT_EQ(ListByteSize(list), itemHeaderSize + itemHeaderSize + 1 + 2);
    CoTaskMemFree(list);
    EXPECT_EQ(TaskAllocatorLiveBlocks(), before);
}

} // namespace
