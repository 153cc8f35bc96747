/*
 * Turns a date format into a list of tokens once and then writes dates by walking that list. The
 * constructor copies the locale's month and day names and runs Compile, which reads the format
 * from left to right; Append afterwards only reads the tokens and names, so it leaves the object
 * unchanged. WithFourDigitYears rewrites a format and must be applied before a pattern is built
 * from it. The format scanners share ReadQuoted, so they agree on where quoted text ends.
 */
#include "platform/shellapi/DateTimePattern.h"

#include <algorithm>

namespace {

// Copies UTF-16 units, so a character outside the basic plane counts as two.
std::u16string WideOf(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<size_t>(text.size()));
}

// Counts the character at `at` too, so the result is at least 1; `at` must lie inside the format.
// In "dd/MM" it gives 2 at index 0 and 1 at index 2.
qsizetype RepeatCount(QStringView format, qsizetype at) {
    qsizetype end = at + 1;
    while (end < format.size() && format[end] == format[at])
        ++end;
    return end - at;
}

// Quoted text as the locale's formatter reads it: '' is a quote, inside quotes and out; an
// unterminated quote runs to the end.
QString ReadQuoted(QStringView format, qsizetype* at) {
    // The index comes in on the opening quote and leaves just past the closing one, or at the end
    // of the format, so callers go on from it without adding anything.
    qsizetype& i = *at;
    ++i;
    if (i == format.size())
        return {};
    if (format[i] == u'\'') {
        ++i;
        return QStringLiteral("'");
    }
    QString text;
    while (i < format.size()) {
        if (format[i] == u'\'') {
            // A doubled quote stays in the text while a single one ends it: 'o''clock' gives
            // o'clock.
            if (i + 1 < format.size() && format[i + 1] == u'\'') {
                text += u'\'';
                i += 2;
            } else {
                break;
            }
        } else {
            text += format[i++];
        }
    }
    // An unterminated text has no closing quote to step over, and the index must not pass the end.
    if (i < format.size())
        ++i;
    return text;
}

// With a morning/afternoon marker anywhere outside quotes, 'h' counts hours 1 to 12.
bool HasAmPmMarker(QStringView format) {
    for (qsizetype i = 0; i < format.size();) {
        // Letters in quoted text such as 'at' are no marker, so that part is read and dropped.
        if (format[i] == u'\'') {
            ReadQuoted(format, &i);
            continue;
        }
        if (format[i] == u'a' || format[i] == u'A')
            return true;
        ++i;
    }
    return false;
}

} // namespace

// Only a run of exactly two is widened: "dd/MM/yy" becomes "dd/MM/yyyy", while "y", "yyy" and
// "yyyy" are copied as they are.
QString WithFourDigitYears(QStringView format) {
    QString widened;
    widened.reserve(format.size() + 2);
    for (qsizetype i = 0; i < format.size();) {
        if (format[i] == u'\'') {
            // The source is copied with its quotes, since the result is again a format; the text
            // ReadQuoted returns has lost them.
            const qsizetype start = i;
            ReadQuoted(format, &i);
            widened += format.mid(start, i - start);
            continue;
        }
        const qsizetype run = RepeatCount(format, i);
        if (format[i] == u'y' && run == 2)
            widened += QStringLiteral("yyyy");
        else
            widened += format.mid(i, run);
        i += run;
    }
    return widened;
}

DateTimePattern::DateTimePattern(const QLocale& locale, QStringView format) : numbers(locale) {
    for (int month = 1; month <= 12; ++month) {
        shortMonthNames[static_cast<size_t>(month - 1)] =
            WideOf(locale.monthName(month, QLocale::ShortFormat));
        longMonthNames[static_cast<size_t>(month - 1)] =
            WideOf(locale.monthName(month, QLocale::LongFormat));
    }
    // Index 0 is Sunday, the same numbering as WeekdayOfDayNumber.
    for (int weekday = 0; weekday < 7; ++weekday) {
        // The locale counts Monday as 1 and Sunday as 7.
        const int localeDay = weekday == 0 ? 7 : weekday;
        shortDayNames[static_cast<size_t>(weekday)] =
            WideOf(locale.dayName(localeDay, QLocale::ShortFormat));
        longDayNames[static_cast<size_t>(weekday)] =
            WideOf(locale.dayName(localeDay, QLocale::LongFormat));
    }
    Compile(locale, format);
}

