#include "platform/shellapi/formats/NaturalOrder.h"

#include <QChar>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/formats/NameCollation.h"

namespace {

bool IsDigit(unsigned char byte) {
    return byte >= '0' && byte <= '9';
}

// A dot folds below every other character but the control character 1, which it ties with:
// the stem comes first.
unsigned char FoldAscii(unsigned char byte) {
    if (byte == '.')
        return 1;
    return (byte >= 'A' && byte <= 'Z') ? byte + ('a' - 'A') : byte;
}

char32_t Fold(char32_t code) {
    if (code < 0x80)
        return FoldAscii(static_cast<unsigned char>(code));
    return QChar::toCaseFolded(code);
}

// Compares two digit runs as numbers: leading zeros do not count. Advances both positions past
// the runs.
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
    int result = 0;
    if (endFirst - i != endSecond - j) {
        result = endFirst - i < endSecond - j ? -1 : 1;
    } else {
        for (size_t k = 0; k < endFirst - i; ++k) {
            if (first[i + k] != second[j + k]) {
                result = first[i + k] < second[j + k] ? -1 : 1;
                break;
            }
        }
    }
    i = endFirst;
    j = endSecond;
    return result;
}

// The length of the bytes both names share. Siblings often share a long stem, so the bytes are
// compared a word at a time.
size_t SharedLength(std::string_view first, std::string_view second) {
    const size_t limit = first.size() < second.size() ? first.size() : second.size();
    size_t at = 0;
    if constexpr (std::endian::native == std::endian::little) {
        while (at + sizeof(std::uint64_t) <= limit) {
            std::uint64_t a;
            std::uint64_t b;
            std::memcpy(&a, first.data() + at, sizeof a);
            std::memcpy(&b, second.data() + at, sizeof b);
            if (a != b)
                return at + static_cast<size_t>(std::countr_zero(a ^ b)) / 8;
            at += sizeof a;
        }
    }
    while (at < limit && first[at] == second[at])
        ++at;
    return at;
}

// The walk's end: a name that goes on comes after; then case, then the bytes decide.
int CompareEnds(std::string_view first, size_t i, std::string_view second, size_t j, int cased) {
    const bool firstLeft = i < first.size();
    const bool secondLeft = j < second.size();
    if (firstLeft != secondLeft)
        return firstLeft ? 1 : -1;
    if (cased)
        return cased;
    const size_t common = first.size() < second.size() ? first.size() : second.size();
    if (const int bytes = common ? std::memcmp(first.data(), second.data(), common) : 0)
        return bytes < 0 ? -1 : 1;
    if (first.size() != second.size())
        return first.size() < second.size() ? -1 : 1;
    return 0;
}

// One step of the walk over two ASCII bytes: a digit run each, or one byte each. Non-zero when
// the step decides; `cased` keeps the first difference in case seen on the way.
[[gnu::always_inline]] inline int AsciiStep(std::string_view first, size_t& i,
                                            std::string_view second, size_t& j, int& cased) {
    const auto a = static_cast<unsigned char>(first[i]);
    const auto b = static_cast<unsigned char>(second[j]);
    if (IsDigit(a) && IsDigit(b))
        return CompareNumbers(first, i, second, j);
    if (a != b) {
        const unsigned char fa = FoldAscii(a);
        const unsigned char fb = FoldAscii(b);
        if (fa != fb)
            return fa < fb ? -1 : 1;
        if (!cased)
            cased = a < b ? -1 : 1;
    }
    ++i;
    ++j;
    return 0;
}

// The walk on from `i` and `j`, over code points of any kind: names that are not plain ASCII,
// kept apart so that the ASCII walk stays lean.
[[gnu::noinline]] int CompareFrom(std::string_view first, size_t i, std::string_view second,
                                  size_t j, int cased) {
    while (i < first.size() && j < second.size()) {
        const auto a = static_cast<unsigned char>(first[i]);
        const auto b = static_cast<unsigned char>(second[j]);
        if (a < 0x80 && b < 0x80) {
            if (const int step = AsciiStep(first, i, second, j, cased))
                return step;
            continue;
        }
        size_t lengthA;
        size_t lengthB;
        const char32_t ca = DecodeFileNameAt(first, i, &lengthA);
        const char32_t cb = DecodeFileNameAt(second, j, &lengthB);
        if (ca != cb) {
            const char32_t fa = Fold(ca);
            const char32_t fb = Fold(cb);
            if (fa != fb)
                return fa < fb ? -1 : 1;
            if (!cased)
                cased = ca < cb ? -1 : 1;
        }
        i += lengthA;
        j += lengthB;
    }
    return CompareEnds(first, i, second, j, cased);
}

