// A file-system folder enumerates its entries in its CompareIDs(0) order (folders first, links
// to folders among them, then the natural order of names), so that the views' Name sort finds
// them sorted.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/shellapi/filesystem/NamespaceTestHooks.h"
#include "platform/shellapi/formats/NaturalOrder.h"
#include "platform/shellapi/namespace/ItemIdFormat.h"
#include "tests/shellapi/NameOrderSamples.h"
#include "tests/shellapi/NamespaceFixture.h"

namespace {

struct Entry {
    std::string name; // the record's bytes
    bool folder = false;
    bool link = false;
};

class EnumerationOrderTest : public NamespaceTest {
protected:
    // The awkward-name folder, with enough names for several chunks of status reads.
    std::string MakeAwkwardFolder() {
        const std::string root = Fixture("order");
        expectedNames = ::MakeAwkwardFolder(root, 700, true).Names();
        return root;
    }

    std::vector<Entry> Entries(const std::vector<EnumeratedItem>& items) {
        std::vector<Entry> entries;
        for (const EnumeratedItem& item : items) {
            ItemRecord record;
            EXPECT_TRUE(ReadItemRecord(&item.list->mkid, &record));
            entries.push_back(
                Entry{std::string(record.name), record.IsFolder(), record.Has(ItemFlag::Link)});
        }
        return entries;
    }

