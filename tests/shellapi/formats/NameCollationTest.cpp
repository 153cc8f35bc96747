// Name order in the user's language: the locale's collation between numbers, decimal digits of
// every script read as numbers, the code-point order unchanged in the C locale, and one order for
// the comparison, the keys and the enumeration.

#include <unicode/ucol.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/filesystem/NamespaceTestHooks.h"
#include "platform/shellapi/formats/NaturalOrder.h"
#include "platform/shellapi/namespace/ItemNameSortKey.h"
#include "tests/shellapi/NamespaceFixture.h"

namespace {

int Sign(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// The collation of `locale` for one test; the C order again after it.
class CollationScope {
public:
    explicit CollationScope(const std::string& locale) { SetNameCollationLocale(locale); }
    ~CollationScope() { SetNameCollationLocale("C"); }
    CollationScope(const CollationScope&) = delete;
    CollationScope& operator=(const CollationScope&) = delete;
};

std::string KeyOf(const std::string& name) {
    std::string key;
    EXPECT_TRUE(AppendNaturalSortKey(name, &key)) << name;
    return key;
}

std::string IcuKey(const UCollator* collator, const std::u16string& text) {
    std::string key(512, '\0');
    const int32_t length = ucol_getSortKey(
        collator, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
        reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    key.resize(static_cast<size_t>(length));
    return key;
}

struct LocaleOrder {
    const char* locale;
    std::vector<std::string> names; // each strictly before the next
};

// Every pair of the names, both ways, through the comparison and through the keys.
void ExpectOrder(const LocaleOrder& order) {
    CollationScope scope(order.locale);
    for (size_t i = 0; i < order.names.size(); ++i) {
        for (size_t j = i + 1; j < order.names.size(); ++j) {
            const std::string& first = order.names[i];
            const std::string& second = order.names[j];
            SCOPED_TRACE(std::string(order.locale) + ": \"" + first + "\" before \"" + second +
                         "\"");
            EXPECT_LT(CompareNaturalNames(first, second), 0);
            EXPECT_GT(CompareNaturalNames(second, first), 0);
            EXPECT_LT(CompareNameSortKeys(KeyOf(first), KeyOf(second)), 0);
        }
    }
}

// What every locale shares: numbered copies after the original, the stem before the extension,
// numbers by value and leading zeros only breaking a tie.
const std::vector<std::string> copiesAndNumbers = {
    "file 007",        "file 7",  "file 08",    "file 10.txt",    "foo",
    "foo.bar",         "foo (1)", "report.txt", "report (1).txt", "report (2).txt",
    "report (10).txt", "v1.9.2",  "v1.10"};

TEST(NameCollation, OrdersNamesAsTheLanguageDoes) {
    const LocaleOrder orders[] = {
        {"C", copiesAndNumbers},
        {"en_US.UTF-8", copiesAndNumbers},
        {"de_DE.UTF-8", copiesAndNumbers},
        {"sv_SE.UTF-8", copiesAndNumbers},
        {"cs_CZ.UTF-8", copiesAndNumbers},
        {"ja_JP.UTF-8", copiesAndNumbers},
        {"zh_CN.UTF-8", copiesAndNumbers},
        // Code points in the C order, folded first, then uppercase before lowercase; a
        // decomposed accent is its own code point there.
        {"C",
         {"Abc", "abc", "cafe", "cafes", "cafe\u0301", "caf\u00e9", "zebra", "Zoo", "\u00c4rger",
          "\u03a9\u03bc\u03ad\u03b3\u03b1", "\u044f\u0431\u043b\u043e\u043a\u043e", "\u304b\u306a",
          "\u4e2d\u6587", "\ud55c\uad6d"}},
        // Accents after the plain letter, the two forms of one accent together (the bytes
        // between them), lowercase first, then Latin, Greek, Cyrillic, Hangul, Kana and Han.
        {"en_US.UTF-8",
         {"a",
          "\u00e0",
          "abc",
          "Abc",
          "arger",
          "\u00c4rger",
          "cafe",
          "cafe\u0301",
          "caf\u00e9",
          "cafes",
          "i",
          "\u00ec",
          "ol",
          "\u00f6l",
          "zebra",
          "Zoo",
          "\u03a9\u03bc\u03ad\u03b3\u03b1",
          "\u044f\u0431\u043b\u043e\u043a\u043e",
          "\ud55c\uad6d",
          "\u304b\u306a",
          "\u30ab\u30ca",
          "\u4e2d\u6587",
          "\u5199\u771f 2.jpg",
          "\u5199\u771f 10.jpg"}},
        // Umlauts beside their base letter, ß as ss, an accent after the plain letter and
        // before any letter that follows.
        {"de_DE.UTF-8",
         {"arger.txt", "Arger.txt", "\u00c4rger.txt", "Asche.txt", "ecole", "\u00e9cole", "ecoles",
          "\u00d6l.txt", "Pfad", "Strasse", "Stra\u00dfe", "Strassen", "\u00dcbung 9",
          "\u00dcbung 10", "Ubungen", "zebra.txt"}},
        {"de_DE.UTF-8", {"abc", "Abc", "abd", "Datei 2", "Datei 10", "datei 10 b"}},
        // Å, Ä and Ö after Z in Swedish, also when written with a combining
        // mark.
        {"sv_SE.UTF-8",
         {"arger", "ol", "zebra", "Zoo", "\u00e5s", "\u00c5sa", "a\u0308gg", "\u00e4gg",
          "\u00c4rger", "\u00f6kad", "\u00f6l"}},
        // "ch" is a letter after "h" in Czech.
        {"cs_CZ.UTF-8", {"hrad", "hrad 2", "hrad 10", "chata", "Chata", "chata.txt", "i", "id"}},
        // Latin, then Kana and Han before the other scripts in Japanese.
        {"ja_JP.UTF-8",
         {"a", "\u00e0", "zebra", "\u304b\u306a", "\u30ab\u30ca", "\u4e2d\u6587", "\u65e5\u672c",
          "\u03a9\u03bc\u03ad\u03b3\u03b1", "\u044f\u0431\u043b\u043e\u043a\u043e",
          "\ud55c\uad6d"}},
        // Han first, by its reading (ri before zhong), and the tones before the plain vowel.
        {"zh_CN.UTF-8",
         {"\u65e5\u672c", "\u4e2d\u6587", "\u00e0", "a", "arger", "\u00ec", "i", "zebra",
          "\u03a9\u03bc\u03ad\u03b3\u03b1", "\u044f\u0431\u043b\u043e\u043a\u043e", "\ud55c\uad6d",
          "\u304b\u306a"}},
        // Accents are compared from the front in French, from the back in Canadian French.
        {"fr_FR.UTF-8",
         {"cote", "cot\u00e9", "c\u00f4te", "c\u00f4t\u00e9", "coter", "oeuvre", "\u0153uvre",
          "ofaire"}},
        {"fr_CA.UTF-8", {"cote", "c\u00f4te", "cot\u00e9", "c\u00f4t\u00e9", "coter"}},
        // Danish puts uppercase first and "aa" at the end as "å".
        {"da_DK.UTF-8",
         {"Abc", "abc", "zebra", "\u00e6ble", "\u00f8l", "Aarhus", "\u00e5rhus", "aarhus"}},
    };
    for (const LocaleOrder& order : orders)
        ExpectOrder(order);
}

TEST(NameCollation, ReadsDecimalDigitsOfEveryScriptAsNumbers) {
    // Full-width, Arabic-Indic, Extended Arabic-Indic and Devanagari digits, and a run that mixes
    // scripts (one and two: twelve).
    const std::vector<std::string> names = {
        "file1",       "file\uFF12", "file\u0663",       "file\u06F4",       "file\u096B", "file10",
        "file1\u0662", "file13",     "file\uFF11\uFF14", "file\u0662\u0660", "file100",
    };
    for (const char* locale : {"de_DE.UTF-8", "en_US.UTF-8", "ar_EG.UTF-8"}) {
        ExpectOrder({locale, names});
        // The same number in other digits, or with leading zeros: apart, side by side.
        CollationScope scope(locale);
        for (const auto& [one, other] : std::vector<std::pair<std::string, std::string>>{
                 {"file2", "file\uFF12"}, {"file2", "file\u0662"}, {"file02", "file2"}}) {
            SCOPED_TRACE(one + " | " + other);
            const int order = CompareNaturalNames(one, other);
            EXPECT_NE(order, 0);
            EXPECT_EQ(CompareNaturalNames(other, one), -order);
            for (const std::string& name : {one, other}) {
                EXPECT_GT(CompareNaturalNames(name, "file1"), 0);
                EXPECT_LT(CompareNaturalNames(name, "file3"), 0);
            }
        }
    }
}

TEST(NameCollation, TheCLocaleKeepsTheCodePointOrder) {
    for (const char* locale : {"C", "POSIX", "C.UTF-8"}) {
        CollationScope scope(locale);
        SCOPED_TRACE(locale);
        EXPECT_LT(CompareNaturalNames("zebra.txt", "Ärger.txt"), 0);
        EXPECT_LT(CompareNaturalNames("z", "é"), 0);
        EXPECT_LT(CompareNaturalNames("file10", "file\uFF12"), 0); // no digit here
        EXPECT_LT(CompareNaturalNames("Abc", "abc"), 0);           // uppercase first
        EXPECT_LT(CompareNaturalNames("file2", "file10"), 0);
        EXPECT_LT(CompareNameSortKeys(KeyOf("zebra.txt"), KeyOf("Ärger.txt")), 0);
    }
}

class NameCollationTest : public NamespaceTest {
protected:
    void TearDown() override {
        SetNameCollationLocale("C");
        NamespaceTest::TearDown();
    }
};

// As the C library reads LC_COLLATE: LC_ALL over LC_COLLATE over LANG, empty ones unset.
TEST_F(NameCollationTest, TheEnvironmentNamesTheCollation) {
    struct Case {
        const char* all;
        const char* collate;
        const char* lang;
        bool german;
    };
    const Case cases[] = {
        {"", "", "de_DE.UTF-8", true},
        {"", "C", "de_DE.UTF-8", false},
        {"", "de_DE.UTF-8", "C", true},
        {"C.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", false},
        {"de_DE.UTF-8@euro", "C", "C", true},
        {"", "", "", false},
        {"", "", "POSIX", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.all) + "|" + test.collate + "|" + test.lang);
        SetEnvironment("LC_ALL", test.all);
        SetEnvironment("LC_COLLATE", test.collate);
        SetEnvironment("LANG", test.lang);
        SetNameCollationLocale("");
        EXPECT_EQ(CompareNaturalNames("Ärger", "zebra") < 0, test.german);
    }
}

// Entries come in the collation's order, folders first, and CompareIDs and the list keys agree
// on every neighbouring pair: the tree, the list and the enumeration share one order.
TEST_F(NameCollationTest, EnumerationAndCompareIdsFollowTheCollation) {
    CollationScope scope("de_DE.UTF-8");
    const std::string root = Fixture("collation");
    for (const char* file : {"zebra.txt", "Straße", "file10", "Ärger.txt", "Öl", "file9",
                             "arger.txt", "Strasse", "file\uFF12"})
        std::ofstream(root + "/" + file) << "x";
    for (const char* folder : {"beta", "Ätzend"})
        std::filesystem::create_directory(root + "/" + folder);
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    const std::vector<EnumeratedItem> items = Enumerate(folder.get(), allItems);
    std::vector<std::string> names;
    for (const EnumeratedItem& item : items)
        names.push_back(Bytes(item.name));
    EXPECT_EQ(names, (std::vector<std::string>{"Ätzend", "beta", "arger.txt", "Ärger.txt",
                                               "file\uFF12", "file9", "file10", "Öl", "Strasse",
                                               "Straße", "zebra.txt"}));
    for (size_t at = 1; at < items.size(); ++at) {
        SCOPED_TRACE(names[at - 1] + " | " + names[at]);
        EXPECT_LT(Compare(folder.get(), items[at - 1].list.get(), items[at].list.get()), 0);
        std::string before;
        std::string after;
        ASSERT_TRUE(AppendNameSortKey(items[at - 1].list.get(), &before));
        ASSERT_TRUE(AppendNameSortKey(items[at].list.get(), &after));
        EXPECT_LT(CompareNameSortKeys(before, after), 0);
    }
}

// Names without dots, from pieces that meet in contractions, expansions, combining marks, case
// and width variants, numbers of several scripts and other scripts: wherever ICU's own comparison
// (numeric, in NFC) sees a difference, the order agrees with it.
TEST(NameCollation, AgreesWithTheCollatorWhereverItSeesADifference) {
    const std::vector<std::string> pieces = {
        "a",  "A",  "ä",    "Ä",      "a\u0308", "å",       "aa",   "Aa",   "b",       "c",
        "ch", "Ch", "h",    "e",      "é",       "E\u0301", "ß",    "ss",   "SS",      "œ",
        "oe", "ö",  "ø",    "z",      "Z",       "ı",       "İ",    "i",    "ǆ",       "ǅ",
        "Ǆ",  "ﬁ",  "fi",   "ａ",     "Ａ",      "я",       "Я",    "й",    "и\u0306", "ω",
        "Ω",  "中", "日本", "한",     "각",      "ㄱ",      "カー", "かあ", "😀",       " ",
        "-",  "_",  "(",    "report", "IMG_",    "Notes",   "α",    "ا",    "अ",       "क्ष",
        "เก", "ע",  "1",    "2",      "10",      "007",     "٣",    "２",   "9",
    };
    std::mt19937 random(2026);
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(1, 4);
    const auto randomName = [&] {
        std::string name;
        for (int n = length(random); n > 0; --n)
            name += pieces[pick(random)];
        return name;
    };
    for (const char* locale : {"de_DE", "fr_CA", "sv_SE", "cs_CZ", "da_DK", "ru_RU", "el_GR",
                               "hi_IN", "th_TH", "ja_JP", "zh_CN", "ko_KR", "en_US"}) {
        CollationScope scope(locale);
        UErrorCode status = U_ZERO_ERROR;
        UCollator* collator = ucol_open(locale, &status);
        ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
        ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ASSERT_TRUE(U_SUCCESS(status)) << locale;
        int differences = 0;
        int selfContradictions = 0;
        for (int round = 0; round < 6000; ++round) {
            const std::string stem = round % 2 ? randomName() : std::string();
            const std::string first = stem + randomName();
            const std::string second = stem + randomName();
            const std::u16string one = WideFromFileName(first);
            const std::u16string two = WideFromFileName(second);
            const int expected = ucol_strcoll(collator, reinterpret_cast<const UChar*>(one.data()),
                                              static_cast<int32_t>(one.size()),
                                              reinterpret_cast<const UChar*>(two.data()),
                                              static_cast<int32_t>(two.size()));
            if (expected == UCOL_EQUAL)
                continue;
            // A few rare pairs (a number next to a letter of a contraction) have a comparison
            // and keys that disagree in ICU itself; keys are what a sort can use.
            if (Sign(CompareNameSortKeys(IcuKey(collator, one), IcuKey(collator, two))) !=
                expected) {
                ++selfContradictions;
                continue;
            }
            ++differences;
            ASSERT_EQ(Sign(CompareNaturalNames(first, second)), expected)
                << locale << ": \"" << first << "\" vs \"" << second << '"';
        }
        EXPECT_GT(differences, 5000) << locale;
        EXPECT_LT(selfContradictions, 30) << locale;
        ucol_close(collator);
    }
}

// The comparison skips the stem two names share; the whole names' keys must agree with it,
// whatever the stem ends in: a number, an accent, a contraction's first letter, ignorable
// punctuation.
TEST(NameCollation, TheComparisonAgreesWithTheWholeNamesKeys) {
    const std::vector<std::string> stems = {
        "report ", "Report-", "x", "c", "a", "", "ab.", " ", "file1", "file٢", "Straße ", "cote"};
    const std::vector<std::string> endings = {"",   "h", "H",  "a",      "A", "\u0308", "é",  "ß",
                                              "ss", "2", "10", "\uFF12", ".", "-x",     " b", "ch",
                                              "aa", "Ä", "z",  "ö",      "ʼ", "中"};
    for (const char* locale : {"de_DE", "cs_CZ", "da_DK", "fr_CA", "th_TH", "ja_JP"}) {
        CollationScope scope(locale);
        for (const std::string& stem : stems) {
            for (const std::string& one : endings) {
                for (const std::string& other : endings) {
                    const std::string first = stem + one;
                    const std::string second = stem + other;
                    ASSERT_EQ(Sign(CompareNaturalNames(first, second)),
                              CompareNameSortKeys(KeyOf(first), KeyOf(second)))
                        << locale << ": \"" << first << "\" vs \"" << second << '"';
                }
            }
        }
    }
}

// Whatever the names, the order is total: a sort leaves every name strictly before the next,
// and the keys order as the comparison does.
TEST(NameCollation, IsATotalOrderOverAwkwardNames) {
    // Also bytes that are no UTF-8 and an encoded surrogate.
    // clang-format off
    const std::vector<std::string> pieces = {
        "a", "Ä", "a\u0308", "ch", "1", "0", "\uFF10", "\u0661", "\xFF", "\xC3", "\xED\xA0\x80",
        "😀", "ß", "ss", ".", " ", "\u0301", "x", "X"};
    // clang-format on
    std::mt19937 random(77);
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(1, 5);
    for (const char* locale : {"de_DE.UTF-8", "cs_CZ.UTF-8", "fr_CA.UTF-8"}) {
        CollationScope scope(locale);
        std::vector<std::string> names;
        for (int n = 0; n < 3000; ++n) {
            std::string name;
            for (int k = length(random); k > 0; --k)
                name += pieces[pick(random)];
            names.push_back(std::move(name));
        }
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return CompareNaturalNames(a, b) < 0;
        });
        for (size_t at = 1; at < names.size(); ++at) {
            SCOPED_TRACE(std::string(locale) + ": " + names[at - 1] + " | " + names[at]);
            ASSERT_LT(CompareNaturalNames(names[at - 1], names[at]), 0);
            ASSERT_LT(CompareNameSortKeys(KeyOf(names[at - 1]), KeyOf(names[at])), 0);
        }
    }
}

} // namespace
