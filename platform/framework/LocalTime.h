#pragma once
// Local calendar time as localtime_r gives it, at a fraction of its cost for instants that share
// days with others, as a folder's modification times do.

#include <ctime>

// localtime_r(&time, local): returns `local`, or null where localtime_r fails. A new value of TZ
// takes effect at the first call that sees it (tzset then runs), as it does for localtime.
std::tm* LocalCalendarTime(std::time_t time, std::tm* local);