// The whole format is searched for a marker first, because an 'h' usually stands before it, as in
// "h:mm AP".
void DateTimePattern::Compile(const QLocale& locale, QStringView format) {
    const bool twelveHours = HasAmPmMarker(format);
    // Neighbouring literal pieces are joined into one token, so Append copies them in one go.
    const auto literal = [this](const QString& text) {
        if (text.isEmpty())
            return;
        if (tokens.empty() || tokens.back().field != Field::Literal)
            tokens.push_back({Field::Literal, 0, {}, {}});
        tokens.back().text += WideOf(text);
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
            literal(ReadQuoted(format, &i));
            continue;
        }
        // `run` is how often the character repeats and `used` how much of that this field takes.
        // The rest is read as a new field: "MMMMM" gives the long month name and then a month of
        // width 1.
        const qsizetype run = RepeatCount(format, i);
        qsizetype used = run;
        switch (c.unicode()) {
        case 'y':
            // Three in a row give a two-digit year followed by a literal "y".
            if (run >= 4) {
                used = 4;
                tokens.push_back({Field::FourDigitYear, 4, {}, {}});
            } else if (run >= 2) {
                used = 2;
                tokens.push_back({Field::TwoDigitYear, 2, {}, {}});
            } else {
                used = 1;
                literal(QStringLiteral("y"));
            }
            break;
        case 'M':
        case 'd': {
            used = std::min<qsizetype>(run, 4);
            const bool month = c == u'M';
            if (used <= 2)
                tokens.push_back(
                    {month ? Field::Month : Field::Day, static_cast<unsigned>(used), {}, {}});
            else if (used == 3)
                tokens.push_back({month ? Field::ShortMonthName : Field::ShortDayName, 0, {}, {}});
            else
                tokens.push_back({month ? Field::LongMonthName : Field::LongDayName, 0, {}, {}});
            break;
        }
        case 'h':
        case 'H':
        case 'm':
        case 's': {
            // Case matters here: 'm' is minutes where 'M' is the month, and 'H' stays on 24 hours
            // even with a marker.
            used = std::min<qsizetype>(run, 2);
            Field field = Field::Second;
            if (c == u'h')
                field = twelveHours ? Field::Hour12 : Field::Hour24;
            else if (c == u'H')
                field = Field::Hour24;
            else if (c == u'm')
                field = Field::Minute;
            tokens.push_back({field, static_cast<unsigned>(used), {}, {}});
            break;
        }
        case 'a':
        case 'A': {
            // "AP" and "A" upper-case the locale's text, "ap" and "a" lower-case it, and the mixed
            // "Ap" and "aP" keep it as the locale writes it.
            used = 1;
            // The second letter belongs to the marker only if it is a 'p' of either case;
            // otherwise it is read next as its own field.
            const bool pair =
                i + 1 < format.size() && (format[i + 1] == u'p' || format[i + 1] == u'P');
            if (pair)
                used = 2;
            QString morning = locale.amText();
            QString afternoon = locale.pmText();
            if (c == u'A' && (!pair || format[i + 1] == u'P')) {
                morning = morning.toUpper();
                afternoon = afternoon.toUpper();
            } else if (c == u'a' && (!pair || format[i + 1] == u'p')) {
                morning = morning.toLower();
                afternoon = afternoon.toLower();
            }
            tokens.push_back({Field::AmPm, 0, WideOf(morning), WideOf(afternoon)});
            break;
        }
        case 'z':
            // "zzz" is the milliseconds in three digits; a shorter run is one field each, the
            // fraction of the second without its trailing zeros.
            used = run >= 3 ? 3 : 1;
            // So "zz" makes two fields of width 1, and "zzzz" a three-digit field and then a short
            // one.
            tokens.push_back({Field::Millisecond, static_cast<unsigned>(used), {}, {}});
            break;
        case 't':
            // The fields name no zone: the formatter calls such a time UTC.
            used = 1;
            literal(QStringLiteral("UTC"));
            break;
        // Separators and letters without a meaning here are written as they stand, the whole run
        // at once.
        default:
            literal(QString(run, c));
            break;
        }
        // `used` is 1 or more in every case, which keeps the loop moving.
        i += used;
    }
}

// Adds to the end of `text` without clearing it. The month must be 1 to 12 and the weekday 0 to 6,
// since they index the name arrays, and the year must not be negative, as it is cast to unsigned.
void DateTimePattern::Append(const CivilDateTime& time, std::u16string& text) const {
    const auto year = static_cast<std::uint64_t>(time.year);
    for (const Token& token : tokens) {
        switch (token.field) {
        case Field::Literal:
            text += token.text;
            break;
        case Field::TwoDigitYear:
            numbers.AppendPadded(year % 100, 2, text);
            break;
        case Field::FourDigitYear:
            numbers.AppendPadded(year, 4, text);
            break;
        case Field::Month:
            numbers.AppendPadded(time.month, token.width, text);
            break;
        case Field::ShortMonthName:
            text += shortMonthNames[time.month - 1];
            break;
        case Field::LongMonthName:
            text += longMonthNames[time.month - 1];
            break;
        case Field::Day:
            numbers.AppendPadded(time.day, token.width, text);
            break;
        case Field::ShortDayName:
            text += shortDayNames[time.weekday];
            break;
        case Field::LongDayName:
            text += longDayNames[time.weekday];
            break;
        case Field::Hour24:
            numbers.AppendPadded(time.hour, token.width, text);
            break;
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        case Field::Hour12:
            numbers.AppendPadded(time.hour % 12 == 0 ? 12 : time.hour % 12, token.width, text);
            break;
        case Field::Minute:
            numbers.AppendPadded(time.minute, token.width, text);
            break;
        case Field::Second:
            numbers.AppendPadded(time.second, token.width, text);
            break;
        // Each trailing zero dropped also narrows the width, which keeps the leading zeros: 120
        // gives "12", 50 gives "05" and 500 gives "5". The width stops at 1, so 0 still gives "0".
        // A field of width 3 skips the loop.
        case Field::Millisecond: {
            std::uint64_t value = time.millisecond;
            unsigned width = 3;
            for (; token.width == 1 && width > 1 && value % 10 == 0; --width)
                value /= 10;
            numbers.AppendPadded(value, width, text);
            break;
        }
        // Noon, hour 12, already takes the afternoon text.
        case Field::AmPm:
            text += time.hour < 12 ? token.text : token.lateText;
            break;
        }
    }
}
