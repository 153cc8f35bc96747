/*
 * Compiles a locale's format string into tokens once and then writes times by walking them. The
 * constructor copies the month and day names, lets Compile cut the format into fields and literal
 * text, and adds up the longest text the tokens can produce. Put depends on that sum, as it writes
 * without checking bounds; Append makes the room itself. WithFourDigitYears edits a format string
 * before it is compiled, and shares the quote and run scanning with Compile so that both see the
 * same fields.
 */
#include "platform/shellapi/formats/DateTimePattern.h"

#include <algorithm>

namespace {

std::u16string WideOf(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<size_t>(text.size()));
}

// `at` must lie inside the format. The unit there is counted, so the result is at least 1 and a
// loop that steps by it moves on.
qsizetype RepeatCount(QStringView format, qsizetype at) {
    qsizetype end = at + 1;
    while (end < format.size() && format[end] == format[at])
        ++end;
    return end - at;
}

// Quoted text as the locale's formatter reads it: '' is a quote, inside quotes and out; an
// unterminated quote runs to the end.
QString ReadQuoted(QStringView format, qsizetype* at) {
    // The caller's index is moved directly: it enters on the opening quote and leaves just past
    // the closing one, or at the end of the format.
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
            // A doubled quote stands for one and the text goes on: 'o''clock' is read in one pass
            // as o'clock.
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
    // Steps over the closing quote on which the loop stopped; an unterminated text has already
    // reached the end.
    if (i < format.size())
        ++i;
    return text;
}