// One walk decides all three orders: the first folded difference decides; the first difference
// in case, seen on the way, breaks a folded tie; the bytes break the rest (leading zeros).
int CompareInCodePointOrder(std::string_view first, std::string_view second) {
    // The shared bytes compare equal in every order; the walk starts where they end, or where a
    // step that may go on past them begins.
    size_t i = SharedLength(first, second);
    size_t j = i;
    int cased = 0;
    if (i > 0 && IsDigit(first[i - 1])) {
        // Inside a digit run (a digit always starts a step of its own). After a shared
        // significant digit both numbers' digits line up: the longer rest is the larger number,
        // else the first byte that differs decides. After shared zeros only, the zeros go on
        // being skipped. The nearest significant digit back is usually the one before.
        bool significant = false;
        for (size_t k = i; k > 0 && IsDigit(first[k - 1]) && !significant; --k)
            significant = first[k - 1] != '0';
        if (significant) {
            size_t end = i;
            while (end < first.size() && end < second.size() && IsDigit(first[end]) &&
                   IsDigit(second[end]))
                ++end;
            const bool firstLonger = end < first.size() && IsDigit(first[end]);
            const bool secondLonger = end < second.size() && IsDigit(second[end]);
            if (firstLonger != secondLonger)
                return firstLonger ? 1 : -1;
            if (end > i) // both go on with digits, so they differ at i
                return static_cast<unsigned char>(first[i]) < static_cast<unsigned char>(second[i])
                           ? -1
                           : 1;
        } else if (const int numbers = CompareNumbers(first, i, second, j)) {
            return numbers;
        }
    } else {
        // Back to the start of a code point: a step never spans an ASCII byte.
        while (i > 0 && static_cast<unsigned char>(first[i - 1]) >= 0x80)
            --i;
        j = i;
    }
    while (i < first.size() && j < second.size()) {
        const auto a = static_cast<unsigned char>(first[i]);
        const auto b = static_cast<unsigned char>(second[j]);
        if (a >= 0x80 || b >= 0x80)
            return CompareFrom(first, i, second, j, cased);
        if (const int step = AsciiStep(first, i, second, j, cased))
            return step;
    }
    return CompareEnds(first, i, second, j, cased);
}

} // namespace

int CompareNaturalNames(std::string_view first, std::string_view second) {
    if (const NameCollation* collation = NameCollation::Active()) {
        int result;
        if (collation->Compare(first, second, &result))
            return result;
    }
    return CompareInCodePointOrder(first, second);
}

