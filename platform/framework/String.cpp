/*
 * Implements the wide string class over a std::u16string, together with printf-style formatting,
 * case-blind comparison and integer parsing. Null pointers mostly count as empty text, through
 * ViewOf, while formats, search parts and counted sources that are null where text is needed
 * throw. Substring methods clamp their positions instead of failing, but single-character access
 * throws when out of range. Formatting runs from FormatList or AppendFormatList into
 * AppendFormatted, which parses each conversion and hands numbers to AppendNumber; all padding is
 * done by AppendPadded.
 */
#include "platform/framework/String.h"

#include <algorithm>
#include <limits>

#include "platform/framework/Exceptions.h"

namespace {

// Only a to z change, by the fixed distance of 32 between the cases: 97 becomes 65. Accented
// letters stay as they are.
WCHAR UpperAscii(WCHAR character) {
    return character >= u'a' && character <= u'z' ? static_cast<WCHAR>(character - 32) : character;
}

// The range covers the codes 9 to 13: tab, line feed, vertical tab, form feed and carriage return.
// Other Unicode spaces do not count.
bool IsWhiteSpace(WCHAR character) {
    return character == u' ' || (character >= u'\t' && character <= u'\r');
}

// The view ends at the first NUL, so anything after it is not seen.
std::u16string_view ViewOf(LPCWSTR text) {
    return text ? std::u16string_view(text) : std::u16string_view();
}

int Sign(int value) {
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

// One conversion of a format: %[flags][width][.precision][length]kind.
struct Conversion {
    bool leftAlign = false;
    bool plusSign = false;
    bool spaceSign = false;
    bool zeroPad = false;
    bool alternate = false;
    int width = 0;
    // -1 means that no precision was given, which differs from 0: "%.0d" prints nothing for the
    // value 0.
    int precision = -1;
    WCHAR kind = 0;
};

// The prefix is kept apart from the body so that zeros go between them: "-" and "42" in width 6
// give "-00042" with zero padding, "   -42" without it and "-42   " when left aligned. Left
// alignment wins over zero padding, and text wider than the width is not cut.
void AppendPadded(std::u16string& out, const Conversion& conversion, std::u16string_view prefix,
                  std::u16string_view body) {
    const int length = static_cast<int>(prefix.size() + body.size());
    const int padding = std::max(0, conversion.width - length);
    if (conversion.leftAlign) {
        out.append(prefix).append(body).append(static_cast<std::size_t>(padding), u' ');
    } else if (conversion.zeroPad) {
        out.append(prefix).append(static_cast<std::size_t>(padding), u'0').append(body);
    } else {
        out.append(static_cast<std::size_t>(padding), u' ').append(prefix).append(body);
    }
}

std::u16string Digits(unsigned long long value, unsigned base, bool upper) {
    const char16_t* digits = upper ? u"0123456789ABCDEF" : u"0123456789abcdef";
    std::u16string text;
    // The loop runs at least once, so 0 gives "0". Digits come out lowest first and are reversed
    // afterwards.
    do {
        text.push_back(digits[value % base]);
        value /= base;
    } while (value != 0);
    std::reverse(text.begin(), text.end());
    return text;
}

// Splits the number into a prefix (sign or 0x) and its digits. The conversion is taken by value
// because a precision switches its zero padding off.
void AppendNumber(std::u16string& out, Conversion conversion, const FormatArgument& argument) {
    if (argument.kind == FormatArgument::Kind::text)
        ThrowInvalidArgException();
    const bool isSigned = conversion.kind == u'd' || conversion.kind == u'i';
    unsigned long long magnitude = 0;
    std::u16string prefix;
    if (argument.kind == FormatArgument::Kind::signedNumber) {
        const long long value = argument.signedValue;
        if (isSigned) {
            // Negating in unsigned arithmetic also works for the lowest 64-bit value, whose
            // magnitude does not fit a signed one.
            magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                  : static_cast<unsigned long long>(value);
            if (value < 0)
                prefix = u"-";
        } else {
            // Negative numbers print as their 32-bit pattern unless they need 64 bits, as the C
            // runtime does for an int passed to %u or %x.
            magnitude = static_cast<unsigned long long>(value);
            // So -1 with %x prints ffffffff, while -5000000000 keeps all 64 bits.
            if (value >= INT32_MIN && value < 0)
                magnitude &= 0xFFFFFFFFULL;
        }
    } else {
        magnitude = argument.unsignedValue;
    }
    // A minus sign is already in the prefix and stays; otherwise plus wins over space. %u, %x and
    // %o never get a sign.
    if (prefix.empty() && isSigned) {
        if (conversion.plusSign)
            prefix = u"+";
        else if (conversion.spaceSign)
            prefix = u" ";
    }
    unsigned base = 10;
    if (conversion.kind == u'x' || conversion.kind == u'X')
        base = 16;
    else if (conversion.kind == u'o')
        base = 8;
    std::u16string body = Digits(magnitude, base, conversion.kind == u'X');
    // Precision is the least number of digits: 42 with "%.5d" gives 00042. Once it is given, the
    // width is filled with spaces, as in C.
    if (conversion.precision >= 0) {
        if (conversion.precision == 0 && magnitude == 0)
            body.clear();
        if (static_cast<int>(body.size()) < conversion.precision)
            body.insert(0, static_cast<std::size_t>(conversion.precision) - body.size(), u'0');
        conversion.zeroPad = false;
    }
    // Zero gets no 0x. The octal form adds a 0 only when the precision has not already put one in
    // front; the body cannot be empty here, as the magnitude is not 0.
    if (conversion.alternate && magnitude != 0) {
        if (base == 16)
            prefix += conversion.kind == u'X' ? u"0X" : u"0x";
        else if (base == 8 && body.front() != u'0')
            body.insert(0, 1, u'0');
    }
    AppendPadded(out, conversion, prefix, body);
}

// Copies plain text and replaces each conversion with the next argument, left to right. Too few
// arguments throw, extra ones are ignored. Output made before a throw stays in out, which is why
// callers pass a temporary.
void AppendFormatted(std::u16string& out, LPCWSTR format,
                     std::initializer_list<FormatArgument> arguments) {
    if (!format)
        ThrowInvalidArgException();
    const FormatArgument* next = arguments.begin();
    auto take = [&]() -> const FormatArgument& {
        if (next == arguments.end())
            ThrowInvalidArgException();
        return *next++;
    };
    for (const WCHAR* cursor = format; *cursor;) {
        if (*cursor != u'%') {
            out.push_back(*cursor++);
            continue;
        }
        ++cursor;
        if (*cursor == u'%') {
            out.push_back(u'%');
            ++cursor;
            continue;
        }
        Conversion conversion;
        // Flags may come in any order and may repeat. A 0 at this point is a flag, so "%08d" reads
        // as zero padding with width 8.
        for (;; ++cursor) {
            if (*cursor == u'-')
                conversion.leftAlign = true;
            else if (*cursor == u'+')
                conversion.plusSign = true;
            else if (*cursor == u' ')
                conversion.spaceSign = true;
            else if (*cursor == u'0')
                conversion.zeroPad = true;
            else if (*cursor == u'#')
                conversion.alternate = true;
            else
                break;
        }
        // Only digits are read as width or precision. A * ends up as the conversion kind and
        // throws in the default case.
        while (*cursor >= u'0' && *cursor <= u'9')
            conversion.width = conversion.width * 10 + (*cursor++ - u'0');
        if (*cursor == u'.') {
            ++cursor;
            // A dot without digits means precision 0, so "%.s" prints no text.
            conversion.precision = 0;
            while (*cursor >= u'0' && *cursor <= u'9')
                conversion.precision = conversion.precision * 10 + (*cursor++ - u'0');
        }
        // Length modifiers only say how wide the argument is; the argument knows that itself.
        while (*cursor == u'h' || *cursor == u'l' || *cursor == u'L' || *cursor == u'z' ||
               *cursor == u'j' || *cursor == u't' || *cursor == u'w')
            ++cursor;
        // The tests stop at the first mismatch, so nothing past the format's NUL is read.
        if (cursor[0] == u'I' && cursor[1] == u'6' && cursor[2] == u'4')
            cursor += 3;
        conversion.kind = *cursor;
        // The format ended inside a conversion, as "50%" does.
        if (conversion.kind == 0)
            ThrowInvalidArgException();
        ++cursor;
        switch (conversion.kind) {
        case u'd':
        case u'i':
        case u'u':
        case u'x':
        case u'X':
        case u'o':
            AppendNumber(out, conversion, take());
            break;
        case u'c': {
            const FormatArgument& argument = take();
            if (argument.kind == FormatArgument::Kind::text)
                ThrowInvalidArgException();
            const auto code = argument.kind == FormatArgument::Kind::signedNumber
                                  ? static_cast<unsigned long long>(argument.signedValue)
                                  : argument.unsignedValue;
            // Only the low 16 bits are kept, so one conversion gives one code unit.
            const WCHAR character = static_cast<WCHAR>(code);
            conversion.zeroPad = false;
            AppendPadded(out, conversion, {}, std::u16string_view(&character, 1));
            break;
        }
        // Both letters take the same wide text. Precision is the most units to print: "%.3s" of
        // "folder" gives "fol".
        case u's':
        case u'S': {
            const FormatArgument& argument = take();
            if (argument.kind != FormatArgument::Kind::text)
                ThrowInvalidArgException();
            std::u16string_view text = argument.textValue;
            if (conversion.precision >= 0 &&
                text.size() > static_cast<std::size_t>(conversion.precision))
                text = text.substr(0, static_cast<std::size_t>(conversion.precision));
            // Text is padded with spaces even when the 0 flag is given.
            conversion.zeroPad = false;
            AppendPadded(out, conversion, {}, text);
            break;
        }
        // Unsupported kinds, %f and %p among them, throw instead of being copied to the output.
        default:
            ThrowInvalidArgException();
        }
    }
}

} // namespace

// A null string prints as "(null)" and does not throw.
FormatArgument::FormatArgument(LPCWSTR value)
    : kind(Kind::text), textValue(value ? std::u16string_view(value) : u"(null)") {}

FormatArgument::FormatArgument(const CString& value)
    : kind(Kind::text), textValue(value.AsU16String()) {}

// Returns the difference of the first folded units that differ, so callers may rely on its sign
// only: "file10" against "File2" gives '1' - '2' = -1. When one string is the start of the other,
// the shorter comes first.
int WideCompareNoCase(LPCWSTR left, LPCWSTR right) {
    const std::u16string_view a = ViewOf(left);
    const std::u16string_view b = ViewOf(right);
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t index = 0; index < common; ++index) {
        const int difference = static_cast<int>(FoldNoCase(a[index])) - FoldNoCase(b[index]);
        if (difference != 0)
            return difference;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Skips leading white space, takes one optional sign and stops at the first character that is not
// a digit: " -12px" gives -12. Text without digits gives 0.
int WideToInteger(LPCWSTR text) {
    if (!text)
        return 0;
    const auto isSpace = [](WCHAR character) {
        return character == u' ' || (character >= u'\t' && character <= u'\r');
    };
    while (isSpace(*text))
        ++text;
    const bool negative = *text == u'-';
    if (*text == u'-' || *text == u'+')
        ++text;
    // Gathered as a negative number, whose range is the larger one.
    constexpr long long lowest = std::numeric_limits<int>::min();
    long long value = 0;
    // Holding the value at one below the lowest int keeps long digit runs from overflowing.
    // "99999999999" stops at -2147483649, is negated and then clamped to 2147483647.
    for (; *text >= u'0' && *text <= u'9'; ++text)
        value = std::max(value * 10 - (*text - u'0'), lowest - 1);
    if (!negative)
        value = -value;
    return static_cast<int>(std::clamp<long long>(value, lowest, std::numeric_limits<int>::max()));
}

CString::CString(LPCWSTR source) : text(ViewOf(source)) {}

namespace {

// A null source is accepted only with length 0. The length is taken as given, so NULs inside it
// become part of the string.
std::u16string_view CheckedView(LPCWSTR source, int length) {
    if (length < 0 || (!source && length > 0))
        ThrowInvalidArgException();
    return length > 0 ? std::u16string_view(source, static_cast<std::size_t>(length))
                      : std::u16string_view();
}

} // namespace

CString::CString(LPCWSTR source, int length) : text(CheckedView(source, length)) {}

// A negative repeat count gives an empty string.
CString::CString(WCHAR character, int repeat)
    : text(static_cast<std::size_t>(std::max(repeat, 0)), character) {}

CString& CString::operator=(LPCWSTR other) {
    const std::u16string_view view = ViewOf(other);
    // Made afresh unless it fits a heap buffer already here: cheaper than replacing in place, and
    // the source (which may lie in this string) is read before the old buffer goes.
    constexpr std::size_t smallCapacity = std::u16string().capacity();
    if (view.size() > text.capacity() || text.capacity() <= smallCapacity)
        text = std::u16string(view);
    else
        text = view;
    return *this;
}

CString& CString::operator=(WCHAR character) {
    text.assign(1, character);
    return *this;
}

// The index must be below the length; asking for the terminating NUL throws too.
WCHAR CString::GetAt(int index) const {
    if (index < 0 || index >= GetLength())
        ThrowInvalidArgException();
    return text[static_cast<std::size_t>(index)];
}

void CString::SetAt(int index, WCHAR character) {
    if (index < 0 || index >= GetLength())
        ThrowInvalidArgException();
    text[static_cast<std::size_t>(index)] = character;
}

CString& CString::operator+=(const CString& other) {
    text += other.text;
    return *this;
}

// A null pointer adds nothing.
CString& CString::operator+=(LPCWSTR other) {
    text += ViewOf(other);
    return *this;
}

CString& CString::operator+=(WCHAR character) {
    text.push_back(character);
    return *this;
}

CString operator+(const CString& left, const CString& right) {
    return CString(left.text + right.text);
}

CString operator+(const CString& left, LPCWSTR right) {
    CString result(left);
    result += right;
    return result;
}

CString operator+(LPCWSTR left, const CString& right) {
    CString result(left);
    result += right;
    return result;
}

CString operator+(const CString& left, WCHAR right) {
    CString result(left);
    result += right;
    return result;
}

CString operator+(WCHAR left, const CString& right) {
    CString result(left);
    result += right;
    return result;
}

// Compares code unit values, so case matters, and gives exactly -1, 0 or 1. This string counts in
// full, even past a NUL inside it, while the other ends at its first NUL.
int CString::Compare(LPCWSTR other) const {
    return Sign(std::u16string_view(text).compare(ViewOf(other)));
}

// Unlike Compare, this stops at a NUL inside this string as well, and its result is not reduced to
// -1, 0 or 1.
int CString::CompareNoCase(LPCWSTR other) const {
    return WideCompareNoCase(text.c_str(), other);
}

CString CString::Left(int count) const {
    return CString(text.substr(0, static_cast<std::size_t>(std::clamp(count, 0, GetLength()))));
}

CString CString::Mid(int first) const {
    // The whole length is more than can be left after first; the other Mid cuts it down.
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const {
    // The start is clamped first because the room for count depends on it: Mid(4, 10) of "folder"
    // becomes start 4, count 2, "er". A negative start becomes 0 without shortening the count.
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

CString CString::Right(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CString(text.substr(static_cast<std::size_t>(GetLength() - count)));
}

int CString::Find(WCHAR character, int start) const {
    // A start equal to the length is allowed and simply finds no character.
    if (start < 0 || start > GetLength())
        return -1;
    const auto found = text.find(character, static_cast<std::size_t>(start));
    return found == std::u16string::npos ? -1 : static_cast<int>(found);
}

// An empty part is found at start itself, even at the end of the string, whereas a null part
// throws.
int CString::Find(LPCWSTR part, int start) const {
    if (!part)
        ThrowInvalidArgException();
    if (start < 0 || start > GetLength())
        return -1;
    const auto found = text.find(part, static_cast<std::size_t>(start));
    return found == std::u16string::npos ? -1 : static_cast<int>(found);
}

int CString::ReverseFind(WCHAR character) const {
    const auto found = text.rfind(character);
    return found == std::u16string::npos ? -1 : static_cast<int>(found);
}

// Uses the same folding as WideCompareNoCase, so two strings without NULs that compare equal there
// become identical here.
CString& CString::MakeLower() {
    std::transform(text.begin(), text.end(), text.begin(), FoldNoCase);
    return *this;
}

CString& CString::MakeUpper() {
    std::transform(text.begin(), text.end(), text.begin(), UpperAscii);
    return *this;
}

CString& CString::Trim() {
    // The right end goes first, so that TrimLeft has fewer units to move.
    return TrimRight().TrimLeft();
}

CString& CString::TrimLeft() {
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), IsWhiteSpace));
    return *this;
}

CString& CString::TrimRight() {
    // The base of the reverse iterator lies just after the last unit to keep: index 2 for "ab  ".
    // For a string of white space only it is the beginning, and everything goes.
    text.erase(std::find_if_not(text.rbegin(), text.rend(), IsWhiteSpace).base(), text.end());
    return *this;
}

int CString::Replace(WCHAR oldCharacter, WCHAR newCharacter) {
    int count = 0;
    for (WCHAR& character : text) {
        if (character == oldCharacter) {
            character = newCharacter;
            ++count;
        }
    }
    return count;
}

// An index out of range is moved to the nearer end. The new length is returned, also when a null
// part inserts nothing.
int CString::Insert(int index, LPCWSTR part) {
    index = std::clamp(index, 0, GetLength());
    text.insert(static_cast<std::size_t>(index), ViewOf(part));
    return GetLength();
}

int CString::Delete(int index, int count) {
    // An index outside the string deletes nothing. A count that reaches past the end is cut there
    // by erase.
    if (index >= 0 && index < GetLength() && count > 0)
        text.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
    return GetLength();
}

// Grows the string's length itself, filling with NULs, so GetLength reports the larger size until
// ReleaseBuffer is called. With "abc", GetBuffer(260) makes the length 260; after the caller
// writes "xy" and a NUL, ReleaseBuffer(-1) brings it to 2. A smaller minLength does not shorten
// the string.
LPWSTR CString::GetBuffer(int minLength) {
    if (minLength > GetLength())
        text.resize(static_cast<std::size_t>(minLength));
    return text.data();
}

// Sets the exact length, so a longer string is cut and a shorter one filled with NULs.
LPWSTR CString::GetBufferSetLength(int length) {
    if (length < 0)
        ThrowInvalidArgException();
    text.resize(static_cast<std::size_t>(length));
    return text.data();
}

// A negative length means up to the first NUL, or the whole string when there is none. A given
// length can shorten the string but not extend it.
void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0) {
        const auto end = text.find(u'\0');
        if (end != std::u16string::npos)
            text.resize(end);
    } else {
        text.resize(std::min(static_cast<std::size_t>(newLength), text.size()));
    }
}

void CString::FormatList(LPCWSTR format, std::initializer_list<FormatArgument> arguments) {
    // Built apart from the string, so arguments may refer to this string's own text, and a format
    // that throws leaves it unchanged.
    std::u16string result;
    AppendFormatted(result, format, arguments);
    text = std::move(result);
}

void CString::AppendFormatList(LPCWSTR format, std::initializer_list<FormatArgument> arguments) {
    // Works on a copy for the same reasons: a failed format must not leave half its output
    // appended.
    std::u16string result = text;
    AppendFormatted(result, format, arguments);
    text = std::move(result);
}
