#pragma once
// Numbers written exactly as a locale writes them (its digits, group separators and grouping
// sizes), but without a locale call per number: the locale's text of one number of each length is
// taken apart once, and later numbers of that length are put together from it.

#include <QLocale>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class LocaleNumberText {
public:
    explicit LocaleNumberText(const QLocale& locale);

    // As QLocale::toString(value) writes it.
    void AppendGrouped(std::uint64_t value, std::u16string& text) const;
    // Zero-padded to at least `width` digits and never grouped, as date and time fields are.
    void AppendPadded(std::uint64_t value, unsigned width, std::u16string& text) const;
    // Whether every digit is one code unit; PutPadded may be used only then.
    bool HasSingleUnitDigits() const { return singleUnitDigits; }
    // AppendPadded into `out`, which has room for max(width, 20) units; returns the end.
    char16_t* PutPadded(std::uint64_t value, unsigned width, char16_t* out) const {
        // Date and time fields are mostly one or two digits.
        if (value < 100 && width <= 2) {
            if (value >= 10 || width == 2)
                *out++ = digitUnits[value / 10];
            *out++ = digitUnits[value % 10];
            return out;
        }
        // Years.
        if (value >= 1000 && value < 10000 && width <= 4) {
            *out++ = digitUnits[value / 1000];
            *out++ = digitUnits[value / 100 % 10];
            *out++ = digitUnits[value / 10 % 10];
            *out++ = digitUnits[value % 10];
            return out;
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
    std::array<std::vector<Piece>, MaximumDigits + 1> layoutByLength;
    std::array<bool, MaximumDigits + 1> layoutKnown{};
};
