// Name sort keys: their byte order is the name order, and for entry lists CompareIDs' order,
// wherever the keys differ; only this namespace's folders and entry lists have them.

#include <random>
#include <string>
#include <vector>

#include "platform/shellapi/formats/NaturalOrder.h"
#include "platform/shellapi/namespace/ItemIdFormat.h"
#include "platform/shellapi/namespace/ItemNameSortKey.h"
#include "tests/shellapi/NameOrderSamples.h"
#include "tests/shellapi/NamespaceFixture.h"
#include "tests/support/ForwardingFolder.h"

namespace {

// Checks byte-string sort keys against the comparisons they stand in for, first for bare names and
// then for whole entry lists. StressNames supplies seeded random names; NaturalKey and ListKey
// turn a name or a list into its key, and the tests compare keys pairwise with CompareNaturalNames
// or with a folder's CompareIDs. Those comparisons are the reference, so a change to either must
// be matched in the key encoding. The remaining tests cover input that has no key, where a refused
// call must leave the caller's string alone, and which folders may be sorted by keys at all.
int Sign(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// A refused name is reported without stopping the test, and whatever the key holds is returned, so
// callers pass names without NUL bytes.
std::string NaturalKey(const std::string& name) {
    std::string key;
    EXPECT_TRUE(AppendNaturalSortKey(name, &key)) << name;
    return key;
}

// Names beyond the sample pieces: words of every length around the eight-byte steps, digit runs
// with leading zeros and of more than 127 significant digits (a longer count), case pairs
// including those whose folds leave or enter ASCII or differ in length, and bytes that are no
// UTF-8.
std::vector<std::string> StressNames(std::mt19937& random, size_t count) {
    // Pieces are joined without separators, so neighbours can merge: a lone \xc3 followed by \x80
    // becomes one valid two-byte character, and "00" before "9" becomes a number with leading
    // zeros. None contains a zero byte, since such a name would have no key.
    const std::vector<std::string> pieces = {
        "a",
        "B",
        "c",
        "Q",
        "x",
        "Y",
        "k",
        "K",
        "s",
        "S",
        "i",
        "I",
        "0",
        "00",
        "000",
        "1",
        "01",
        "001",
        "9",
        "09",
        "10",
        "010",
        "123456789",
        "0123456789",
        " ",
        ".",
        "-",
        "_",
        "(",
        "~",
        "\x01",
        "\x7f",
        "\xc3\x9f",
        "\xe1\xba\x9e",
        "\xc3\xa4",
        "\xc3\x84",
        "\xcf\x83",
        "\xce\xa3",
        "\xcf\x82",
        "\xc4\xb0",
        "\xc4\xb1",
        "\xe2\x84\xaa",
        "\xc5\xbf",
        "\xc8\xba",
        "\xe2\xb1\xa5",
        "\xef\xbc\xa1",
        "\xef\xbd\x81",
        "\xf0\x90\x90\x80",
        "\xf0\x90\x90\xa8",
        "\xe4\xb8\xad",
        "\xf0\x9f\x98\x80",
        "\xff",
        "\xfe",
        "\x80",
        "\xc3",
        "\xe2\x84",
        "\xf0\x9f\x98",
        "\xc0\x80",
        "\xed\xb2\x80",
        "\xf8\x88\x80\x80\x80",
    };
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    // One draw serves all three kinds of name. It can be 0, so empty names occur, and callers that
    // cannot use them must remove them.
    std::uniform_int_distribution<size_t> length(0, 12);
    // Ten equally likely values, of which two have their own case; eight names in ten are built
    // from pieces.
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i) {
        std::string name;
        switch (kind(random)) {
        case 0: // a plain word of any length, some letters upper case
            // n counts down from a multiple of three, so the 1st, 4th, 7th and so on are upper
            // case: six letters give a pattern like "AbcDef".
            for (size_t n = length(random) * 3; n > 0; --n) {
                const char c = static_cast<char>(letter(random));
                name += (n % 3 == 0) ? static_cast<char>(c - 'a' + 'A') : c;
            }
            break;
        case 1: // a long number, some of them with leading zeros
            // 120 to 132 sevens, which puts significant digit counts on both sides of 127, behind
            // 0 to 12 zeros that add nothing to the value.
            name = std::string(length(random), '0') + std::string(120 + length(random), '7');
            break;
        default:
            for (size_t n = length(random); n > 0; --n)
                name += pieces[pick(random)];
        }
        names.push_back(std::move(name));
    }
    return names;
}

TEST(NaturalSortKey, OrdersAsTheNameOrderOverAllSamplePairs) {
    std::vector<std::pair<std::string, std::string>> pairs = NameOrderPairs();
    // A fixed seed repeats the same engine sequence on each run, so a failing pair can be
    // reproduced.
    std::mt19937 random(4242);
    const std::vector<std::string> stress = StressNames(random, 12000);
    std::uniform_int_distribution<size_t> pick(0, stress.size() - 1);
    std::uniform_int_distribution<size_t> stemLength(0, 20);
    for (size_t i = 0; i < stress.size(); ++i) {
        pairs.emplace_back(stress[i], stress[pick(random)]);
        // Siblings: a shared stem, cut anywhere (also inside a character or a number).
        const std::string& stem = stress[pick(random)];
        // The cut counts bytes, not characters. Cutting "\xc3\xa4" after one byte leaves \xc3,
        // which may then combine with the first byte of either suffix, so the two names can differ
        // inside what looks like a common start.
        const std::string shared = stem.substr(0, std::min(stem.size(), stemLength(random)));
        pairs.emplace_back(shared + stress[i], shared + stress[pick(random)]);
    }
    // 300 digits make the larger number although 5 is less than 9, so the digit count must
    // outweigh the digits even when both counts exceed 127.
    pairs.emplace_back(std::string(300, '5'), std::string(299, '9'));
    // Equal long numbers leave the decision to the letters behind them, which shows that the key
    // goes on correctly after a long run.
    pairs.emplace_back(std::string(130, '1') + "a", std::string(130, '1') + "B");
    // Appended rather than added to a literal: GCC 12 at -O3 warns falsely (restrict) there.
    pairs.emplace_back(std::string("x").append(200, '0'), "x0");
    for (const auto& [first, second] : pairs) {
        const std::string one = NaturalKey(first);
        const std::string two = NaturalKey(second);
        // Only the name comparison is reduced to its sign. CompareNameSortKeys is taken as it is,
        // so it has to return exactly -1, 0 or 1.
        const int expected = Sign(CompareNaturalNames(first, second));
        ASSERT_EQ(CompareNameSortKeys(one, two), expected)
            << '"' << first << "\" vs \"" << second << '"';
        ASSERT_EQ(CompareNameSortKeys(two, one), -expected)
            << '"' << second << "\" vs \"" << first << '"';
        // Names that differ merely in case or leading zeros still need different keys, because the
        // name order has no ties between different names.
        ASSERT_EQ(one == two, first == second) << first;
    }
}

TEST(NaturalSortKey, AppendsBehindWhatTheKeyHolds) {
    std::string keys = "earlier";
    ASSERT_TRUE(AppendNaturalSortKey("File10.txt", &keys));
    // Marks where the first key ends; without it the two keys could not be cut apart again.
    const size_t between = keys.size();
    ASSERT_TRUE(AppendNaturalSortKey("file9.txt", &keys));
    EXPECT_EQ(keys.substr(0, 7), "earlier");
    // Equality with a key built alone shows that the encoding does not depend on the bytes before
    // it.
    EXPECT_EQ(keys.substr(7, between - 7), NaturalKey("File10.txt"));
    EXPECT_EQ(keys.substr(between), NaturalKey("file9.txt"));
    EXPECT_GT(CompareNameSortKeys(keys.substr(7, between - 7), keys.substr(between)), 0);
}

TEST(NaturalSortKey, RefusesNamesWithANulByteAndLeavesTheKeyAsItWas) {
    // Explicit lengths keep the NUL, at which a plain C string would end. It stands alone, after a
    // letter, after digits, after exactly eight letters and after an unfinished UTF-8 character.
    for (const std::string& name : {std::string("\0", 1), std::string("a\0b", 3),
                                    std::string("12\0", 3), std::string("abcdefgh\0ijklmnop", 17),
                                    std::string("0123456789\0", 11), std::string("\xc3\0", 2)}) {
        std::string key = "kept";
        // In most samples the NUL follows bytes that could already have been encoded, so nothing
        // of a partly built key may remain.
        EXPECT_FALSE(AppendNaturalSortKey(name, &key)) << name.size();
        EXPECT_EQ(key, "kept");
    }
    std::string key;
    EXPECT_TRUE(AppendNaturalSortKey("", &key));
}

class NameSortKeyTest : public NamespaceTest {};

// Records joined in one string become successive levels of one list, such as an entry with its
// child behind it.
IdList ListOf(const std::string& records) {
    return IdList(MakeIdList(records));
}

std::string ListKey(PCUIDLIST_RELATIVE list) {
    std::string key;
    EXPECT_TRUE(AppendNameSortKey(list, &key));
    return key;
}

// Entries of every flag combination, with and without a status block or a special type, some
// with a child record behind: wherever two keys differ they order as CompareIDs does (of the
// Desktop and of a file-system folder); equal keys mean the same rank and name, which CompareIDs
// decides from the whole lists.
TEST_F(NameSortKeyTest, ListKeysOrderAsCompareIdsWhereverTheyDiffer) {
    std::mt19937 random(99);
    std::vector<std::string> names = StressNames(random, 120);
    for (const char* name : {"file9", "file10", "File9", "file09", "a", "A", "\xc3\xa4",
                             "\xe2\x84\xaa", "k", "\xff", "z"})
        names.emplace_back(name);
    // StressNames can yield empty names, and an entry without a name has no key, so ListKey would
    // fail on them.
    std::erase(names, std::string());
    const CapturedStatus status{5, 7, StatusBit::ReadOnly};
    std::uniform_int_distribution<int> flagBits(0, 0x7F);
    std::uniform_int_distribution<int> shape(0, 5);
    std::vector<IdList> lists;
    std::vector<std::pair<std::string, BYTE>> made;
    for (const std::string& name : names) {
        for (int copy = 0; copy < 3; ++copy) {
            // The first copy of each name has no flags, so all names also meet at equal rank,
            // where the name has to decide. The other two copies vary the rank.
            const BYTE flags = copy == 0 ? 0 : static_cast<BYTE>(flagBits(random));
            // Odd forms carry a status block, 4 is a Fifo, and 5 adds a child record to its status
            // block; 0 and 2 are plain entries.
            const int form = shape(random);
            const SpecialFile special = form == 4 ? SpecialFile::Fifo : SpecialFile::None;
            std::string records =
                MakeEntryRecord(name, flags, special, form % 2 ? &status : nullptr);
            if (form == 5)
                records += MakeEntryRecord("child", 0, SpecialFile::None);
            lists.push_back(ListOf(records));
            // Runs parallel to lists, and later to keys: index i means the same entry in all
            // three.
            made.emplace_back(name, flags);
        }
    }
    std::vector<std::string> keys;
    for (const IdList& list : lists)
        keys.push_back(ListKey(list.get()));
    Folder desktop = DesktopFolder();
    const std::string root = Fixture("keys");
    Folder files = BindPath(root);
    ASSERT_TRUE(files);
    size_t decided = 0;
    for (size_t i = 0; i < lists.size(); ++i) {
        // Starting at 0 covers both directions of each pair and each list against itself.
        for (size_t j = 0; j < lists.size(); ++j) {
            const int byKeys = CompareNameSortKeys(keys[i], keys[j]);
            const int byFolder = Compare(desktop.get(), lists[i].get(), lists[j].get());
            ASSERT_EQ(Compare(files.get(), lists[i].get(), lists[j].get()), byFolder);
            // Equal keys promise just the same name bytes and the same rank. Status, special type,
            // other flags or a child may still differ, so the folder's result is not compared
            // here.
            if (byKeys == 0) {
                ASSERT_EQ(made[i].first, made[j].first) << i << " vs " << j;
                ASSERT_EQ(CompareEntryFlags(made[i].second, made[j].second), 0)
                    << int(made[i].second) << " vs " << int(made[j].second);
                continue;
            }
            ++decided;
            ASSERT_EQ(byKeys, byFolder)
                << '"' << made[i].first << "\" (" << int(made[i].second) << ") vs \""
                << made[j].first << "\" (" << int(made[j].second) << ')';
        }
    }
    // Guards against keys that tie too often to be useful. With 131 names and three copies there
    // are 393 lists and 154449 ordered pairs, of which more than 77224 must be decided by keys.
    EXPECT_GT(decided, lists.size() * lists.size() / 2);
}

// The rank: a root-drive flag first, then folders, whatever the other flags, as CompareIDs.
TEST_F(NameSortKeyTest, TheRankOrdersEveryPairOfFlagsAsCompareIds) {
    Folder desktop = DesktopFolder();
    for (int a = 0; a < 0x80; ++a) {
        for (int b = 0; b < 0x80; ++b) {
            // The names run against the rank: with equal ranks "b" against "a" gives 1, while a
            // folder against a plain file must give -1 in spite of its later name. Since the names
            // differ, no pair ties.
            IdList first = ListOf(MakeEntryRecord("b", static_cast<BYTE>(a), SpecialFile::None));
            IdList second = ListOf(MakeEntryRecord("a", static_cast<BYTE>(b), SpecialFile::None));
            const int expected = Compare(desktop.get(), first.get(), second.get());
            ASSERT_EQ(CompareNameSortKeys(ListKey(first.get()), ListKey(second.get())), expected)
                << a << " vs " << b;
        }
    }
}

TEST_F(NameSortKeyTest, OnlyListsThatBeginWithAnEntryHaveKeys) {
    const std::string entry = MakeEntryRecord("alpha", 0, SpecialFile::None);
    // Takes the record by value, so entry stays intact for the other cases. Byte 2 is the format
    // tag, 4 the flags and 5 the special type.
    const auto damaged = [](std::string record, size_t at, BYTE value) {
        record[at] = static_cast<char>(value);
        return record;
    };
    // The first record decides: Computer followed by a valid entry still has no key.
    const std::vector<std::string> keyless = {
        MakeVirtualRecord(ItemKind::Home),
        MakeVirtualRecord(ItemKind::Computer) + entry,
        MakeVirtualRecord(ItemKind::Trash),
        MakeDriveRecord("/", "File System", ItemFlag::RootDrive),
        MakeTrashEntryRecord("~/.local/share/Trash", "alpha", "alpha", 0, {}),
        damaged(entry, 2, 0x72),                                       // foreign tag
        damaged(entry, 5, 9),                                          // unknown special type
        damaged(entry, 4, ItemFlag::Status),                           // a block eats the name
        std::string("\x06\x00\x71\x05\x00\x00", 6),                    // an entry without a name
        MakeEntryRecord(std::string("a\0b", 3), 0, SpecialFile::None), // no file name
        std::string(),                                                 // the empty list
    };
    for (const std::string& records : keyless) {
        IdList list = ListOf(records);
        // A null list is refused as well, so without this check a list that failed to build would
        // pass for the wrong reason.
        ASSERT_TRUE(list);
        std::string key = "kept";
        EXPECT_FALSE(AppendNameSortKey(list.get(), &key)) << records.size();
        EXPECT_EQ(key, "kept");
    }
    std::string key = "kept";
    EXPECT_FALSE(AppendNameSortKey(nullptr, &key));
    EXPECT_EQ(key, "kept");
    IdList plain = ListOf(entry);
    // The same string is used after the refusal, so a successful call must append behind "kept"
    // and not replace it.
    EXPECT_TRUE(AppendNameSortKey(plain.get(), &key));
    EXPECT_EQ(key.substr(0, 4), "kept");
}

TEST_F(NameSortKeyTest, OnlyThisNamespacesFoldersOrderAsTheKeys) {
    Folder desktop = DesktopFolder();
    const std::string root = Fixture("folders");
    Folder files = BindPath(root);
    IdList computerList = ListOf(MakeVirtualRecord(ItemKind::Computer));
    IdList trashList = ListOf(MakeVirtualRecord(ItemKind::Trash));
    Folder computer = Bind(desktop.get(), computerList.get());
    Folder trash = Bind(desktop.get(), trashList.get());
    ASSERT_TRUE(files && computer && trash);
    EXPECT_TRUE(FolderOrdersByNameSortKeys(desktop.get()));
    EXPECT_TRUE(FolderOrdersByNameSortKeys(files.get()));
    EXPECT_TRUE(FolderOrdersByNameSortKeys(computer.get()));
    EXPECT_TRUE(FolderOrdersByNameSortKeys(trash.get()));
    // Built over a folder that just passed, yet it must be refused: the property belongs to the
    // folder object itself and does not carry over to one wrapped around it.
    ForwardingFolder forwarding(files.get());
    EXPECT_FALSE(FolderOrdersByNameSortKeys(&forwarding));
    EXPECT_FALSE(FolderOrdersByNameSortKeys(nullptr));
}

} // namespace
