/*
 * Exercises CString together with the free functions WideToInteger and WideCompareNoCase: buffer
 * access, comparison, formatting, slicing, case changes, concatenation and assignment. The tests
 * share no state, so they can run in any order. Content checks go mainly through Text, which
 * copies the string out as a std::u16string, so they don't lean on CString's own comparison
 * operators. Tests with a table of cases report the row's index on failure, since the rows carry
 * no names.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "platform/framework/Exceptions.h"
#include "platform/framework/String.h"

namespace {

std::u16string Text(const CString& value) {
    return value.AsU16String();
}

TEST(CStringTest, BufferWritesTakeTheirLengthFromTheTerminator) {
    CString text(u"abc");
    LPWSTR buffer = text.GetBuffer(260);
    EXPECT_EQ(std::u16string(buffer), u"abc") << "growing keeps the content";
    const std::u16string path = u"/home/user/a folder/with a long name";
    std::copy(path.begin(), path.end(), buffer);
    // std::copy writes no terminator, and ReleaseBuffer without an argument takes the new length
    // from it. Here it lands at index 36, well inside the 260 units asked for.
    buffer[path.size()] = u'\0';
    text.ReleaseBuffer();
    EXPECT_EQ(text.GetLength(), static_cast<int>(path.size()));
    EXPECT_EQ(Text(text), path);

    // Asking for 0 units must not cut the 36 already there. The explicit 5 then sets the length
    // without a terminator from the caller, leaving "/home".
    text.GetBuffer(0);
    text.ReleaseBuffer(5);
    EXPECT_EQ(Text(text), u"/home");

    CString empty;
    empty.GetBuffer(10)[0] = u'\0';
    empty.ReleaseBuffer();
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(CStringTest, CompareNoCaseFoldsOnlyAsciiLetters) {
    struct Case {
        LPCWSTR left;
        LPCWSTR right;
        int sign;
    };
    // Letters fold to lower case, which decides the "[" row: 0x5B sorts before z (0x7A), but would
    // sort after Z (0x5A) if the fold went upwards.
    const Case cases[] = {
        {u"Report.TXT", u"report.txt", 0},
        {u"ABCXYZ", u"abcxyz", 0},
        {u"\u00C4pfel", u"\u00E4pfel", -1}, // A with diaeresis is not folded
        {u"\u00E4", u"a", 1},
        {u"_", u"A", -1}, // A folds to a (0x61), which sorts after _ (0x5F)
        {u"[", u"z", -1},
        {u"abc", u"abcd", -1},
        {u"", u"", 0},
    };
    for (const Case& entry : cases) {
        const int result = CString(entry.left).CompareNoCase(entry.right);
        // Just the sign is compared, so the size of a nonzero result is left open.
        const int sign = result < 0 ? -1 : result > 0 ? 1 : 0;
        EXPECT_EQ(sign, entry.sign) << "case " << (&entry - cases);
        // Swapping the arguments must flip the sign. For "abc" and "abcd" the sign is -1, and the
        // swapped call gives (1) - (0) = 1.
        EXPECT_EQ(-sign, (WideCompareNoCase(entry.right, entry.left) > 0) -
                             (WideCompareNoCase(entry.right, entry.left) < 0));
    }
    // A null pointer compares like an empty text: equal to "" and before "a".
    EXPECT_EQ(WideCompareNoCase(nullptr, u""), 0);
    EXPECT_LT(WideCompareNoCase(nullptr, u"a"), 0);
}

TEST(CStringTest, WideToIntegerReadsTheLeadingDecimalNumber) {
    // Blanks and one sign may come first, and reading stops at the first unit that isn't an ASCII
    // digit, so "- 3" gives 0. Values outside the int range stick at the nearest limit: 2147483648
    // becomes 2147483647. The minimum is written as -2147483647 - 1 because 2147483648 itself
    // doesn't fit an int.
    const struct {
        LPCWSTR text;
        int value;
    } cases[] = {
        {u"17*", 17},
        {u"  -5*", -5},
        {u"+8", 8},
        {u"\t\n42x", 42},
        {u"*", 0},
        {u"", 0},
        {u"- 3", 0},
        {u"0017", 17},
        {u"2147483647", 2147483647},
        {u"2147483648", 2147483647},
        {u"-2147483648", -2147483647 - 1},
        {u"-99999999999999999999", -2147483647 - 1},
        {u"\u0661\u0662", 0},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(WideToInteger(entry.text), entry.value) << "case " << (&entry - cases);
    EXPECT_EQ(WideToInteger(nullptr), 0);
}

TEST(CStringTest, CompareIsExactCodeUnitOrder) {
    EXPECT_NE(CString(u"Folder").Compare(u"folder"), 0);
    // B is 0x42 and a is 0x61, so the capital sorts first; an order that ignored case would put a
    // before B.
    EXPECT_LT(CString(u"B").Compare(u"a"), 0);
    EXPECT_TRUE(CString(u"a") == u"a");
    EXPECT_TRUE(CString(u"a") != CString(u"A"));
    EXPECT_TRUE(u"b" == CString(u"b"));
    EXPECT_TRUE(CString(u"a") < CString(u"b"));
    EXPECT_TRUE(CString(u"a") < u"b");
}

TEST(CStringTest, FormatsNumbersCharactersAndWideText) {
    CString text;
    // The %% takes no argument, so nine conversions use eight arguments. %s, %ls and %S all accept
    // wide text, whether it comes as CString, pointer or std::u16string.
    text.Format(u"%d|%u|%x|%X|%c|%%|%s|%ls|%S", -42, 7u, 255, 0xABCu, u'Q', CString(u"cs"), u"ptr",
                std::u16string(u"std"));
    EXPECT_EQ(Text(text), u"-42|7|ff|ABC|Q|%|cs|ptr|std");

    text.Format(u"[%5d][%-5d][%05d][%+d][%.3d]", 42, 42, 42, 42, 7);
    EXPECT_EQ(Text(text), u"[   42][42   ][00042][+42][007]");

    text.Format(u"%x %u", -1, -1);
    EXPECT_EQ(Text(text), u"ffffffff 4294967295") << "an int prints as its 32-bit pattern";

    // The first value needs more than 32 bits, so a conversion that narrowed it would show.
    text.Format(u"%I64d %lld %lu", 12345678901234LL, -5LL, 9ul);
    EXPECT_EQ(Text(text), u"12345678901234 -5 9");

    text.Format(u"[%6s][%-4s][%.2s]", u"ab", u"ab", u"abcdef");
    EXPECT_EQ(Text(text), u"[    ab][ab  ][ab]");

    text.Format(u"no conversions");
    EXPECT_EQ(Text(text), u"no conversions");

    // The argument may be the string itself.
    text = u"self";
    // The result has to be complete before the target changes; clearing the target first would
    // give "<>".
    text.Format(u"<%s>", text);
    EXPECT_EQ(Text(text), u"<self>");
    text.AppendFormat(u"%d", 1);
    EXPECT_EQ(Text(text), u"<self>1");
}

TEST(CStringTest, FormatRejectsMissingOrMismatchedArguments) {
    CString text(u"unchanged");
    // The first %d has its argument and the second has none, so output already produced must be
    // dropped when the exception leaves.
    EXPECT_THROW(text.Format(u"%d %d", 1), CInvalidArgException);
    EXPECT_THROW(text.Format(u"%s", 5), CInvalidArgException);
    EXPECT_THROW(text.Format(u"%d", u"text"), CInvalidArgException);
    EXPECT_THROW(text.Format(u"%q", 1), CInvalidArgException);
    EXPECT_EQ(Text(text), u"unchanged") << "a failed format leaves the string as it was";
}

TEST(CStringTest, PiecesClampTheirRanges) {
    const CString text(u"C:/dir/file.txt");
    EXPECT_EQ(Text(text.Left(2)), u"C:");
    EXPECT_EQ(Text(text.Left(99)), Text(text));
    EXPECT_EQ(Text(text.Left(-1)), u"");
    EXPECT_EQ(Text(text.Mid(7)), u"file.txt");
    EXPECT_EQ(Text(text.Mid(7, 4)), u"file");
    EXPECT_EQ(Text(text.Mid(99)), u"");
    // A negative start moves to 0 while the count stays 2, giving "C:". Shortening the count by
    // the 3 skipped units would give an empty text.
    EXPECT_EQ(Text(text.Mid(-3, 2)), u"C:");
    EXPECT_EQ(Text(text.Right(3)), u"txt");
    EXPECT_EQ(Text(text.Right(99)), Text(text));
    EXPECT_EQ(text.Find(u'/'), 2);
    EXPECT_EQ(text.Find(u'/', 3), 6);
    EXPECT_EQ(text.Find(u"file"), 7);
    EXPECT_EQ(text.Find(u"none"), -1);
    // A start past the end is a plain miss, not an error.
    EXPECT_EQ(text.Find(u'/', 99), -1);
    EXPECT_EQ(text.ReverseFind(u'/'), 6);
    EXPECT_EQ(text.ReverseFind(u'#'), -1);
}

TEST(CStringTest, CaseAndTrimming) {
    CString text(u" \tMixed \u00C4\u00E4 Case\r\n");
    text.Trim();
    EXPECT_EQ(Text(text), u"Mixed \u00C4\u00E4 Case");
    // Work on a copy, so that MakeLower below still starts from the mixed case.
    CString upper(text);
    upper.MakeUpper();
    EXPECT_EQ(Text(upper), u"MIXED \u00C4\u00E4 CASE") << "only ASCII letters change case";
    text.MakeLower();
    EXPECT_EQ(Text(text), u"mixed \u00C4\u00E4 case");
}

TEST(CStringTest, ConcatenationIndexingAndConversion) {
    CString text = CString(u"a") + u"b" + CString(u"c") + u'd';
    text += u"e";
    text += CString(u"f");
    text += u'g';
    EXPECT_EQ(Text(u"<" + text), u"<abcdefg");
    EXPECT_EQ(text[0], u'a');
    EXPECT_EQ(text.GetAt(6), u'g');
    // The length is 7, so 6 is the last valid index; the terminator's position is already out of
    // range.
    EXPECT_THROW(text.GetAt(7), CInvalidArgException);
    EXPECT_THROW(text.GetAt(-1), CInvalidArgException);
    LPCWSTR raw = text;
    EXPECT_EQ(std::u16string(raw), u"abcdefg");
    EXPECT_TRUE(CString(static_cast<LPCWSTR>(nullptr)).IsEmpty());
    text.Empty();
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(text)), u"");

    // Text outside the basic plane stays as its surrogate pair.
    const CString emoji(u"\U0001F600");
    EXPECT_EQ(emoji.GetLength(), 2);

    // Hash and equality must both respect case, so the two keys stay apart.
    std::unordered_set<CString> set{CString(u"x"), CString(u"X")};
    EXPECT_EQ(set.size(), 2u);
}

// Assignment from a text of any length, into strings short and long, also from a text that
// lies in the string itself; and construction from a counted text.
TEST(CStringTest, AssignmentTakesAnyTextIncludingItsOwn) {
    const std::u16string longText = u"a modification date text, longer than short strings";
    CString text;
    // The short text at the end follows the long one, so shrinking is covered as well as growing.
    for (LPCWSTR source : {u"", u"1 KB", u"21/12/2026 12:51", longText.c_str(), u"x"}) {
        text = source;
        EXPECT_EQ(Text(text), source);
    }
    text = nullptr;
    EXPECT_TRUE(text.IsEmpty());

    CString shortText(u"abcdef");
    // The source points into the string's own storage, so the old content must survive until it
    // has been copied.
    shortText = shortText.GetString() + 2;
    EXPECT_EQ(Text(shortText), u"cdef");
    CString heapText(longText.c_str());
    heapText = heapText.GetString() + 2;
    EXPECT_EQ(Text(heapText), longText.substr(2));
    heapText = heapText.GetString();
    EXPECT_EQ(Text(heapText), longText.substr(2));

    EXPECT_EQ(Text(CString(longText.c_str(), 5)), u"a mod");
    EXPECT_EQ(Text(CString(longText.c_str(), 0)), u"");
    // Null is accepted with a count of 0, since nothing is read; a count of 1 throws.
    EXPECT_EQ(Text(CString(nullptr, 0)), u"");
    EXPECT_THROW(CString(nullptr, 1), CInvalidArgException);
    EXPECT_THROW(CString(u"abc", -1), CInvalidArgException);
}

} // namespace
