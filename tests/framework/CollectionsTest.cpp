/*
 * Checks the string and number arrays, the map from strings to object pointers, the name set and
 * the array lookup through their public calls. Joined turns a whole array into one string, so that
 * a single comparison covers order, count and empty elements. CountedObject and OwningMap show who
 * deletes map values: the map leaves them alone, a derived class may delete them. The live count
 * is shared by the tests, so each must bring it back to zero. The set is held against a plain
 * comparison with every entry, and the lookup against an array that changes under it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/framework/Exceptions.h"
#include "platform/framework/MapStringToOb.h"
#include "platform/framework/NameStringSet.h"
#include "platform/framework/StringArray.h"
#include "platform/framework/StringArrayLookup.h"
#include "platform/framework/UIntArray.h"

namespace {

// Gives a standard string, which gtest can compare and the maps below can use as a key.
std::u16string Text(const CString& value) {
    return value.AsU16String();
}

// Empty elements show as commas in a row: d, two empty ones and g give "d,,,g". An empty array and
// one holding a single empty string both give an empty result, so size has to be checked apart
// where that matters.
std::u16string Joined(const CStringArray& array) {
    std::u16string joined;
    for (INT_PTR index = 0; index < array.GetSize(); ++index) {
        if (index)
            joined += u',';
        joined += Text(array[index]);
    }
    return joined;
}

TEST(CStringArrayTest, GrowsInsertsAndRemoves) {
    CStringArray array;
    EXPECT_EQ(array.Add(u"b"), 0);
    EXPECT_EQ(array.Add(u"d"), 1);
    // b,d becomes a,b,d, and the insertion at 2 then puts c before d.
    array.InsertAt(0, u"a");
    array.InsertAt(2, u"c");
    EXPECT_EQ(Joined(array), u"a,b,c,d");
    // The array has 4 elements; inserting at 6 makes it 7 long, with empty strings at 4 and 5.
    array.InsertAt(6, u"g");
    EXPECT_EQ(Joined(array), u"a,b,c,d,,,g") << "inserting past the end grows the array";
    array.RemoveAt(4, 2);
    EXPECT_EQ(Joined(array), u"a,b,c,d,g");
    array.SetAt(4, u"e");
    // ElementAt gives a reference, so the change lands in the array itself.
    array.ElementAt(0) += u"!";
    EXPECT_EQ(Joined(array), u"a!,b,c,d,e");
    EXPECT_EQ(array.GetCount(), 5);
    EXPECT_EQ(array.GetUpperBound(), 4);

    array.SetSize(2);
    EXPECT_EQ(Joined(array), u"a!,b");
    // The regrown element must be empty and not the c that stood there before the cut.
    array.SetSize(3);
    EXPECT_TRUE(array[2].IsEmpty());
    array.RemoveAll();
    EXPECT_TRUE(array.IsEmpty());
}

TEST(CStringArrayTest, IndicesOutsideTheArrayThrow) {
    CStringArray array;
    array.Add(u"only");
    // With one element, index 1 is the first one outside.
    EXPECT_THROW(array.GetAt(1), CInvalidArgException);
    EXPECT_THROW(array.GetAt(-1), CInvalidArgException);
    EXPECT_THROW(array.SetAt(1, u"x"), CInvalidArgException);
    EXPECT_THROW(array.ElementAt(5), CInvalidArgException);
    // The first element exists but the second does not. The call must throw before it removes
    // anything, which the last check confirms.
    EXPECT_THROW(array.RemoveAt(0, 2), CInvalidArgException);
    EXPECT_THROW(array.SetSize(-1), CInvalidArgException);
    EXPECT_EQ(Joined(array), u"only");
}

TEST(CStringArrayTest, CopyAppendAndElementsThatAliasTheArray) {
    CStringArray first;
    first.Add(u"x");
    first.Add(u"y");
    CStringArray second;
    second.Add(u"old");
    // Copy replaces what was there, so "old" is gone.
    second.Copy(first);
    EXPECT_EQ(Joined(second), u"x,y");
    // Append returns the index of the first element added, which is the size before the call.
    EXPECT_EQ(second.Append(first), 2);
    EXPECT_EQ(Joined(second), u"x,y,x,y");
    // The source is the array being grown. Only the two elements present at the start may be
    // copied, or the loop would chase its own end.
    EXPECT_EQ(first.Append(first), 2);
    EXPECT_EQ(Joined(first), u"x,y,x,y");

    // The value is one of the array's own elements, which growing moves.
    first.SetAtGrow(100, first[0]);
    EXPECT_EQ(Text(first[100]), u"x");
    // From 101 elements the array grows to 202, with y at 200 and 201. The value is again an
    // element that moves, so it must be taken before the storage is.
    first.InsertAt(200, first[1], 2);
    EXPECT_EQ(Text(first[201]), u"y");
    EXPECT_EQ(first.GetSize(), 202);
}

TEST(CUIntArrayTest, HoldsRowIndicesInOrder) {
    CUIntArray rows;
    for (UINT row : {0u, 2u, 5u})
        rows.Add(row);
    // Puts 1 between 0 and 2, giving 0, 1, 2, 5.
    rows.InsertAt(1, 1u);
    ASSERT_EQ(rows.GetSize(), 4);
    EXPECT_EQ(rows[0], 0u);
    EXPECT_EQ(rows[1], 1u);
    EXPECT_EQ(rows[2], 2u);
    EXPECT_EQ(rows.GetAt(3), 5u);
    EXPECT_THROW(rows.GetAt(4), CInvalidArgException);
    EXPECT_TRUE(rows.IsKindOf(&CUIntArray::classCUIntArray));
}

// A value type that counts its live instances, to see that the map never deletes values.
class CountedObject : public CObject {
public:
    CountedObject() { ++live; }
    ~CountedObject() override { --live; }
    // Static, so it runs on from test to test; a value left undeleted in one would upset the
    // counts in the next.
    static inline int live = 0;
};

// Owns its values the way a store derived from the map does: deletes them on destruction.
class OwningMap : public CMapStringToOb {
public:
    // Has to happen in the derived destructor, while the entries can still be walked; the base
    // destructor runs afterwards. Values must come from new and stand under one key only, or they
    // would be deleted wrongly or twice.
    ~OwningMap() override {
        POSITION position = GetStartPosition();
        while (position) {
            CString key;
            CObject* value = nullptr;
            // Moves position on before the value is deleted. The entry then holds a dead pointer,
            // which nothing reads again.
            GetNextAssoc(position, key, value);
            delete value;
        }
    }
};

TEST(CMapStringToObTest, KeysCompareExactly) {
    CMapStringToOb map;
    CountedObject lower;
    CountedObject upper;
    // The two keys differ only in the case of one letter and must stay two entries.
    map.SetAt(u"/home/user/Project", &upper);
    map.SetAt(u"/home/user/project", &lower);
    EXPECT_EQ(map.GetCount(), 2);
    CObject* found = nullptr;
    ASSERT_TRUE(map.Lookup(u"/home/user/project", found));
    EXPECT_EQ(found, &lower);
    ASSERT_TRUE(map.Lookup(u"/home/user/Project", found));
    EXPECT_EQ(found, &upper);
    // Set to a known pointer first, so that a failed lookup that cleared or changed it would show.
    found = &lower;
    EXPECT_FALSE(map.Lookup(u"/HOME/user/project", found));
    EXPECT_EQ(found, &lower) << "a failed lookup leaves the value alone";
    EXPECT_FALSE(map.Lookup(u"/home/user/project/", found));
    // The size used when InitHashTable was not called.
    EXPECT_EQ(map.GetHashTableSize(), 17u);
}

TEST(CMapStringToObTest, IndexingMakesNullEntriesAndSetAtReplaces) {
    CMapStringToOb map;
    CountedObject first;
    CountedObject second;
    // Indexing with an unknown key adds it and returns a reference into the new entry, so writing
    // to slot changes the map.
    CObject*& slot = map[u"key"];
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(map.GetCount(), 1);
    slot = &first;
    map.SetAt(u"key", &second);
    EXPECT_EQ(map.GetCount(), 1);
    CObject* found = nullptr;
    ASSERT_TRUE(map.Lookup(u"key", found));
    EXPECT_EQ(found, &second);
    // A key taken from the map itself.
    LPCWSTR stored = nullptr;
    ASSERT_TRUE(map.LookupKey(u"key", stored));
    // The key points into the map's own storage. The map must find the entry there and not add a
    // second one.
    map[stored] = &first;
    EXPECT_EQ(map.GetCount(), 1);
}

TEST(CMapStringToObTest, IteratesEveryEntryOnceAndGrowsInBlocks) {
    OwningMap map;
    // Null on an empty map, so a loop over the positions does not start.
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    std::map<std::u16string, CObject*> expected;
    for (int index = 0; index < 25; ++index) {
        CString key;
        key.Format(u"/folder/%d", index);
        auto* value = new CountedObject;
        map.SetAt(key, value);
        // Kept beside the map to compare both keys and pointers at the end.
        expected[Text(key)] = value;
    }
    EXPECT_EQ(map.GetCount(), 25);
    EXPECT_EQ(map.GetBlockSize(), 10);
    EXPECT_EQ(map.GetAllocatedBlockCount(), 3) << "25 entries in blocks of 10";

    std::map<std::u16string, CObject*> seen;
    POSITION position = map.GetStartPosition();
    while (position) {
        CString key;
        CObject* value = nullptr;
        map.GetNextAssoc(position, key, value);
        // emplace reports false when the key is already there, which catches an entry visited
        // twice; the comparison below catches one left out.
        EXPECT_TRUE(seen.emplace(Text(key), value).second) << "visited twice";
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(CountedObject::live, 25) << "the map deletes no values";
}

TEST(CMapStringToObTest, OwningDerivedMapDeletesEachValueOnce) {
    {
        // The inner block ends the map's life before the count is read again.
        OwningMap map;
        map.SetAt(u"a", new CountedObject);
        map.SetAt(u"b", new CountedObject);
        // A null value is a legal entry, and deleting null does nothing.
        map.SetAt(u"null", nullptr);
        EXPECT_EQ(CountedObject::live, 2);
    }
    EXPECT_EQ(CountedObject::live, 0);
}

TEST(CMapStringToObTest, RemovingReusesEntriesAndEmptyingFreesTheBlocks) {
    // Blocks of 4 entries, so the five keys below need two. The values live on the stack, which
    // suits only a map that deletes nothing.
    CMapStringToOb map(4);
    CountedObject value;
    for (const char16_t* key : {u"a", u"b", u"c", u"d", u"e"})
        map.SetAt(key, &value);
    EXPECT_EQ(map.GetAllocatedBlockCount(), 2);
    EXPECT_TRUE(map.RemoveKey(u"c"));
    // Removing a key that is gone, or one in another case, reports false and changes nothing.
    EXPECT_FALSE(map.RemoveKey(u"c"));
    EXPECT_FALSE(map.RemoveKey(u"C"));
    map.SetAt(u"f", &value);
    EXPECT_EQ(map.GetAllocatedBlockCount(), 2) << "the freed entry is used again";
    CObject* found = nullptr;
    EXPECT_FALSE(map.Lookup(u"c", found));
    EXPECT_TRUE(map.Lookup(u"f", found));
    for (const char16_t* key : {u"a", u"b", u"d", u"e", u"f"})
        EXPECT_TRUE(map.RemoveKey(key));
    EXPECT_TRUE(map.IsEmpty());
    // Removing the last entry frees the blocks, just as emptying the map at once would, and the
    // map stays usable.
    EXPECT_EQ(map.GetAllocatedBlockCount(), 0);
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    map.SetAt(u"again", &value);
    EXPECT_EQ(map.GetCount(), 1);
}

TEST(CMapStringToObTest, ResizingTheHashTableKeepsTheEntries) {
    CMapStringToOb map;
    CountedObject values[3];
    map.SetAt(u"one", &values[0]);
    map.SetAt(u"two", &values[1]);
    // Called on a map that already has entries: both must move to their places in the new table,
    // or the lookups below would miss them.
    map.InitHashTable(101);
    map.SetAt(u"three", &values[2]);
    EXPECT_EQ(map.GetHashTableSize(), 101u);
    CObject* found = nullptr;
    ASSERT_TRUE(map.Lookup(u"one", found));
    EXPECT_EQ(found, &values[0]);
    ASSERT_TRUE(map.Lookup(u"two", found));
    EXPECT_EQ(found, &values[1]);
    ASSERT_TRUE(map.Lookup(u"three", found));
    EXPECT_EQ(found, &values[2]);
    map.RemoveAll();
    EXPECT_EQ(map.GetCount(), 0);
    // RemoveAll drops the entries but keeps the chosen table size.
    EXPECT_EQ(map.GetHashTableSize(), 101u);
}

// The set answers exactly what a comparison with each entry answers: exact, or with only A to Z
// folded.
TEST(NameStringSetTest, MembershipIsTheComparisonsAnswer) {
    // Zeta and zeta are one name when A to Z are folded, which leaves 5 of the 6 entries. The
    // empty string is an entry of its own.
    const char16_t* entries[] = {u"Report.TXT", u"\u00e4rger", u"", u"a_b", u"Zeta", u"zeta"};
    const char16_t* probes[] = {u"report.txt", u"REPORT.TXT", u"Report.TX", u"Report.TXT ",
                                u"\u00c4rger", u"\u00e4RGER", u"",          u"A_B",
                                u"a-b",        u"ZETA",       u"\u0130ota", u"x",
                                u"Report.TXT", u"zeta",       u"\u00e4rger"};
    struct Rule {
        NameMatching matching;
        // The number of entries the set should keep after duplicates under this rule are dropped.
        size_t entries;
        bool (*equal)(const char16_t*, const char16_t*);
    };
    const Rule rules[] = {
        {NameMatching::Exact, 6,
         [](const char16_t* a, const char16_t* b) { return std::u16string_view(a) == b; }},
        {NameMatching::FoldAToZ, 5,
         [](const char16_t* a, const char16_t* b) { return WideCompareNoCase(a, b) == 0; }},
    };
    for (const Rule& rule : rules) {
        SCOPED_TRACE(rule.matching == NameMatching::Exact ? "exact" : "A to Z folded");
        NameStringSet set(rule.matching);
        EXPECT_EQ(set.Matching(), rule.matching);
        for (const char16_t* entry : entries)
            set.Add(entry);
        EXPECT_EQ(set.Size(), rule.entries);
        for (std::size_t index = 0; index < std::size(probes); ++index) {
            // Works out the expected answer by comparing the probe with every entry, so no table
            // of results has to be kept in step with the lists above.
            bool matched = false;
            for (const char16_t* entry : entries)
                matched = matched || rule.equal(probes[index], entry);
            EXPECT_EQ(set.Contains(probes[index]), matched) << "probe " << index;
        }
        // Holds here because the empty string was added.
        EXPECT_TRUE(set.Contains(nullptr)) << "null is the empty string";
        set.Clear();
        EXPECT_FALSE(set.Contains(u"zeta"));
    }
}

TEST(NameStringSetTest, GrowingKeepsEveryEntryOnce) {
    NameStringSet set(NameMatching::FoldAToZ);
    std::vector<std::u16string> names;
    // The last character differs for each index, so all 3000 names are distinct. Index 8, for
    // example, gives "Name x#I" followed by U+0108.
    for (int index = 0; index < 3000; ++index)
        names.push_back(u"Name " + std::u16string(index % 7, u'x') + u"#" +
                        std::u16string(1, static_cast<char16_t>(u'A' + index % 26)) +
                        std::u16string(1, static_cast<char16_t>(0x100 + index)));
    for (const std::u16string& name : names)
        set.Add(name.c_str());
    // Adds each name again in lower case, which must find the entry present. The last character
    // has to come through MakeLower unchanged, because a difference outside A to Z would make a
    // new entry.
    for (const std::u16string& name : names)
        set.Add(CString(name).MakeLower());
    EXPECT_EQ(set.Size(), names.size());
    for (const std::u16string& name : names) {
        EXPECT_TRUE(set.Contains(CString(name).MakeUpper()));
        // No name ends in an exclamation mark, so the longer one must be absent however full the
        // table is.
        EXPECT_FALSE(set.Contains((name + u"!").c_str()));
    }
}

// Names met in the order they were added are answered from the entry after the last one found;
// every other order goes through the table, with the same answers.
TEST(NameStringSetTest, TheOrderOfLookupsChangesNoAnswer) {
    NameStringSet set(NameMatching::FoldAToZ);
    std::vector<std::u16string> names;
    // The letter and the number of zeros together make each name unique: index 27 gives "File
    // b00".
    for (int index = 0; index < 200; ++index)
        names.push_back(u"File " + std::u16string(1, static_cast<char16_t>(u'a' + index % 26)) +
                        std::u16string(index / 26 + 1, u'0'));
    for (const std::u16string& name : names)
        set.Add(name.c_str());
    std::vector<std::size_t> orders[3];
    for (std::size_t index = 0; index < names.size(); ++index) {
        orders[0].push_back(index);
        orders[1].push_back(names.size() - 1 - index);
        // Each index is asked twice and followed by a jump: 30 gives 30, 30, 10. As 7 and 200
        // share no factor, the jumps reach every name.
        orders[2].insert(orders[2].end(), {index, index, (index * 7) % names.size()});
    }
    for (const std::vector<std::size_t>& order : orders) {
        for (const std::size_t index : order) {
            EXPECT_TRUE(set.Contains(CString(names[index]).MakeUpper())) << index;
            // The misses stand between the hits, so a failed lookup must not spoil the place
            // remembered for the next one. Neither a trailing x nor a missing first letter can
            // give another name.
            EXPECT_FALSE(set.Contains((names[index] + u"x").c_str())) << index;
            EXPECT_FALSE(set.Contains(names[index].substr(1).c_str())) << index;
        }
    }
}

// The set beside an array follows every change of it, however made, and of the matching; an
// array made where a deleted one was is looked at afresh.
TEST(StringArrayLookupTest, FollowsEveryChangeOfTheArray) {
    StringArrayLookup lookup;
    // Made with new so that it can be deleted and replaced while the lookup lives on.
    auto* names = new CStringArray;
    names->Add(u"Notes.txt");
    EXPECT_TRUE(lookup.Contains(*names, u"Notes.txt", NameMatching::Exact));
    EXPECT_FALSE(lookup.Contains(*names, u"notes.txt", NameMatching::Exact));
    // Same array, other matching: the set built for exact names must not answer here.
    EXPECT_TRUE(lookup.Contains(*names, u"notes.txt", NameMatching::FoldAToZ));
    // Each change takes "Notes.txt" out of the array. Several write through a reference or pointer
    // the array has handed out, where no call tells it of the new value.
    const std::function<void(CStringArray&)> changes[] = {
        [](CStringArray& array) { array.SetAt(0, u"other"); },
        [](CStringArray& array) { array[0] = u"other"; },
        [](CStringArray& array) { array.ElementAt(0) = u"other"; },
        [](CStringArray& array) { array.GetData()[0] = u"other"; },
        [](CStringArray& array) { array.RemoveAll(); },
        [](CStringArray& array) { array.RemoveAt(0); },
        [](CStringArray& array) { array.SetSize(0); },
        [](CStringArray& array) {
            CStringArray replacement;
            replacement.Add(u"other");
            array.Copy(replacement);
        },
    };
    for (std::size_t index = 0; index < std::size(changes); ++index) {
        names->RemoveAll();
        names->Add(u"Notes.txt");
        // Makes the lookup take in the fresh array first; without this a change would find nothing
        // outdated to answer from.
        ASSERT_TRUE(lookup.Contains(*names, u"Notes.txt", NameMatching::Exact));
        changes[index](*names);
        EXPECT_FALSE(lookup.Contains(*names, u"Notes.txt", NameMatching::Exact)) << index;
    }
    names->InsertAt(0, u"first");
    EXPECT_TRUE(lookup.Contains(*names, u"first", NameMatching::Exact));
    // A new array may get the address of the deleted one, so the address alone cannot tell them
    // apart. The names run from "round a" to "round t", so an answer from the previous round's set
    // would be wrong.
    for (int round = 0; round < 20; ++round) {
        delete names;
        names = new CStringArray;
        names->Add(CString(u"round ") + CString(static_cast<WCHAR>(u'a' + round)));
        EXPECT_TRUE(lookup.Contains(*names, names->GetAt(0), NameMatching::Exact)) << round;
    }
    // Deleted while the lookup still exists, so the lookup must neither own the array nor touch it
    // when it is destroyed.
    delete names;
}

} // namespace
