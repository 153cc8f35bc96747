// The project file store: its construction, exact keys, and the deletion of its arrays.

#include <gtest/gtest.h>

#include <map>

#include "platform/framework/StringArray.h"
#include "project/ProjFilesArray.h"

namespace {

// Counts its deletions by address.
class CountedArray : public CStringArray {
public:
    // The map is only referenced, so it has to outlive each array that counts into it. In the
    // deletion test it is declared outside the store's block for that reason.
    explicit CountedArray(std::map<const void*, int>& deletions) : deletions(deletions) {}
    // The address serves as key because it can still be compared once the object itself is gone.
    ~CountedArray() override { ++deletions[this]; }

private:
    std::map<const void*, int>& deletions;
};

TEST(CProjFilesArrayTest, TakesTheOwnersBlockSizeAndTheMapsDefaults) {
    CProjFilesArray store(10);
    EXPECT_EQ(store.GetBlockSize(), 10);
    EXPECT_EQ(store.GetHashTableSize(), 17u);
    EXPECT_EQ(store.GetRuntimeClass(), &CMapStringToOb::classCMapStringToOb);
    CProjFilesArray other(3);
    EXPECT_EQ(other.GetBlockSize(), 3);
}

TEST(CProjFilesArrayTest, FolderPathsAreKeysExactly) {
    CProjFilesArray store(10);
    auto* set = new CStringArray;
    store.SetAt(u"/home/user/Project", set);
    CObject* found = nullptr;
    EXPECT_TRUE(store.Lookup(u"/home/user/Project", found));
    EXPECT_EQ(found, set);
    EXPECT_FALSE(store.Lookup(u"/home/user/project", found));
    EXPECT_FALSE(store.Lookup(u"/home/user/Project/", found));
}

TEST(CProjFilesArrayTest, DestructionDeletesEachArrayOnceAndSkipsNullValues) {
    std::map<const void*, int> deletions;
    std::vector<const void*> arrays;
    {
        // Seven folders, one null value and one repeated array make nine entries, more than a
        // block of two can hold.
        CProjFilesArray store(2); // several blocks of entries
        for (int folder = 0; folder < 7; ++folder) {
            auto* set = new CountedArray(deletions);
            set->Add(u"file.txt");
            arrays.push_back(set);
            store.SetAt(CString(u"/folder ") + CString(static_cast<WCHAR>(u'a' + folder)), set);
        }
        store.SetAt(u"/never filled", nullptr);
        // One array under two paths is still one array.
        CObject* shared = nullptr;
        ASSERT_TRUE(store.Lookup(u"/folder a", shared));
        store.SetAt(u"/folder a again", shared);
        // Neither storing an array nor looking it up may delete it, so the count stays empty until
        // the store goes out of scope at the end of this block.
        EXPECT_TRUE(deletions.empty());
    }
    ASSERT_EQ(deletions.size(), arrays.size());
    // An array that was missed would read as 0 here and one deleted through both of its paths as
    // 2, so the exact 1 covers both mistakes.
    for (const void* array : arrays)
        EXPECT_EQ(deletions[array], 1);
}

} // namespace
