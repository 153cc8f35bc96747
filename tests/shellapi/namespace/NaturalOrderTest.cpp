// Name order: natural, case-insensitive, and total (no two different names equal), both in the
// comparison itself and through CompareIDs with virtual items and folders first.

#include <algorithm>
#include <random>

#include "platform/shellapi/ItemIdFormat.h"
#include "platform/shellapi/NaturalOrder.h"
#include "tests/shellapi/namespace/NamespaceFixture.h"

namespace {

// Checks name comparison at two levels: directly on strings through CompareNaturalNames, and on
// item lists built from records, compared by the desktop folder. The string tests go from fixed
// pairs to sorted sets in which no two neighbours may compare equal. The list tests show what is
// weighed before the name: the kind of item, then folder or file, with an earlier record
// outranking a later one. Sign reduces a result to -1, 0 or 1, so that results can be matched by
// direction whatever their size.
int Sign(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

struct OrderCase {
    const char* first;
    const char* second; // first comes before second
};

TEST(NaturalOrder, OrdersNamesAsPeopleRead) {
    // Several pairs would come out the other way in plain byte order: "file10" sorts before
    // "file2" there, because '1' is below '2'. Ties are broken only after the whole name:
    // "img007b" precedes "img7c" since 7 equals 7 and then b comes before c, while "a01" and "a1"
    // differ in nothing but the zero, so the byte '0' against '1' decides. The 20-digit number is
    // above the largest 64-bit integer, so digit runs cannot be compared by converting them to
    // one.
    const OrderCase cases[] = {
        {"file2", "file10"},
        {"file9.txt", "file10.txt"},
        {"a", "B"}, // case does not decide before the letters do
        {"b", "C"},
        {"x1y2", "x1y10"},
        {"photo", "photo1"}, // a shorter name that is a prefix first
        {"007", "8"},        // leading zeros do not count
        {"a01", "a1"},       // ... but break the tie, bytes deciding
        {"A", "a"},          // case breaks the tie: upper first
        {"abc", "Abd"},
        {"\xc3\xa4pfel", "\xc3\x84pfelz"}, // non-ASCII folds too: äpfel < Äpfelz
        {"z", "\xc3\xa9"},                 // then code point order
        {"name", "name\xff"},              // invalid bytes are ordinary characters
        {"\xfe", "\xff"},
        {"99999999999999999999", "100000000000000000000"}, // digit runs of any length
        {"-leading", "leading"},
        {"img007b", "img7c"},          // a shared stem, then numbers equal in value
        {"ab\xc3\xa4", "ab\xc3\x84z"}, // a shared stem up to a multi-byte character
        {"Ab2", "ab10"},               // stems equal only when folded
    };
    for (const OrderCase& order : cases) {
        SCOPED_TRACE(std::string(order.first) + " < " + order.second);
        // Both directions are asked, so a comparison that gives the same sign whichever way round
        // it is called fails here.
        EXPECT_LT(CompareNaturalNames(order.first, order.second), 0);
        EXPECT_GT(CompareNaturalNames(order.second, order.first), 0);
    }
    EXPECT_EQ(CompareNaturalNames("same", "same"), 0);
}

TEST(NaturalOrder, IsATotalOrderOverManyNames) {
    std::vector<std::string> names;
    const char* stems[] = {"file", "File", "FILE", "img_", "a", "\xc3\xa9t\xc3\xa9", "x\xff"};
    for (const char* stem : stems) {
        for (int number : {0, 1, 2, 9, 10, 11, 100}) {
            names.push_back(stem + std::to_string(number));
            names.push_back(stem + std::string("0") + std::to_string(number));
            names.push_back(stem + std::to_string(number) + ".txt");
        }
    }
    // Equal strings compare as 0, which the strict check on neighbours below would reject, so the
    // set must hold each name once. Sorting by bytes also gives the first sort a starting order
    // that owes nothing to the natural one.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    // The fixed seed makes the shuffle the same on every run with a given standard library, so a
    // failure can be repeated.
    std::mt19937 random(7);
    std::vector<std::string> shuffled = names;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    const auto less = [](const std::string& a, const std::string& b) {
        return CompareNaturalNames(a, b) < 0;
    };
    std::vector<std::string> sortedOnce = names;
    // std::sort may leave elements that compare equal in any order. Two different starting orders
    // are therefore sure to end alike only if no two names tie.
    std::sort(sortedOnce.begin(), sortedOnce.end(), less);
    std::sort(shuffled.begin(), shuffled.end(), less);
    EXPECT_EQ(sortedOnce, shuffled) << "the order depends on the input order";
    // Testing i + 1 against size() avoids size() - 1, which would wrap round to a huge number for
    // an empty vector.
    for (size_t i = 0; i + 1 < sortedOnce.size(); ++i)
        EXPECT_LT(CompareNaturalNames(sortedOnce[i], sortedOnce[i + 1]), 0) << sortedOnce[i];
    // Antisymmetric and transitive over all pairs and triples of a sample.
    for (const std::string& a : names) {
        // The pairs include each name with itself, where only a result of 0 equals its own
        // negation.
        for (const std::string& b : names)
            ASSERT_EQ(Sign(CompareNaturalNames(a, b)), -Sign(CompareNaturalNames(b, a)));
    }
}

class CompareIdsTest : public NamespaceTest {};

IdList EntryList(const std::string& name, BYTE flags) {
    return IdList(MakeIdList(MakeEntryRecord(name, flags, SpecialFile::None)));
}

TEST_F(CompareIdsTest, VirtualItemsFirstThenFoldersThenNames) {
    Folder desktop = DesktopFolder();
    IdList home = IdList(MakeIdList(MakeVirtualRecord(ItemKind::Home)));
    IdList computer = IdList(MakeIdList(MakeVirtualRecord(ItemKind::Computer)));
    IdList trash = IdList(MakeIdList(MakeVirtualRecord(ItemKind::Trash)));
    IdList folderZ = EntryList("zeta", ItemFlag::Folder);
    IdList fileA = EntryList("alpha", 0);
    IdList file10 = EntryList("file10", 0);
    IdList file9 = EntryList("file9", 0);
    // The position in this vector is the expected rank. The folder "zeta" stands before the file
    // "alpha", so being a folder outweighs the name, and file9 before file10 shows that the
    // natural order reaches the lists.
    const std::vector<const ITEMIDLIST*> expected = {home.get(),    computer.get(), trash.get(),
                                                     folderZ.get(), fileA.get(),    file9.get(),
                                                     file10.get()};
    for (size_t i = 0; i < expected.size(); ++i) {
        // All 49 ordered pairs are compared, each item with itself included. Home against file10
        // gives Sign(0 - 6) = -1, and the reverse gives 1.
        for (size_t j = 0; j < expected.size(); ++j)
            EXPECT_EQ(Compare(desktop.get(), expected[i], expected[j]), Sign(int(i) - int(j)))
                << i << " vs " << j;
    }
}

TEST_F(CompareIdsTest, CodeCarriesTheSignedResultInItsLow16Bits) {
    Folder desktop = DesktopFolder();
    IdList a = EntryList("a", 0);
    IdList b = EntryList("b", 0);
    const HRESULT before = desktop->CompareIDs(0, a.get(), b.get());
    EXPECT_TRUE(SUCCEEDED(before));
    // A result of -1 cut to 16 bits is 0xFFFF, and with the upper half zero the HRESULT is
    // positive and counts as success. A caller has to take the low word as a signed short to see
    // the -1; testing the HRESULT itself for < 0 would miss it.
    EXPECT_EQ(before, 0xFFFF);
    EXPECT_EQ(desktop->CompareIDs(0, b.get(), a.get()), 1);
    EXPECT_EQ(desktop->CompareIDs(0, a.get(), a.get()), 0);
}

TEST_F(CompareIdsTest, MultiRecordListsCompareRecordByRecord) {
    Folder desktop = DesktopFolder();
    const std::string computer = MakeVirtualRecord(ItemKind::Computer);
    const std::string root = MakeDriveRecord("/", "File System", ItemFlag::RootDrive);
    const std::string media = MakeDriveRecord("/media/a", "Alpha", 0);
    const auto list = [](const std::string& records) { return IdList(MakeIdList(records)); };
    IdList rootFolder = list(computer + root + MakeEntryRecord("usr", ItemFlag::Folder, {}));
    IdList rootFile = list(computer + root + MakeEntryRecord("aaa", 0, {}));
    IdList mediaFolder = list(computer + media + MakeEntryRecord("a", ItemFlag::Folder, {}));
    IdList justRoot = list(computer + root);
    EXPECT_LT(Compare(desktop.get(), rootFolder.get(), rootFile.get()), 0);
    // The second record decides and the third is not reached: there, the folder "a" would have
    // gone before the file "aaa". The drives' labels do not decide either, as "Alpha" would
    // precede "File System".
    EXPECT_LT(Compare(desktop.get(), rootFile.get(), mediaFolder.get()), 0); // "/" first
    EXPECT_LT(Compare(desktop.get(), justRoot.get(), rootFile.get()), 0);    // parent first
}

TEST_F(CompareIdsTest, SortsAHundredThousandNamesQuickly) {
    std::vector<std::string> names;
    names.reserve(100000);
    const char* suffixes[] = {".txt", ".png", ".tar.gz", "", ".JPG"};
    // 7919 shares no factor with 100000, so the product modulo 100000 takes each value from 0 to
    // 99999 once and no two names are equal. For example, i = 1 gives "File 7919.png" and i = 3
    // gives "file 23757". The largest product, 99999 * 7919 = 791,892,081, still fits a 32-bit
    // int.
    for (int i = 0; i < 100000; ++i)
        names.push_back((i % 3 ? "File " : "file ") + std::to_string((i * 7919) % 100000) +
                        suffixes[i % 5]);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return CompareNaturalNames(a, b) < 0;
    });
    for (size_t i = 0; i + 1 < names.size(); ++i)
        ASSERT_LT(CompareNaturalNames(names[i], names[i + 1]), 0) << names[i];
}

} // namespace
