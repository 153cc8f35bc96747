#pragma once
// A locale's date and time format ("dd/MM/yyyy HH:mm"), taken apart once into fields and literal
// text, so that writing a date costs no locale call. The output is the locale's own
// (QLocale::toString with the same format) for every field the pattern supports.

#include <QLocale>
#include <QStringView>

#include <array>
#include <string>
#include <vector>

#include "platform/shellapi/AutomationDates.h"
#include "platform/shellapi/LocaleNumberText.h"

class DateTimePattern {
public:
    DateTimePattern(const QLocale& locale, QStringView format);

    // False when the format has fields that only the locale writes (time zones, fractions of a
    // second); Append then asks the locale.
    bool IsCompiled() const { return compiled; }
    void Append(const CivilDateTime& time, std::u16string& text) const;
    // The same text written into `out`, which has room for `room` units; returns its length, or
    // npos when the text may not fit or only the locale writes it (Append then).
    size_t Write(const CivilDateTime& time, char16_t* out, size_t room) const {
        return longestText > 0 && longestText <= room ? static_cast<size_t>(Put(time, out) - out)
                                                      : std::u16string::npos;
    }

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
        AmPm,
    };
    struct Token {
        Field field;
        unsigned width;          // digits for numeric fields
        std::u16string text;     // literal text, or the morning text of AmPm
        std::u16string lateText; // the afternoon text of AmPm
    };

    void Compile(QStringView format);
    // The compiled pattern written into `out`, which has room for `longestText` units.
    char16_t* Put(const CivilDateTime& time, char16_t* out) const;

    QLocale locale;
    QString format;
    LocaleNumberText numbers;
    std::array<std::u16string, 12> shortMonthNames;
    std::array<std::u16string, 12> longMonthNames;
    std::array<std::u16string, 7> shortDayNames; // from Sunday
    std::array<std::u16string, 7> longDayNames;
    std::vector<Token> tokens;
    bool compiled = false;
    // The most units any date takes (numbers counted at their widest); 0 when Put cannot be used.
    size_t longestText = 0;
};