    std::set<std::string> expectedNames;
};

std::vector<std::string> NamesOf(const std::vector<Entry>& entries) {
    std::vector<std::string> names;
    for (const Entry& entry : entries)
        names.push_back(entry.name);
    return names;
}

TEST_F(EnumerationOrderTest, EntriesComeInTheFoldersNameOrderWithAndWithoutStatusThreads) {
    const std::string root = MakeAwkwardFolder();
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    const SHCONTF everything = allItems | SHCONTF_INCLUDEHIDDEN;

    SetEnvironment("QUILLMERE_STATUS_THREADS", "0");
    const std::vector<EnumeratedItem> items = Enumerate(folder.get(), everything);
    const std::vector<Entry> entries = Entries(items);
    const std::vector<std::string> names = NamesOf(entries);
    ASSERT_EQ(std::set<std::string>(names.begin(), names.end()), expectedNames);
    ASSERT_EQ(names.size(), expectedNames.size());

    // Folders first (links to folders among them), then the natural order, strictly: exactly
    // what CompareIDs orders.
    for (size_t at = 1; at < entries.size(); ++at) {
        const Entry& before = entries[at - 1];
        const Entry& after = entries[at];
        SCOPED_TRACE(before.name + " | " + after.name);
        ASSERT_TRUE(before.folder >= after.folder);
        if (before.folder == after.folder) {
            ASSERT_LT(CompareNaturalNames(before.name, after.name), 0);
        }
        ASSERT_LT(Compare(folder.get(), items[at - 1].list.get(), items[at].list.get()), 0);
    }
    const auto linksToFolders = std::count_if(entries.begin(), entries.end(),
                                              [](const Entry& e) { return e.folder && e.link; });
    EXPECT_EQ(linksToFolders, 2);

    // The same order with worker threads reading the status, and for each kind of entry alone.
    for (const char* workers : {"1", "4"}) {
        SetEnvironment("QUILLMERE_STATUS_THREADS", workers);
        EXPECT_EQ(NamesOf(Entries(Enumerate(folder.get(), everything))), names) << workers;
    }
    struct Subset {
        SHCONTF flags;
        bool (*wanted)(const Entry&);
    };
    const Subset subsets[] = {
        {SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN, [](const Entry& entry) { return entry.folder; }},
        // Without SHCONTF_INCLUDEHIDDEN no dot names and no backup names.
        {SHCONTF_NONFOLDERS,
         [](const Entry& entry) {
             return !entry.folder && entry.name[0] != '.' && entry.name.back() != '~';
         }},
    };
    for (const Subset& subset : subsets) {
        std::vector<std::string> expected;
        for (const Entry& entry : entries)
            if (subset.wanted(entry))
                expected.push_back(entry.name);
        EXPECT_EQ(NamesOf(Entries(Enumerate(folder.get(), subset.flags))), expected);
    }
}

// Reset starts over in the same order, also after a partial read with workers running.
TEST_F(EnumerationOrderTest, ResetEnumeratesInTheSameOrderAgain) {
    const std::string root = MakeAwkwardFolder();
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    SetEnvironment("QUILLMERE_STATUS_THREADS", "2");
    IEnumIDList* enumerator = nullptr;
    ASSERT_EQ(folder->EnumObjects(nullptr, allItems, &enumerator), S_OK);
    const auto readAll = [&](size_t limit) {
        std::vector<std::string> names;
        PITEMID_CHILD list = nullptr;
        ULONG fetched = 0;
        while (names.size() < limit && enumerator->Next(1, &list, &fetched) == S_OK) {
            IdList owned(list);
            ItemRecord record;
            EXPECT_TRUE(ReadItemRecord(&owned->mkid, &record));
            names.emplace_back(record.name);
        }
        return names;
    };
    const std::vector<std::string> part = readAll(100);
    ASSERT_EQ(part.size(), 100u);
    EXPECT_EQ(enumerator->Reset(), S_OK);
    const std::vector<std::string> all = readAll(SIZE_MAX);
    ASSERT_GT(all.size(), part.size());
    EXPECT_TRUE(std::equal(part.begin(), part.end(), all.begin()));
    EXPECT_EQ(enumerator->Reset(), S_OK);
    EXPECT_EQ(readAll(SIZE_MAX), all);
    enumerator->Release();
}

// A large folder's order is remembered for the next enumeration of the same names; any change
// of names, of an entry's kind or of the collation between two enumerations must still give
// the true order.
TEST_F(EnumerationOrderTest, AnOrderReadBeforeNeverOutlivesWhatItWasMadeFrom) {
    struct Change {
        const char* what;
        void (*apply)(const std::string& root);
    };
    // "Äpfe" sorts with "apfel" in German, after "zebra" by code points.
    const Change changes[] = {
        {"nothing", [](const std::string&) {}},
        {"a file renamed, its name as long as before",
         [](const std::string& root) {
             std::filesystem::rename(root + "/f0007", root + "/z0007");
         }},
        {"a file replaced by a folder of its name",
         [](const std::string& root) {
             std::filesystem::remove(root + "/zebra");
             std::filesystem::create_directory(root + "/zebra");
         }},
        {"the collation changed",
         [](const std::string&) { SetNameCollationLocale("de_DE.UTF-8"); }},
    };
    struct CollationBack {
        ~CollationBack() { SetNameCollationLocale("C"); }
    } collationBack;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const std::string root = Fixture(std::string("memo ") + change.what);
        // Names of one length: only their bytes tell two listings apart.
        for (int index = 0; index < 1500; ++index) {
            char name[8];
            std::snprintf(name, sizeof name, "f%04d", index);
            std::ofstream(root + "/" + name);
        }
        for (const char* name : {"zebra", "\xC3\x84pfe", "apfel", "birne"})
            std::ofstream(root + "/" + name);
        Folder folder = BindPath(root);
        ASSERT_TRUE(folder);
        SetNameCollationLocale("C");
        ASSERT_EQ(Enumerate(folder.get(), allItems).size(), 1504u);
        change.apply(root);
        const std::vector<EnumeratedItem> items = Enumerate(folder.get(), allItems);
        const std::vector<Entry> entries = Entries(items);
        ASSERT_EQ(entries.size(), 1504u);
        for (size_t at = 1; at < entries.size(); ++at) {
            SCOPED_TRACE(entries[at - 1].name + " | " + entries[at].name);
            ASSERT_TRUE(entries[at - 1].folder >= entries[at].folder);
            ASSERT_LT(Compare(folder.get(), items[at - 1].list.get(), items[at].list.get()), 0);
        }
        SetNameCollationLocale("C");
    }
}

} // namespace
