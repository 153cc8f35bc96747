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

// The format with every two-digit year field ("yy", outside quotes) widened to four digits, so
// that 2000 and 2100 do not look alike; the rest of the format stays as it is.
QString WithFourDigitYears(QStringView format);

class DateTimePattern {
public:
    DateTimePattern(const QLocale& locale, QStringView format);

    // False when the format has fields that only the locale writes (time zones, fractions of a
    // second); Append then asks the locale.
    bool IsCompiled() const { return compiled; }
    void Append(const CivilDateTime& time, std::u16string& text) const;
    // The same text written into `out`, which has room for `room` units (units past the text may
    // be written too); returns its length, or npos when the text may not fit or only the locale
    // writes it (Append then).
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

    // Put's form of a field and the literal text after it (in `pool`); a leading literal is a
    // Literal step with only its tail.
    struct Step {
        Field field;
        std::uint16_t width;
        std::uint16_t tailOffset;
        std::uint16_t tailLength;
        std::uint16_t morningOffset; // AmPm's texts
        std::uint16_t morningLength;
        std::uint16_t afternoonOffset;
        std::uint16_t afternoonLength;
    };
    // Put writes short texts a whole word at a time: this many units past the end may be written
    // (and are then written over or left past the text).
    static constexpr size_t PutSlack = 3;
    struct TextRef {
        std::uint16_t offset;
        std::uint16_t length;
    };

    void Compile(QStringView format);
    // Lays the tokens and names out for Put; false when they do not fit the pool's offsets.
    bool PrepareSteps();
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
    // The names and texts Put copies, one after the other.
    std::u16string pool;
    std::vector<Step> steps;
    std::array<TextRef, 12> shortMonthRefs{};
    std::array<TextRef, 12> longMonthRefs{};
    std::array<TextRef, 7> shortDayRefs{};
    std::array<TextRef, 7> longDayRefs{};
};
