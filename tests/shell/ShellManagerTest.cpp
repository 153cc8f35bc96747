/*
 * Tests CShellManager's item list arithmetic, its dependence on the task allocator, its
 * single-instance rule and its path parsing. Lists are described by record sizes: ListBytes lays
 * out the bytes, Make copies them into memory from the manager, and Keep notes the pointer so that
 * TearDown can free it. Results are then compared byte by byte with what ListBytes or BytesOf
 * gives. Tests that take away the manager or the allocator put it back before they end, because
 * the fixture and later tests share that state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/framework/Exceptions.h"
#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/namespace/TaskAllocator.h"
#include "shell/ShellManager.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Builds a list in allocator memory from record sizes; each record's data bytes are its number,
// so copies and cuts can be checked byte by byte. Odd sizes put later records at odd addresses.
std::vector<BYTE> ListBytes(const std::vector<USHORT>& recordSizes) {
    // Each size includes the record's own two count bytes, low byte first, and a zero count ends
    // the list. Sizes {3, 5} give 3 0 1, then 5 0 2 2 2, then 0 0, ten bytes in all.
    std::vector<BYTE> bytes;
    BYTE serial = 1;
    for (USHORT size : recordSizes) {
        bytes.push_back(static_cast<BYTE>(size & 0xFF));
        bytes.push_back(static_cast<BYTE>(size >> 8));
        // Starts at 2 because the count bytes are already written, so a record of size 3 holds a
        // single data byte.
        for (USHORT i = 2; i < size; ++i)
            bytes.push_back(serial);
        ++serial;
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

std::vector<BYTE> BytesOf(LPCITEMIDLIST list, UINT size) {
    // Trusts the given size and never looks for a terminator, so callers must not ask for more
    // bytes than the list holds.
    const auto* start = reinterpret_cast<const BYTE*>(list);
    return std::vector<BYTE>(start, start + size);
}

class ShellManagerTest : public ReleasedResourcesTest {
protected:
    void SetUp() override {
        ReleasedResourcesTest::SetUp();
        manager = std::make_unique<CShellManager>();
    }
    void TearDown() override {
        // Lists are freed through the manager, so this loop has to run before the reset.
        for (LPITEMIDLIST list : made)
            manager->FreeIdList(list);
        manager.reset();
        ReleasedResourcesTest::TearDown();
    }

    LPITEMIDLIST Make(const std::vector<USHORT>& recordSizes) {
        const std::vector<BYTE> bytes = ListBytes(recordSizes);
        LPITEMIDLIST list = manager->AllocateIdList(static_cast<UINT>(bytes.size()));
        std::memcpy(list, bytes.data(), bytes.size());
        return Keep(list);
    }
    // Hands over a list to be freed in TearDown, so a test must not free it as well. Null is
    // passed through unrecorded, which lets a call be wrapped directly and its result checked
    // afterwards.
    LPITEMIDLIST Keep(LPITEMIDLIST list) {
        if (list)
            made.push_back(list);
        return list;
    }

    std::unique_ptr<CShellManager> manager;
    std::vector<LPITEMIDLIST> made;
};

struct ListShape {
    const char* name;
    std::vector<USHORT> recordSizes;
    int count;
    // Includes the two-byte terminator, so sizes 3, 5 and 7 make 15 + 2 = 17 and the empty desktop
    // list still measures 2.
    UINT byteSize;
};

TEST_F(ShellManagerTest, CountsAndMeasuresListsOfEveryShape) {
    const ListShape shapes[] = {
        {"desktop", {}, 0, 2},
        {"one record", {6}, 1, 8},
        {"odd sizes", {3, 5, 7}, 3, 17},
        {"long record", {300}, 1, 302},
    };
    for (const ListShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        LPITEMIDLIST list = Make(shape.recordSizes);
        EXPECT_EQ(manager->CountIdListItems(list), shape.count);
        EXPECT_EQ(manager->IdListByteSize(list), shape.byteSize);
    }
    EXPECT_EQ(manager->CountIdListItems(nullptr), 0);
    // A null list measures 0, unlike the empty list above, which measures 2.
    EXPECT_EQ(manager->IdListByteSize(nullptr), 0u);
    EXPECT_EQ(manager->NextIdListItem(nullptr), nullptr);
    EXPECT_EQ(manager->DuplicateIdList(nullptr), nullptr);
    manager->FreeIdList(nullptr);
}

TEST_F(ShellManagerTest, StepsFromRecordToRecordUpToTheTerminator) {
    LPITEMIDLIST list = Make({3, 5, 7});
    LPITEMIDLIST second = manager->NextIdListItem(list);
    LPITEMIDLIST third = manager->NextIdListItem(second);
    LPITEMIDLIST terminator = manager->NextIdListItem(third);
    EXPECT_EQ(reinterpret_cast<BYTE*>(second) - reinterpret_cast<BYTE*>(list), 3);
    EXPECT_EQ(reinterpret_cast<BYTE*>(third) - reinterpret_cast<BYTE*>(list), 8);
    // The offsets are running sums of the sizes: 3, then 3 + 5 = 8, then 8 + 7 = 15, where the
    // terminator sits.
    EXPECT_EQ(reinterpret_cast<BYTE*>(terminator) - reinterpret_cast<BYTE*>(list), 15);
    EXPECT_EQ(manager->CountIdListItems(terminator), 0);
}

TEST_F(ShellManagerTest, DuplicateCopiesEveryByte) {
    LPITEMIDLIST list = Make({4, 9});
    LPITEMIDLIST copy = Keep(manager->DuplicateIdList(list));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, list);
    // The 15 bytes are 4 + 9 for the records and 2 for the terminator, so the copied ending is
    // checked too.
    EXPECT_EQ(BytesOf(copy, 15), BytesOf(list, 15));
}

TEST_F(ShellManagerTest, JoinAppendsTheSecondListToTheFirstsRecords) {
    LPITEMIDLIST child = Make({5});
    const std::vector<BYTE> childBytes = BytesOf(child, 7);
    // Null and the empty list are both valid first arguments and add nothing, so the result must
    // equal the child alone. The cast gives both entries one type, which the braced list needs.
    for (LPITEMIDLIST first : {static_cast<LPITEMIDLIST>(nullptr), Make({})}) {
        LPITEMIDLIST joined = Keep(manager->JoinIdLists(first, child));
        ASSERT_NE(joined, nullptr);
        EXPECT_EQ(BytesOf(joined, manager->IdListByteSize(joined)), childBytes);
    }
    LPITEMIDLIST parent = Make({3, 4});
    LPITEMIDLIST joined = Keep(manager->JoinIdLists(parent, child));
    // The parent's terminator is dropped and the child's ends the result: 9 - 2 + 7 = 14 bytes.
    EXPECT_EQ(manager->IdListByteSize(joined),
              manager->IdListByteSize(parent) - 2 + manager->IdListByteSize(child));
    EXPECT_EQ(manager->CountIdListItems(joined), 3);
    // Seven bytes are the parent's two records, 3 + 4, without its terminator; the child's bytes
    // follow directly.
    std::vector<BYTE> expected = BytesOf(parent, 7);
    expected.insert(expected.end(), childBytes.begin(), childBytes.end());
    EXPECT_EQ(BytesOf(joined, 14), expected);
}

TEST_F(ShellManagerTest, ParentsWalkUpToTheDesktop) {
    LPITEMIDLIST list = Make({3, 5, 7});
    LPITEMIDLIST parent = nullptr;
    // The return value is the number of records left after the last one is cut, here 3 - 1 = 2.
    EXPECT_EQ(manager->MakeParentIdList(list, &parent), 2);
    Keep(parent);
    EXPECT_EQ(BytesOf(parent, manager->IdListByteSize(parent)), ListBytes({3, 5}));

    LPITEMIDLIST grandparent = nullptr;
    EXPECT_EQ(manager->MakeParentIdList(parent, &grandparent), 1);
    Keep(grandparent);
    EXPECT_EQ(BytesOf(grandparent, manager->IdListByteSize(grandparent)), ListBytes({3}));

    LPITEMIDLIST desktop = nullptr;
    // Cutting the only record is still a success: it returns 0 and makes an empty list, which is
    // the desktop.
    EXPECT_EQ(manager->MakeParentIdList(grandparent, &desktop), 0);
    Keep(desktop);
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(manager->IdListByteSize(desktop), 2u);

    // A marker that is never dereferenced. It shows that when there is no parent the call returns
    // -1 and leaves the output pointer unwritten.
    LPITEMIDLIST untouched = reinterpret_cast<LPITEMIDLIST>(0x1);
    EXPECT_EQ(manager->MakeParentIdList(desktop, &untouched), -1);
    EXPECT_EQ(manager->MakeParentIdList(nullptr, &untouched), -1);
    EXPECT_EQ(untouched, reinterpret_cast<LPITEMIDLIST>(0x1));
}

TEST_F(ShellManagerTest, RefusedAllocationsGiveNoList) {
    // Built before allocations are refused, since Make itself needs the allocator.
    LPITEMIDLIST list = Make({3, 5});
    SetTaskAllocatorRefusing(true);
    EXPECT_EQ(manager->AllocateIdList(8), nullptr);
    EXPECT_EQ(manager->DuplicateIdList(list), nullptr);
    EXPECT_EQ(manager->JoinIdLists(list, list), nullptr);
    LPITEMIDLIST parent = nullptr;
    // Although this list does have a parent, a failed allocation gives the same -1 as having none.
    EXPECT_EQ(manager->MakeParentIdList(list, &parent), -1);
    EXPECT_EQ(parent, nullptr);
    SetTaskAllocatorRefusing(false);
}

TEST_F(ShellManagerTest, EveryAllocatorUseThrowsWithoutTheAllocator) {
    // Saved so it can be restored at the end, because the manager is used again in TearDown.
    IMalloc* allocator = manager->shellAllocator;
    manager->shellAllocator = nullptr;
    EXPECT_THROW(manager->AllocateIdList(4), CInvalidArgException);
    // The allocator is checked before the arguments.
    EXPECT_THROW(manager->FreeIdList(nullptr), CInvalidArgException);
    // With an allocator this call simply returns null, so the exception can only come from the
    // allocator check.
    EXPECT_THROW(manager->DuplicateIdList(nullptr), CInvalidArgException);
    EXPECT_THROW(manager->JoinIdLists(nullptr, nullptr), CInvalidArgException);
    LPITEMIDLIST parent = nullptr;
    EXPECT_THROW(manager->MakeParentIdList(nullptr, &parent), CInvalidArgException);
    // Counting only reads the list, so it works without the allocator.
    EXPECT_EQ(manager->CountIdListItems(nullptr), 0);
    manager->shellAllocator = allocator;
}

TEST_F(ShellManagerTest, OnlyOneManagerLivesAtATime) {
    CShellManager* first = ShellManagerInstance;
    EXPECT_EQ(first, manager.get());
    EXPECT_THROW(CShellManager second, CInvalidArgException);
    // The constructor throws before there is an object to delete, and the language releases the
    // memory taken by new.
    EXPECT_THROW(delete new CShellManager, CInvalidArgException);
    // The failed attempts must not replace or clear the registered manager.
    EXPECT_EQ(ShellManagerInstance, first);
    manager.reset();
    EXPECT_EQ(ShellManagerInstance, nullptr);
    manager = std::make_unique<CShellManager>();
    EXPECT_EQ(ShellManagerInstance, manager.get());
}

TEST_F(ShellManagerTest, AManagerNeedsTheAllocator) {
    // The live manager has to go first; otherwise the constructor would throw because of it, and
    // the allocator would not be what is tested.
    manager.reset();
    SetTaskAllocatorUnavailable(true);
    EXPECT_THROW(CShellManager refused, CInvalidArgException);
    EXPECT_EQ(ShellManagerInstance, nullptr);
    SetTaskAllocatorUnavailable(false);
    manager = std::make_unique<CShellManager>();
}

TEST_F(ShellManagerTest, PathsParseIntoAbsoluteListsAndBack) {
    const std::string folder = MakeFixtureDirectory("parse");
    // Far past 260 characters, which a fixed buffer would have cut into another folder's name.
    std::string deep = folder;
    // Each turn adds a slash and 60 letters, so the finished path is between 1200 and 1260
    // characters long.
    while (deep.size() < 1200)
        deep += "/" + std::string(60, 'd');
    MakeFixtureFolder(deep);
    WriteFixtureFile(folder + "/notes.txt", "x");

    for (const std::string& path : {folder + "/notes.txt", deep, std::string("/")}) {
        SCOPED_TRACE(path);
        LPITEMIDLIST list = nullptr;
        ASSERT_EQ(manager->IdListFromPath(WideFromFileName(path).c_str(), list), S_OK);
        Keep(list);
        std::u16string back;
        ASSERT_TRUE(SHGetPathFromIDListW(list, &back));
        EXPECT_EQ(FileNameFromWide(back), path);
    }
}

TEST_F(ShellManagerTest, UnparsablePathsFailAndLeaveNoList) {
    // Starts as a non-null marker, so finding null afterwards shows that the failed call cleared
    // it.
    LPITEMIDLIST list = reinterpret_cast<LPITEMIDLIST>(0x1);
    const std::string missing = MakeFixtureDirectory("missing") + "/not-there";
    EXPECT_TRUE(FAILED(manager->IdListFromPath(WideFromFileName(missing).c_str(), list)));
    EXPECT_EQ(list, nullptr);
    EXPECT_TRUE(FAILED(manager->IdListFromPath(u"relative/path", list)));
    EXPECT_EQ(list, nullptr);
    EXPECT_THROW(manager->IdListFromPath(nullptr, list), CInvalidArgException);
}

} // namespace
