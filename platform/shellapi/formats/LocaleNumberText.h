#pragma once
// Numbers written exactly as a locale writes them (its digits, group separators and grouping
// sizes), but without a locale call per number: the locale's text of one number of each length is
// taken apart once, and later numbers of that length are put together from it.

#include <QLocale>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class LocaleNumberText {
public:
    explicit LocaleNumberText(const QLocale& locale);

    // As QLocale::toString(value) writes it.
    void AppendGrouped(std::uint64_t value, std::u16string& text) const;
    // The same text written into `out`, which has room for `room` units; returns its length, or
    // npos when it does not fit or is not put together in place (AppendGrouped then).
    size_t WriteGrouped(std::uint64_t value, char16_t* out, size_t room) const;
    // Zero-padded to at least `width` digits and never grouped, as date and time fields are.
    void AppendPadded(std::uint64_t value, unsigned width, std::u16string& text) const;
    // Whether every digit is one code unit; PutPadded may be used only then.
    bool HasSingleUnitDigits() const { return singleUnitDigits; }
    // AppendPadded into `out`, which has room for max(width, 20) units; returns the end.
    char16_t* PutPadded(std::uint64_t value, unsigned width, char16_t* out) const {
        // Date and time fields are mostly one or two digits.
        if (value < 100 && width <= 2) {
            if (value >= 10 || width == 2) {
                std::memcpy(out, &digitPairs[value], sizeof digitPairs[value]);
                return out + 2;
            }
            *out++ = digitUnits[value];
            return out;
        }
        // Years.
        if (value >= 1000 && value < 10000 && width <= 4) {
            std::memcpy(out, &digitPairs[value / 100], sizeof digitPairs[value / 100]);
            std::memcpy(out + 2, &digitPairs[value % 100], sizeof digitPairs[value % 100]);
            return out + 4;
        }
        return PutPaddedLong(value, width, out);
    }

private:
    static constexpr unsigned MaximumDigits = 20;
    char16_t* PutPaddedLong(std::uint64_t value, unsigned width, char16_t* out) const;
    // A piece of a number's text: the digit at a position (from the left), or literal text.
    struct Piece {
        int digitPosition; // -1 for literal text
        std::u16string text;
    };

    QLocale locale;
    std::array<std::u16string, 10> digits;
    // Most locales write each digit as one code unit: numbers are then put together in place.
    bool singleUnitDigits = false;
    std::array<char16_t, 10> digitUnits{};
    // The two units of each number from 00 to 99, as stored in memory.
    std::array<std::array<char16_t, 2>, 100> digitPairs{};
    std::array<std::vector<Piece>, MaximumDigits + 1> layoutByLength;
    std::array<bool, MaximumDigits + 1> layoutKnown{};
    // Each length's layout unit by unit, when its digits are single units: the position of the
    // digit a unit shows, or -1 for a unit of `flatText`.
    struct FlatLayout {
        std::u16string flatText;
        std::vector<signed char> digitAt;
    };
    std::array<FlatLayout, MaximumDigits + 1> flatByLength;
    std::array<bool, MaximumDigits + 1> flatKnown{};
    // Lengths written as the bare digits.
    std::array<bool, MaximumDigits + 1> plainLength{};
};
