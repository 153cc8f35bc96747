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

private:
    static constexpr unsigned MaximumDigits = 20;
    // A piece of a number's text: the digit at a position (from the left), or literal text.
    struct Piece {
        int digitPosition; // -1 for literal text
        std::u16string text;
    };

    QLocale locale;
    std::array<std::u16string, 10> digits;
    std::array<std::vector<Piece>, MaximumDigits + 1> layoutByLength;
    std::array<bool, MaximumDigits + 1> layoutKnown{};
};