namespace {

constexpr size_t largestKeyedRun = 0x1FFFFF;

// Names are read a word at a time where the bytes' order allows: byte `at` lowest.
constexpr bool wordSteps = std::endian::native == std::endian::little;
constexpr std::uint64_t everyByte = 0x0101010101010101;
constexpr std::uint64_t highBits = 0x80 * everyByte;

// The high bit of each ASCII byte of the word that lies in [low, high] (at most 0x7F): the sums
// never carry into the next byte.
std::uint64_t BytesInRange(std::uint64_t word, unsigned char low, unsigned char high) {
    const std::uint64_t ascii = word & ~highBits;
    const std::uint64_t atLeastLow = ascii + (0x80 - low) * everyByte;
    const std::uint64_t aboveHigh = ascii + (0x7F - high) * everyByte;
    return atLeastLow & ~aboveHigh & ~word & highBits;
}

// The eight name bytes from `at` (inside the name), zeros past its end; the name has at least
// eight bytes.
std::uint64_t WordAt(const char* text, size_t size, size_t at) {
    std::uint64_t word;
    if (at + sizeof word <= size) {
        std::memcpy(&word, text + at, sizeof word);
        return word;
    }
    std::memcpy(&word, text + size - sizeof word, sizeof word);
    return word >> (8 * (at + sizeof word - size));
}

// The index of the lowest byte with its high bit set; 8 for none.
size_t FirstMarkedByte(std::uint64_t marks) {
    return static_cast<size_t>(std::countr_zero(marks)) / 8;
}

// The key holds the walk's three orders one after the other, each deciding only where the
// earlier ones tie:
//   folded: per step a token: a digit run as '0', its count of significant digits and those
//           digits; any other code point folded. Then a 0 byte, below every token, so that a
//           name that goes on comes after. A digit run's '0' meets another token only where the
//           walk compares one digit with a code point that is no digit (none folds to one): both
//           then order as the digit does.
//   cased:  the code points of the steps that are not digit runs, as they stand. Where the
//           folded tokens tie the steps line up, so the first difference is the walk's first
//           difference in case.
//   bytes:  the name itself; what ties before differs only in leading zeros.
bool AppendCodePointSortKey(std::string_view name, std::string* key) {
    const size_t size = name.size();
    const char* const text = name.data();
    const bool words = wordSteps && size >= sizeof(std::uint64_t);
    const size_t start = key->size();
    // Each of the first two orders takes at most three bytes per name byte, and a word store
    // reaches at most `slack` bytes past that; the cased order goes behind the folded one's room
    // and moves down at the end.
    constexpr size_t slack = 16;
    key->resize(start + 7 * size + 2 * slack);
    char* const begin = key->data() + start;
    char* folded = begin;
    char* const casedBegin = begin + 3 * size + slack;
    char* cased = casedBegin;
    for (size_t at = 0; at < size;) {
        if (words) {
            // Most of a name is ASCII letters and marks: eight at a time up to the next digit,
            // dot, other byte or NUL.
            const std::uint64_t word = WordAt(text, size, at);
            const std::uint64_t stops = BytesInRange(word, '0', '9') | BytesInRange(word, 0, 0) |
                                        BytesInRange(word, '.', '.') | (word & highBits);
            const size_t plain = std::min(FirstMarkedByte(stops), size - at);
            if (plain > 0) {
                const std::uint64_t lower = word | (BytesInRange(word, 'A', 'Z') >> 2);
                std::memcpy(folded, &lower, sizeof lower);
                std::memcpy(cased, &word, sizeof word);
                folded += plain;
                cased += plain;
                at += plain;
                continue;
            }
        }
        const auto byte = static_cast<unsigned char>(text[at]);
        if (IsDigit(byte)) {
            size_t significant = at;
            while (significant < size && text[significant] == '0')
                ++significant;
            size_t end = significant;
            if (words) {
                // Past the end the word holds zeros, which are no digits.
                while (end < size) {
                    const size_t digits = FirstMarkedByte(
                        ~BytesInRange(WordAt(text, size, end), '0', '9') & highBits);
                    end += digits;
                    if (digits < sizeof(std::uint64_t))
                        break;
                }
            } else {
                while (end < size && IsDigit(text[end]))
                    ++end;
            }
            const size_t count = end - significant;
            if (count > largestKeyedRun) {
                key->resize(start);
                return false;
            }
            *folded++ = '0';
            folded = PutUtf8(folded, static_cast<char32_t>(count));
            if (words && count > 0 && count <= sizeof(std::uint64_t)) {
                const std::uint64_t digits = WordAt(text, size, significant);
                std::memcpy(folded, &digits, sizeof digits);
            } else {
                std::memcpy(folded, text + significant, count);
            }
            folded += count;
            at = end;
        } else if (byte == 0) {
            key->resize(start);
            return false;
        } else if (byte < 0x80) {
            *folded++ = static_cast<char>(FoldAscii(byte));
            *cased++ = static_cast<char>(byte);
            ++at;
        } else {
            size_t length;
            const char32_t code = DecodeFileNameAt(name, at, &length);
            folded = PutUtf8(folded, Fold(code));
            cased = PutUtf8(cased, code);
            at += length;
        }
    }
    *folded++ = 0;
    const size_t casedLength = static_cast<size_t>(cased - casedBegin);
    std::memmove(folded, casedBegin, casedLength);
    char* out = folded + casedLength;
    std::memcpy(out, text, size);
    out += size;
    key->resize(start + static_cast<size_t>(out - begin));
    return true;
}

} // namespace

bool AppendNaturalSortKey(std::string_view name, std::string* key) {
    if (const NameCollation* collation = NameCollation::Active())
        return collation->AppendKey(name, key);
    return AppendCodePointSortKey(name, key);
}