// With a morning/afternoon marker anywhere outside quotes, 'h' counts hours 1 to 12.
bool HasAmPmMarker(QStringView format) {
    for (qsizetype i = 0; i < format.size();) {
        if (format[i] == u'\'') {
            // Called only to move the index, so that a letter a in quoted words is not taken for a
            // marker.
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

QString WithFourDigitYears(QStringView format) {
    QString widened;
    widened.reserve(format.size() + 2);
    for (qsizetype i = 0; i < format.size();) {
        if (format[i] == u'\'') {
            // The quoted part is copied raw, quotes included, because Compile has to read it as
            // quoted again.
            const qsizetype start = i;
            ReadQuoted(format, &i);
            widened += format.mid(start, i - start);
            continue;
        }
        const qsizetype run = RepeatCount(format, i);
        // Only a run of exactly two is widened: "dd.MM.yy" becomes "dd.MM.yyyy", while "yyyy"
        // passes unchanged.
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
    for (int weekday = 0; weekday < 7; ++weekday) {
        // The locale counts Monday as 1 and Sunday as 7.
        const int localeDay = weekday == 0 ? 7 : weekday;
        shortDayNames[static_cast<size_t>(weekday)] =
            WideOf(locale.dayName(localeDay, QLocale::ShortFormat));
        longDayNames[static_cast<size_t>(weekday)] =
            WideOf(locale.dayName(localeDay, QLocale::LongFormat));
    }
    // The sum below needs both the tokens and the names, so it comes last. For "dd/MM/yyyy" it is
    // three numeric fields of 40 and two slashes, 122 units: an upper bound, not the usual length.
    // A new field whose text can be longer than 40 units needs its own case here, or Put would run
    // past the buffer.
    Compile(locale, format);
    const auto longest = [](const auto& names) {
        size_t most = 0;
        for (const std::u16string& name : names)
            most = std::max(most, name.size());
        return most;
    };
    for (const Token& token : tokens) {
        switch (token.field) {
        case Field::Literal:
            longestText += token.text.size();
            break;
        case Field::ShortMonthName:
            longestText += longest(shortMonthNames);
            break;
        case Field::LongMonthName:
            longestText += longest(longMonthNames);
            break;
        case Field::ShortDayName:
            longestText += longest(shortDayNames);
            break;
        case Field::LongDayName:
            longestText += longest(longDayNames);
            break;
        case Field::AmPm:
            // The time of day is not known yet, so the longer of the two texts counts.
            longestText += std::max(token.text.size(), token.lateText.size());
            break;
        default:
            // PutPadded's room, or twenty digits of two units each.
            longestText += 40;
            break;
        }
    }
}

void DateTimePattern::Compile(const QLocale& locale, QStringView format) {
    // Settled before the loop, because the marker usually follows the hours it affects, as in
    // "h:mm AP".
    const bool twelveHours = HasAmPmMarker(format);
    // Neighbouring literal pieces, quoted or not, join into one token, so Put copies them in one
    // go. Empty text adds no token.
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
        const qsizetype run = RepeatCount(format, i);
        // `used` is how much of the run this field takes. What is left is read as a new field in
        // the next round: "ddddd" gives the long day name and then the day number.
        qsizetype used = run;
        switch (c.unicode()) {
        case 'y':
            // "yyyyy" gives a four-digit year and the letter y, "yyy" a two-digit year and the
            // letter y, as a single y is no field.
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
            used = std::min<qsizetype>(run, 2);
            Field field = Field::Second;
            // Only the small h follows the marker; H counts 24 hours even beside one.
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
            const bool pair =
                i + 1 < format.size() && (format[i + 1] == u'p' || format[i + 1] == u'P');
            if (pair)
                used = 2;
            // Both texts are stored in the token, since the choice between them depends on the
            // hour and falls in Put.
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
            tokens.push_back({Field::Millisecond, static_cast<unsigned>(used), {}, {}});
            break;
        case 't':
            // The fields name no zone: the formatter calls such a time UTC.
            used = 1;
            literal(QStringLiteral("UTC"));
            break;
        default:
            // Separators and unknown letters stand for themselves, the whole run at once.
            literal(QString(run, c));
            break;
        }
        i += used;
    }
}

void DateTimePattern::Append(const CivilDateTime& time, std::u16string& text) const {
    const size_t start = text.size();
    // Grows the string to the upper bound, lets Put write in place and cuts off the rest. The end
    // is measured from the start of the whole string, so text that was already there is kept.
    text.resize(start + longestText);
    char16_t* const end = Put(time, text.data() + start);
    text.resize(static_cast<size_t>(end - text.data()));
}

// The fields must be in range, as SplitAutomationDate leaves them: month and weekday index the
// name arrays unchecked, and the year is cast to unsigned.
char16_t* DateTimePattern::Put(const CivilDateTime& time, char16_t* out) const {
    // Both helpers hold `out` by reference and move it forward, so the tokens line up one after
    // another. No NUL is written at the end.
    const auto copy = [&out](const std::u16string& piece) {
        std::char_traits<char16_t>::copy(out, piece.data(), piece.size());
        out += piece.size();
    };
    const auto number = [&](std::uint64_t value, unsigned width) {
        if (numbers.HasSingleUnitDigits()) {
            out = numbers.PutPadded(value, width, out);
            return;
        }
        // Digits that need more than one unit take this slower way through a temporary string.
        std::u16string digits;
        numbers.AppendPadded(value, width, digits);
        copy(digits);
    };
    const auto year = static_cast<std::uint64_t>(time.year);
    for (const Token& token : tokens) {
        switch (token.field) {
        case Field::Literal:
            copy(token.text);
            break;
        case Field::TwoDigitYear:
            // The width keeps the leading zero: 1905 gives 05.
            number(year % 100, 2);
            break;
        case Field::FourDigitYear:
            number(year, 4);
            break;
        case Field::Month:
            number(time.month, token.width);
            break;
        case Field::ShortMonthName:
            copy(shortMonthNames[time.month - 1]);
            break;
        case Field::LongMonthName:
            copy(longMonthNames[time.month - 1]);
            break;
        case Field::Day:
            number(time.day, token.width);
            break;
        case Field::ShortDayName:
            copy(shortDayNames[time.weekday]);
            break;
        case Field::LongDayName:
            copy(longDayNames[time.weekday]);
            break;
        case Field::Hour24:
            number(time.hour, token.width);
            break;
        case Field::Hour12:
            // Hours 0 and 12 both show as 12, and 15 shows as 3.
            number(time.hour % 12 == 0 ? 12 : time.hour % 12, token.width);
            break;
        case Field::Minute:
            number(time.minute, token.width);
            break;
        case Field::Second:
            number(time.second, token.width);
            break;
        case Field::Millisecond: {
            std::uint64_t value = time.millisecond;
            unsigned width = 3;
            // Width and value shrink together, so leading zeros stay: 120 becomes "12", 50 becomes
            // "05" and 500 becomes "5". Stopping at width 1 leaves a single "0" for zero
            // milliseconds. A token of width 3 skips the loop.
            for (; token.width == 1 && width > 1 && value % 10 == 0; --width)
                value /= 10;
            number(value, width);
            break;
        }
        case Field::AmPm:
            // Midnight (0) takes the morning text and noon (12) the afternoon text.
            copy(time.hour < 12 ? token.text : token.lateText);
            break;
        }
    }
    return out;
}
