#pragma once
// Automation dates split into calendar fields, shared by the date conversions and the date text.

#include "platform/shellapi/ShellTypes.h"

struct CivilDateTime {
    int year;
    unsigned month;
    unsigned day;
    unsigned hour;
    unsigned minute;
    unsigned second;
    unsigned millisecond;
    unsigned weekday; // 0 = Sunday
};

inline constexpr int FirstAutomationYear = 100;
inline constexpr int LastAutomationYear = 9999;

// Rounds to the nearest millisecond, or to the nearest second when `wholeSeconds` is set (the
// millisecond is then 0). False for dates outside the years 100 to 9999 and for NaN.
bool SplitAutomationDate(DATE date, bool wholeSeconds, CivilDateTime* parts);
