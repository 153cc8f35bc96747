#pragma once
// A locale's date and time format ("dd/MM/yyyy HH:mm"), taken apart once into fields and literal
// text, so that writing a date costs no locale call. The output is the locale's own
// (QLocale::toString with the same format).

#include <QLocale>
#include <QStringView>

#include <array>
#include <string>
#include <vector>

#include "platform/shellapi/formats/AutomationDates.h"
#include "platform/shellapi/formats/LocaleNumberText.h"

// The format with every two-digit year field ("yy", outside quotes) widened to four digits, so
// that 2000 and 2100 do not look alike; the rest of the format stays as it is.
QString WithFourDigitYears(QStringView format);

class DateTimePattern {
public:
    DateTimePattern(const QLocale& locale, QStringView format);

    // Appends the time as QLocale::toString with the same format writes it, for a time whose
    // fields carry no zone (the formatter's UTC).
    void Append(const CivilDateTime& time, std::u16string& text) const;
    // The same into `out`, which has room for LongestText() units; returns the text's end.
    char16_t* Put(const CivilDateTime& time, char16_t* out) const;
    size_t LongestText() const { return longestText; }

private:
    enum class Field {
        Literal,
        TwoDigitYear,
        FourDigitYear,
        Month,
        ShortMonthName,
        LongMonthName,
        Day,
        ShortDayName,
        LongDayName,
        Hour24,
        Hour12,
        Minute,
        Second,
        Millisecond,
        AmPm,
    };
    struct Token {
        Field field;
        unsigned width;          // digits for numeric fields; 1 for milliseconds as a fraction
        std::u16string text;     // literal text, or the morning text of AmPm
        std::u16string lateText; // the afternoon text of AmPm
    };

    void Compile(const QLocale& locale, QStringView format);

    LocaleNumberText numbers;
    std::array<std::u16string, 12> shortMonthNames;
    std::array<std::u16string, 12> longMonthNames;
    std::array<std::u16string, 7> shortDayNames; // from Sunday
    std::array<std::u16string, 7> longDayNames;
    std::vector<Token> tokens;
    // The most units a time's text takes.
    size_t longestText = 0;
};
