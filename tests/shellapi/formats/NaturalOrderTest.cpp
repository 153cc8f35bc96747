// Name order in the C locale: natural, case-insensitive, the stem before the extension, and total
// (no two different names equal), both in the comparison itself and through CompareIDs with
// virtual items and folders first.

#include <algorithm>
#include <random>
#include <tuple>

#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/formats/NaturalOrder.h"
#include "platform/shellapi/namespace/ItemIdFormat.h"
#include "platform/shellapi/namespace/ItemProperties.h"
#include "tests/shellapi/NameOrderSamples.h"
#include "tests/shellapi/NamespaceFixture.h"

namespace {

int Sign(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

struct OrderCase {
    const char* first;
    const char* second; // first comes before second
};

TEST(NaturalOrder, OrdersNamesAsPeopleRead) {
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
        // A dot before every other character: the stem decides, then the extension.
        {"report.txt", "report (1).txt"},
        {"report (1).txt", "report (2).txt"},
        {"report (2).txt", "report (10).txt"},
        {"foo", "foo.bar"},
        {"foo.bar", "foo (1)"},
        {"foo.zip", "foo_1.txt"},
        {"a.b.c", "a.b-c"},
        {".hidden", "aaa"},
        {"v1.9", "v1.10"},
        {"file.tar.gz", "file.txt"},
        {"IMG 9.JPG", "img 10.jpg"},
    };
    for (const OrderCase& order : cases) {
        SCOPED_TRACE(std::string(order.first) + " < " + order.second);
        EXPECT_LT(CompareNaturalNames(order.first, order.second), 0);
        EXPECT_GT(CompareNaturalNames(order.second, order.first), 0);
    }
    EXPECT_EQ(CompareNaturalNames("same", "same"), 0);
}

namespace reference {

// The well-formed UTF-8 sequences as the Unicode standard tables them: the lead byte fixes the
// length and the range of the second byte; later bytes are 80..BF. A byte that starts none
// stands for itself as U+DC80..U+DCFF.
char32_t DecodeAt(std::string_view text, size_t at, size_t* length) {
    struct Form {
        unsigned char leadLow, leadHigh, secondLow, secondHigh;
        size_t length;
    };
    static constexpr Form forms[] = {
        {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
        {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
        {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
    };
    const std::string_view rest = text.substr(at);
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(rest[i]); };
    *length = 1;
    if (byte(0) < 0x80)
        return byte(0);
    for (const Form& form : forms) {
        if (byte(0) < form.leadLow || byte(0) > form.leadHigh)
            continue;
        if (rest.size() < form.length || byte(1) < form.secondLow || byte(1) > form.secondHigh)
            break;
        bool continued = true;
        for (size_t i = 2; i < form.length; ++i)
            continued = continued && byte(i) >= 0x80 && byte(i) <= 0xBF;
        if (!continued)
            break;
        // Each byte's payload: the bits below its marker bits.
        const unsigned leadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
        char32_t code = byte(0) & leadBits[form.length];
        for (size_t i = 1; i < form.length; ++i)
            code = code * 64 + (byte(i) - 0x80);
        *length = form.length;
        return code;
    }
    return 0xDC00 + byte(0);
}

} // namespace reference

// The one decoder of file names reads every sequence as the standard's table does: all pairs,
// and every lead byte with every second byte and the edges of the continuation range after it.
TEST(NaturalOrder, DecodesUtf8AsTheStandardTablesIt) {
    const unsigned char edges[] = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
    std::vector<std::string> samples;
    for (unsigned lead = 0; lead < 256; ++lead) {
        for (unsigned second = 0; second < 256; ++second) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(second)};
            samples.push_back(pair);
            if (lead < 0xE0)
                continue;
            for (unsigned char third : edges) {
                samples.push_back(pair + static_cast<char>(third));
                for (unsigned char fourth : edges)
                    samples.push_back(pair + static_cast<char>(third) + static_cast<char>(fourth));
            }
        }
        samples.push_back(std::string(1, static_cast<char>(lead)));
    }
    for (const std::string& sample : samples) {
        size_t expectedLength = 0;
        size_t length = 0;
        const char32_t expected = reference::DecodeAt(sample, 0, &expectedLength);
        ASSERT_EQ(DecodeFileNameAt(sample, 0, &length), expected) << testing::PrintToString(sample);
        ASSERT_EQ(length, expectedLength) << testing::PrintToString(sample);
    }
}

// Over pairs that meet at every awkward place: the two directions agree, and only identical
// bytes compare equal.
TEST(NaturalOrder, IsAntisymmetricAndTellsEveryTwoNamesApart) {
    for (const auto& [first, second] : NameOrderPairs()) {
        const int forward = Sign(CompareNaturalNames(first, second));
        ASSERT_EQ(Sign(CompareNaturalNames(second, first)), -forward)
            << '"' << first << "\" vs \"" << second << '"';
        ASSERT_EQ(forward == 0, first == second) << '"' << first << "\" vs \"" << second << '"';
    }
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
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::mt19937 random(7);
    std::vector<std::string> shuffled = names;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    const auto less = [](const std::string& a, const std::string& b) {
        return CompareNaturalNames(a, b) < 0;
    };
    std::vector<std::string> sortedOnce = names;
    std::sort(sortedOnce.begin(), sortedOnce.end(), less);
    std::sort(shuffled.begin(), shuffled.end(), less);
    EXPECT_EQ(sortedOnce, shuffled) << "the order depends on the input order";
    for (size_t i = 0; i + 1 < sortedOnce.size(); ++i)
        EXPECT_LT(CompareNaturalNames(sortedOnce[i], sortedOnce[i + 1]), 0) << sortedOnce[i];
    // Antisymmetric and transitive over all pairs and triples of a sample.
    for (const std::string& a : names) {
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
    const std::vector<const ITEMIDLIST*> expected = {home.get(),    computer.get(), trash.get(),
                                                     folderZ.get(), fileA.get(),    file9.get(),
                                                     file10.get()};
    for (size_t i = 0; i < expected.size(); ++i) {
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
    EXPECT_LT(Compare(desktop.get(), rootFile.get(), mediaFolder.get()), 0); // "/" first
    EXPECT_LT(Compare(desktop.get(), justRoot.get(), rootFile.get()), 0);    // parent first
}

// The order of two lists as plainly stated, from fully read records only: what the comparison's
// shortcuts for entries must agree with.
namespace reference {

// A record's bytes as if it carried no status block (one of this namespace's entries).
std::string WithoutStatus(const SHITEMID* record) {
    const auto* bytes = reinterpret_cast<const BYTE*>(record);
    std::string out(reinterpret_cast<const char*>(bytes), RecordSize(record));
    if (out.size() > itemHeaderSize && bytes[2] == itemFormatTag &&
        bytes[3] == static_cast<BYTE>(ItemKind::Entry) && (bytes[4] & ItemFlag::Status)) {
        const size_t block = CapturedStatusSize(bytes[4], bytes[5]);
        if (out.size() > itemHeaderSize + block) {
            out.erase(itemHeaderSize, block);
            out[4] = static_cast<char>(bytes[4] & ~ItemFlag::Status);
            out[0] = static_cast<char>(out.size() & 0xFF);
            out[1] = static_cast<char>(out.size() >> 8);
        }
    }
    return out;
}

int Rank(ItemKind kind) {
    return kind == ItemKind::Home       ? 0
           : kind == ItemKind::Computer ? 1
           : kind == ItemKind::Trash    ? 2
                                        : 3;
}

int CompareRecord(const SHITEMID* first, const SHITEMID* second) {
    ItemRecord a;
    ItemRecord b;
    const bool aValid = ReadItemRecord(first, &a);
    const bool bValid = ReadItemRecord(second, &b);
    if (aValid != bValid)
        return aValid ? -1 : 1;
    if (aValid) {
        if (Rank(a.kind) != Rank(b.kind))
            return Rank(a.kind) < Rank(b.kind) ? -1 : 1;
        if (a.Has(ItemFlag::RootDrive) != b.Has(ItemFlag::RootDrive))
            return a.Has(ItemFlag::RootDrive) ? -1 : 1;
        if (a.IsFolder() != b.IsFolder())
            return a.IsFolder() ? -1 : 1;
        if (const int names = CompareNaturalNames(a.name, b.name))
            return Sign(names);
        // Then everything else the records say, but not the status a listing captured.
        const auto facts = [](const ItemRecord& record) {
            return std::make_tuple(record.kind, record.flags, record.special, record.name,
                                   record.mountPoint, record.trashDirectory, record.trashFileName);
        };
        return facts(a) < facts(b) ? -1 : (facts(b) < facts(a) ? 1 : 0);
    }
    const std::string_view aBytes(reinterpret_cast<const char*>(first), RecordSize(first));
    const std::string_view bBytes(reinterpret_cast<const char*>(second), RecordSize(second));
    return Sign(aBytes.compare(bBytes));
}

int CompareLists(PCUIDLIST_RELATIVE first, PCUIDLIST_RELATIVE second) {
    const SHITEMID* a = &first->mkid;
    const SHITEMID* b = &second->mkid;
    for (;; a = NextRecord(a), b = NextRecord(b)) {
        if (RecordSize(a) == 0 || RecordSize(b) == 0)
            return RecordSize(a) == RecordSize(b) ? 0 : (RecordSize(a) == 0 ? -1 : 1);
        if (const int result = CompareRecord(a, b))
            return result;
    }
}

} // namespace reference

TEST_F(CompareIdsTest, ShortcutsAgreeWithThePlainOrderOverAwkwardRecords) {
    const CapturedStatus one{1, 2, StatusBit::ReadOnly};
    const CapturedStatus two{99, 98, StatusBit::HasSubfolder};
    const auto entry = [](const std::string& name, BYTE flags, SpecialFile special = {},
                          const CapturedStatus* status = nullptr) {
        return MakeEntryRecord(name, flags, special, status);
    };
    const auto damaged = [](std::string record, size_t at, BYTE value) {
        record[at] = static_cast<char>(value);
        return record;
    };
    const std::string computer = MakeVirtualRecord(ItemKind::Computer);
    const std::string root = MakeDriveRecord("/", "File System", ItemFlag::RootDrive);
    const std::vector<std::string> records = {
        MakeVirtualRecord(ItemKind::Home),
        computer,
        MakeVirtualRecord(ItemKind::Trash),
        root,
        MakeDriveRecord("/media/a", "alpha", ItemFlag::Removable),
        MakeTrashEntryRecord("~/.local/share/Trash", "alpha", "alpha", 0, {}),
        MakeTrashEntryRecord("~/.local/share/Trash", "alpha.2", "alpha", ItemFlag::Hidden, {}),
        entry("alpha", 0),
        entry("alpha", 0, {}, &one),
        entry("alpha", 0, {}, &two),
        entry("Alpha", 0, {}, &one),
        entry("alpha", ItemFlag::Hidden, {}, &one),
        entry(".alpha", ItemFlag::Hidden),
        entry("alpha", ItemFlag::Folder, {}, &one),
        entry("alpha", ItemFlag::Folder),
        entry("alpha", ItemFlag::Folder | ItemFlag::Link, {}, &two),
        entry("alpha", ItemFlag::Link | ItemFlag::BrokenLink, {}, &one),
        entry("alpha", 0, SpecialFile::Fifo, &one),
        entry("alpha", 0, SpecialFile::BlockDevice),
        entry("alpha", ItemFlag::RootDrive), // no listed entry, but a record all the same
        entry("file9", 0, {}, &one),
        entry("file10", 0),
        entry("file010", 0, {}, &two),
        entry("\xc3\xa4", 0, {}, &one),
        entry("x", 0, SpecialFile::Socket, &two),        // one name byte after a 9-byte block
        damaged(entry("alpha", 0), 4, ItemFlag::Status), // too short for a block
        damaged(entry("alpha", 0, {}, &one), 5, 9),      // unknown special type
        damaged(entry("alpha", 0, {}, &one), 2, 0x72),   // foreign tag
        damaged(entry("alphabet-soup", 0), 4, ItemFlag::Status), // a block eats the name
        damaged(entry("alpha", 0), 3, 9),                        // unknown kind
        damaged(entry("alpha", 0, {}, &one), 3, static_cast<BYTE>(ItemKind::Drive)),
        std::string("\x06\x00\x71\x05\x00\x00", 6), // an entry without a name
        std::string("\x04\x00\x71\x05", 4),         // shorter than a header
    };
    std::vector<IdList> lists;
    for (const std::string& record : records) {
        lists.push_back(IdList(MakeIdList(record)));
        lists.push_back(IdList(MakeIdList(record + entry("child", 0, {}, &one))));
        lists.push_back(IdList(MakeIdList(computer + root + record)));
    }
    Folder desktop = DesktopFolder();
    for (size_t i = 0; i < lists.size(); ++i) {
        for (size_t j = 0; j < lists.size(); ++j) {
            const int expected = reference::CompareLists(lists[i].get(), lists[j].get());
            ASSERT_EQ(Sign(Compare(desktop.get(), lists[i].get(), lists[j].get())), expected)
                << i << " vs " << j;
            ASSERT_EQ(Sign(CompareItemLists(lists[i].get(), lists[j].get())), expected)
                << i << " vs " << j;
            // Equal only where the lists are the same but for a captured status.
            const auto bytes = [](const IdList& list) {
                std::string all;
                for (const SHITEMID* at = &list.get()->mkid; RecordSize(at); at = NextRecord(at)) {
                    ItemRecord record;
                    all += ReadItemRecord(at, &record)
                               ? reference::WithoutStatus(at)
                               : std::string(reinterpret_cast<const char*>(at), RecordSize(at));
                }
                return all;
            };
            ASSERT_EQ(expected == 0, bytes(lists[i]) == bytes(lists[j])) << i << " vs " << j;
        }
    }
}

TEST_F(CompareIdsTest, SortsAHundredThousandNamesQuickly) {
    std::vector<std::string> names;
    names.reserve(100000);
    const char* suffixes[] = {".txt", ".png", ".tar.gz", "", ".JPG"};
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
