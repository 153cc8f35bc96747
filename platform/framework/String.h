#pragma once
// The framework's wide string: UTF-16 text in a std::u16string, with the operations the system's
// code uses. Indices and lengths are in UTF-16 code units. Case operations and the
// case-insensitive comparison fold only the ASCII letters A to Z, as the C runtime's wide
// functions do in their default locale; every other character compares exactly.

#include <compare>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/win/BaseTypes.h"

class CString;

// One argument of CString::Format: a number, a character or a text. Made implicitly from the
// arguments given to Format, so the types are known when the format is read.
class FormatArgument {
public:
    enum class Kind { signedNumber, unsignedNumber, text };

    template <typename Number>
    requires(std::is_integral_v<Number> || std::is_enum_v<Number>) FormatArgument(Number value) {
        if constexpr (std::is_enum_v<Number>) {
            using Underlying = std::underlying_type_t<Number>;
            *this = FormatArgument(static_cast<Underlying>(value));
        } else if constexpr (std::is_signed_v<Number>) {
            kind = Kind::signedNumber;
            signedValue = static_cast<long long>(value);
        } else {
            kind = Kind::unsignedNumber;
            unsignedValue = static_cast<unsigned long long>(value);
        }
    }
    FormatArgument(LPCWSTR value);
    FormatArgument(LPWSTR value) : FormatArgument(static_cast<LPCWSTR>(value)) {}
    FormatArgument(const CString& value);
    FormatArgument(const std::u16string& value) : kind(Kind::text), textValue(value) {}
    FormatArgument(std::u16string_view value) : kind(Kind::text), textValue(value) {}

    Kind kind = Kind::signedNumber;
    long long signedValue = 0;
    unsigned long long unsignedValue = 0;
    std::u16string_view textValue;
};

class CString {
public:
    CString() = default;
    // A null pointer makes the empty string.
    CString(LPCWSTR text);
    CString(LPCWSTR text, int length);
    explicit CString(WCHAR character, int repeat = 1);
    CString(const std::u16string& text) : text(text) {}
    CString(std::u16string&& text) : text(std::move(text)) {}
    explicit CString(std::u16string_view text) : text(text) {}

    CString& operator=(LPCWSTR other);
    CString& operator=(WCHAR character);

    operator LPCWSTR() const { return text.c_str(); }
    LPCWSTR GetString() const { return text.c_str(); }
    const std::u16string& AsU16String() const { return text; }
    std::u16string& AsU16String() { return text; }

    int GetLength() const { return static_cast<int>(text.size()); }
    bool IsEmpty() const { return text.empty(); }
    void Empty() { text.clear(); }

    // An index outside the string throws CInvalidArgException.
    WCHAR GetAt(int index) const;
    WCHAR operator[](int index) const { return GetAt(index); }
    void SetAt(int index, WCHAR character);

    CString& operator+=(const CString& other);
    CString& operator+=(LPCWSTR other);
    CString& operator+=(WCHAR character);

    friend CString operator+(const CString& left, const CString& right);
    friend CString operator+(const CString& left, LPCWSTR right);
    friend CString operator+(LPCWSTR left, const CString& right);
    friend CString operator+(const CString& left, WCHAR right);
    friend CString operator+(WCHAR left, const CString& right);

    bool operator==(const CString& other) const { return text == other.text; }
    bool operator==(LPCWSTR other) const { return Compare(other) == 0; }
    std::strong_ordering operator<=>(const CString& other) const { return text <=> other.text; }
    std::strong_ordering operator<=>(LPCWSTR other) const { return Compare(other) <=> 0; }

    // Code-unit order: negative, zero or positive. A null pointer compares as the empty string.
    int Compare(LPCWSTR other) const;
    // Only A-Z fold (to a-z before comparing, so "_" sorts before "A"); accented and other
    // non-ASCII letters must match exactly.
    int CompareNoCase(LPCWSTR other) const;

    // Counts below zero take nothing, counts past the end take the rest.
    CString Left(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Right(int count) const;

    // The index found, or -1.
    int Find(WCHAR character, int start = 0) const;
    int Find(LPCWSTR part, int start = 0) const;
    int ReverseFind(WCHAR character) const;

    CString& MakeLower();
    CString& MakeUpper();
    // White space: space, tab, line feed, vertical tab, form feed and carriage return.
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();

    int Replace(WCHAR oldCharacter, WCHAR newCharacter);
    int Insert(int index, LPCWSTR part);
    int Delete(int index, int count = 1);

    // Direct writing: the buffer holds at least minLength characters (grown with NULs) and stays
    // valid until ReleaseBuffer, which takes the length from the first NUL (-1) or as given.
    LPWSTR GetBuffer(int minLength = 0);
    LPWSTR GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    // printf-style: %d %i %u %x %X %o %c %s %ls %S %%, with the flags - + space 0 #, a width
    // and a precision. %s, %ls and %S all take wide text (a CString, an LPCWSTR or a
    // std::u16string); %c takes a character or a number. A missing argument or one of the
    // wrong kind throws CInvalidArgException.
    template <typename... Arguments>
    void Format(LPCWSTR format, const Arguments&... arguments) {
        FormatList(format, {FormatArgument(arguments)...});
    }
    template <typename... Arguments>
    void AppendFormat(LPCWSTR format, const Arguments&... arguments) {
        AppendFormatList(format, {FormatArgument(arguments)...});
    }
    void FormatList(LPCWSTR format, std::initializer_list<FormatArgument> arguments);
    void AppendFormatList(LPCWSTR format, std::initializer_list<FormatArgument> arguments);

    // The string resource with this id (RegisterStringResource); FALSE, and empty, when absent.
    BOOL LoadString(UINT id);

private:
    std::u16string text;
};

// The C runtime's case-insensitive wide comparison in its default locale: A-Z fold to a-z,
// nothing else folds. Null pointers compare as empty strings.
int WideCompareNoCase(LPCWSTR left, LPCWSTR right);
// The folding of that comparison, one code unit at a time.
constexpr WCHAR FoldNoCase(WCHAR character) {
    return character >= u'A' && character <= u'Z' ? static_cast<WCHAR>(character + 32) : character;
}
// The C runtime's wide-to-integer conversion: leading white space skipped, an optional sign,
// then decimal digits up to the first other character; 0 when there are none (or for null).
// Values beyond an int's range give INT_MAX or INT_MIN.
int WideToInteger(LPCWSTR text);

template <>
struct std::hash<CString> {
    std::size_t operator()(const CString& value) const noexcept {
        return std::hash<std::u16string>()(value.AsU16String());
    }
};
