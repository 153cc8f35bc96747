/*
 * Orders two byte-string names by walking them side by side in up to three passes, stopping at the
 * first that finds a difference. The first pass ignores case, the second respects it, and the last
 * compares raw bytes. In the two natural passes a shared plain stem is skipped, digit runs that
 * meet are compared as numbers, and other characters are compared by code point. Both positions
 * move only past text already found equal, so neither can stop inside a digit run or a decoded
 * character.
 */
#include "platform/shellapi/NaturalOrder.h"

#include <QChar>

#include <cstring>

namespace {

bool IsDigit(unsigned char byte) {
    return byte >= '0' && byte <= '9';
}

// The code point at `at` and its length; an invalid byte stands for itself in the escape range
// that FileNameText uses, so it sorts after the letters and stays apart from them.
char32_t DecodeAt(std::string_view text, size_t at, size_t* length) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    *length = 1;
    if (lead < 0x80)
        return lead;
    size_t count;
    char32_t code;
    if ((lead & 0xE0) == 0xC0) {
        count = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        count = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        count = 4;
        code = lead & 0x07;
    } else {
        return 0xDC00 + lead;
    }
    // Must precede the loop, which would otherwise read past the end of a name cut off inside a
    // sequence.
    if (at + count > text.size())
        return 0xDC00 + lead;
    for (size_t i = 1; i < count; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0xDC00 + lead;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // Indexed by sequence length. Overlong forms are refused (C0 80 gives 0, below 0x80), and so
    // are surrogates: ED B2 80 would give 0xDC80, the value that stands for a stray byte 0x80. A
    // refused sequence leaves the length at 1, so decoding resumes at the very next byte.
    static constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < minimum[count] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0xDC00 + lead;
    *length = count;
    return code;
}

char32_t Fold(char32_t code) {
    if (code < 0x80)
        return (code >= 'A' && code <= 'Z') ? code + ('a' - 'A') : code;
    return QChar::toCaseFolded(code);
}

// Compares two digit runs as numbers: leading zeros do not count. Advances both positions.
int CompareNumbers(std::string_view first, size_t& i, std::string_view second, size_t& j) {
    while (i < first.size() && first[i] == '0')
        ++i;
    while (j < second.size() && second[j] == '0')
        ++j;
    size_t endFirst = i;
    while (endFirst < first.size() && IsDigit(first[endFirst]))
        ++endFirst;
    size_t endSecond = j;
    while (endSecond < second.size() && IsDigit(second[endSecond]))
        ++endSecond;
    // With zeros skipped, the longer run is the larger number: "007" against "10" is one digit
    // against two. Nothing is converted to an integer, so long runs cannot overflow. Runs of zeros
    // alone have length 0 and are equal.
    const size_t lengthFirst = endFirst - i;
    const size_t lengthSecond = endSecond - j;
    int result = 0;
    if (lengthFirst != lengthSecond) {
        result = lengthFirst < lengthSecond ? -1 : 1;
    } else {
        const int digits =
            lengthFirst ? std::memcmp(first.data() + i, second.data() + j, lengthFirst) : 0;
        result = digits < 0 ? -1 : (digits > 0 ? 1 : 0);
    }
    i = endFirst;
    j = endSecond;
    return result;
}

// Identical ASCII bytes other than digits compare equal in either pass, and stopping before a
// digit or a non-ASCII byte keeps digit runs and code points whole: siblings often share a stem.
size_t CommonPlainPrefix(std::string_view first, std::string_view second) {
    // For "photo12" and "photo100" this returns 5. Stopping at 6 would compare 2 with 00 and put
    // "photo12" last.
    const size_t limit = first.size() < second.size() ? first.size() : second.size();
    size_t at = 0;
    while (at < limit && first[at] == second[at]) {
        const auto byte = static_cast<unsigned char>(first[at]);
        if (byte >= 0x80 || IsDigit(byte))
            break;
        ++at;
    }
    return at;
}

int NaturalCompare(std::string_view first, std::string_view second, bool foldCase) {
    size_t i = CommonPlainPrefix(first, second);
    size_t j = i;
    while (i < first.size() && j < second.size()) {
        const auto a = static_cast<unsigned char>(first[i]);
        const auto b = static_cast<unsigned char>(second[j]);
        if (IsDigit(a) && IsDigit(b)) {
            // On a tie both positions are already past their runs, so the loop still advances.
            if (const int numbers = CompareNumbers(first, i, second, j))
                return numbers;
            continue;
        }
        if (a < 0x80 && b < 0x80) {
            // The common case: plain ASCII, one byte each.
            const char32_t ca = foldCase ? Fold(a) : a;
            const char32_t cb = foldCase ? Fold(b) : b;
            if (ca != cb)
                return ca < cb ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        size_t lengthA;
        size_t lengthB;
        char32_t ca = DecodeAt(first, i, &lengthA);
        char32_t cb = DecodeAt(second, j, &lengthB);
        if (foldCase) {
            ca = Fold(ca);
            cb = Fold(cb);
        }
        if (ca != cb)
            return ca < cb ? -1 : 1;
        i += lengthA;
        j += lengthB;
    }
    // One name has run out; the one with text left sorts later, "file" before "file2".
    const bool firstLeft = i < first.size();
    const bool secondLeft = j < second.size();
    if (firstLeft == secondLeft)
        return 0;
    return firstLeft ? 1 : -1;
}

} // namespace

int CompareNaturalNames(std::string_view first, std::string_view second) {
    // Case decides only between names that otherwise tie: "file2" precedes "File10", yet "Notes"
    // precedes "notes".
    if (const int folded = NaturalCompare(first, second, true))
        return folded;
    if (const int cased = NaturalCompare(first, second, false))
        return cased;
    // Reached when only leading zeros differ, or nothing does: "a01" precedes "a1" by bytes, and
    // "0" precedes "00" by length.
    const size_t common = first.size() < second.size() ? first.size() : second.size();
    if (const int bytes = common ? std::memcmp(first.data(), second.data(), common) : 0)
        return bytes < 0 ? -1 : 1;
    if (first.size() != second.size())
        return first.size() < second.size() ? -1 : 1;
    return 0;
}
