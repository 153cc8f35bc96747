#include "platform/framework/LocalTime.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "platform/shellapi/CivilDate.h"

namespace {

// Local times are kept by UTC day. A day whose probes (its first and last second and every six
// hours between) all have the same offset, summer time flag and zone name, and the fields that
// offset alone gives, has that offset throughout: no zone leaves an offset and comes back to it
// within six hours. Every second of such a day then takes only calendar arithmetic. Zones with
// leap seconds never pass the probes and always ask the C library, as do days with a change of
// offset. A day seen only a few times goes straight to the C library, so scattered times cost
// about what they did.
constexpr std::int64_t secondsPerDay = 86'400;
constexpr std::int64_t probeStep = 6 * 3600;
constexpr unsigned sightingsBeforeSurvey = 2;
// Days map to slots directly: any run of this many consecutive days (five years) fits.
constexpr std::size_t daySlots = 2048;
// Far beyond any file time; keeps the arithmetic clear of overflow and day numbers in 32 bits.
constexpr std::int64_t quickRange = std::int64_t{1} << 40;
// A longer TZ value is not kept: every call then runs tzset, which compares it.
constexpr std::size_t tzRoom = 128;

enum class DayState : unsigned char { empty, sighted, uniform, mixed };

// One local calendar day.
struct CivilDay {
    std::int32_t year;
    std::uint16_t yearDay;
    std::uint8_t month;
    std::uint8_t day;
    std::uint8_t weekday;
};

struct DaySlot {
    std::int32_t dayNumber; // UTC
    std::int32_t offset;
    const char* zone;
    std::int32_t isDaylight;
    DayState state;
    unsigned char sightings;
    // The local days the UTC day's seconds fall on: the one of its first second and the next.
    std::int32_t firstLocalDay;
    CivilDay localDays[2];
};

// What the environment looked like when TZ was last read; any change to the table of variables
// shows in one of these, so that TZ is looked up again only then.
struct EnvironmentView {
    char** table;
    std::size_t count;
    const char* last;
    std::ptrdiff_t tzIndex; // -1: no TZ
    const char* tzEntry;
};

// Held for a few dozen instructions, or a few microseconds when the C library is asked: cheaper
// to spin on than a mutex.
class SpinLock {
public:
    void lock() {
        while (flag.test_and_set(std::memory_order_acquire))
            std::this_thread::yield();
    }
    void unlock() { flag.clear(std::memory_order_release); }

private:
    std::atomic_flag flag;
};

struct ZoneCache {
    SpinLock lock;
    bool started = false;
    bool tzPresent = false;
    bool tzKept = false;
    char tz[tzRoom] = {};
    EnvironmentView environment{};
    DaySlot days[daySlots] = {};
};
ZoneCache zoneCache;

std::int64_t FloorDivide(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return value % divisor < 0 ? quotient - 1 : quotient;
}

bool EnvironmentUnchanged(const ZoneCache& cache) {
    const EnvironmentView& seen = cache.environment;
    char** table = environ;
    if (!cache.started || table != seen.table)
        return false;
    if (!table)
        return true;
    if (table[seen.count] || (seen.count > 0 && table[seen.count - 1] != seen.last))
        return false;
    return seen.tzIndex < 0 ||
           (table[seen.tzIndex] == seen.tzEntry && std::strcmp(seen.tzEntry + 3, cache.tz) == 0);
}

EnvironmentView ViewOfEnvironment() {
    EnvironmentView view{environ, 0, nullptr, -1, nullptr};
    if (!view.table)
        return view;
    for (char** entry = view.table; *entry; ++entry) {
        if (view.tzIndex < 0 && std::strncmp(*entry, "TZ=", 3) == 0) {
            view.tzIndex = entry - view.table;
            view.tzEntry = *entry;
        }
        view.last = *entry;
        ++view.count;
    }
    return view;
}

// Looks at TZ again when the environment changed, running tzset as localtime would, and starts
// over when TZ differs from the value the cache was made for. False when the value is too long
// to keep.
bool FollowTz(ZoneCache& cache) {
    if (cache.tzKept && EnvironmentUnchanged(cache))
        return true;
    tzset();
    const char* tz = std::getenv("TZ");
    const std::size_t length = tz ? std::strlen(tz) : 0;
    const bool same = cache.started && cache.tzKept && (tz != nullptr) == cache.tzPresent &&
                      (!tz || std::strcmp(tz, cache.tz) == 0);
    cache.environment = ViewOfEnvironment();
    if (same)
        return true;
    cache.started = true;
    cache.tzPresent = tz != nullptr;
    cache.tzKept = length < tzRoom;
    if (cache.tzKept)
        std::memcpy(cache.tz, tz ? tz : "", length + 1);
    for (DaySlot& slot : cache.days)
        slot.state = DayState::empty;
    return cache.tzKept;
}

CivilDay CivilDayOf(std::int64_t dayNumber) {
    const CivilDate date = DateOfDayNumber(dayNumber);
    return {static_cast<std::int32_t>(date.year),
            static_cast<std::uint16_t>(dayNumber - DayNumberOfDate(date.year, 1, 1)),
            static_cast<std::uint8_t>(date.month), static_cast<std::uint8_t>(date.day),
            static_cast<std::uint8_t>(WeekdayOfDayNumber(dayNumber))};
}

// Sets the offset and the local days of a slot from one answer of the C library.
void TakeOffset(DaySlot& slot, const std::tm& known) {
    slot.offset = static_cast<std::int32_t>(known.tm_gmtoff);
    slot.isDaylight = known.tm_isdst;
    slot.zone = known.tm_zone;
    const std::int64_t first = static_cast<std::int64_t>(slot.dayNumber) * secondsPerDay;
    slot.firstLocalDay = static_cast<std::int32_t>(FloorDivide(first + slot.offset, secondsPerDay));
    slot.localDays[0] = CivilDayOf(slot.firstLocalDay);
    slot.localDays[1] = CivilDayOf(slot.firstLocalDay + 1);
}

// `time` lies in the slot's UTC day.
void PutFields(std::int64_t time, const DaySlot& slot, std::tm* local) {
    auto second = static_cast<std::int32_t>(
        time + slot.offset - static_cast<std::int64_t>(slot.firstLocalDay) * secondsPerDay);
    const bool nextDay = second >= secondsPerDay;
    if (nextDay)
        second -= static_cast<std::int32_t>(secondsPerDay);
    const CivilDay& day = slot.localDays[nextDay ? 1 : 0];
    const auto daySecond = static_cast<std::uint32_t>(second);
    local->tm_sec = static_cast<int>(daySecond % 60);
    local->tm_min = static_cast<int>(daySecond / 60 % 60);
    local->tm_hour = static_cast<int>(daySecond / 3600);
    local->tm_mday = day.day;
    local->tm_mon = day.month - 1;
    local->tm_year = day.year - 1900;
    local->tm_wday = day.weekday;
    local->tm_yday = day.yearDay;
    local->tm_isdst = slot.isDaylight;
    local->tm_gmtoff = slot.offset;
    local->tm_zone = slot.zone;
}

bool SameFields(const std::tm& a, const std::tm& b) {
    return a.tm_sec == b.tm_sec && a.tm_min == b.tm_min && a.tm_hour == b.tm_hour &&
           a.tm_mday == b.tm_mday && a.tm_mon == b.tm_mon && a.tm_year == b.tm_year &&
           a.tm_wday == b.tm_wday && a.tm_yday == b.tm_yday && a.tm_isdst == b.tm_isdst &&
           a.tm_gmtoff == b.tm_gmtoff && a.tm_zone == b.tm_zone;
}

// Whether the day's offset holds throughout; fills in its offset, flag, zone and local days.
bool SurveyDay(DaySlot& slot) {
    const std::int64_t first = static_cast<std::int64_t>(slot.dayNumber) * secondsPerDay;
    for (std::int64_t probe = 0; probe <= secondsPerDay; probe += probeStep) {
        const auto time = static_cast<std::time_t>(first + std::min(probe, secondsPerDay - 1));
        std::tm known{};
        if (!localtime_r(&time, &known))
            return false;
        if (probe == 0) {
            // Offsets beyond a day are no zone's.
            if (known.tm_gmtoff <= -secondsPerDay || known.tm_gmtoff >= secondsPerDay)
                return false;
            TakeOffset(slot, known);
        }
        std::tm derived{};
        PutFields(time, slot, &derived);
        if (!SameFields(derived, known))
            return false;
    }
    return true;
}

} // namespace

std::tm* LocalCalendarTime(std::time_t time, std::tm* local) {
    ZoneCache& cache = zoneCache;
    const std::lock_guard<SpinLock> hold(cache.lock);
    if (!FollowTz(cache) || time < -quickRange || time > quickRange)
        return localtime_r(&time, local);
    const auto dayNumber = static_cast<std::int32_t>(FloorDivide(time, secondsPerDay));
    DaySlot& slot = cache.days[static_cast<std::uint32_t>(dayNumber) % daySlots];
    if (slot.state == DayState::empty || slot.dayNumber != dayNumber) {
        slot.dayNumber = dayNumber;
        slot.state = DayState::sighted;
        slot.sightings = 1;
        return localtime_r(&time, local);
    }
    if (slot.state == DayState::sighted) {
        if (++slot.sightings <= sightingsBeforeSurvey)
            return localtime_r(&time, local);
        slot.state = SurveyDay(slot) ? DayState::uniform : DayState::mixed;
    }
    if (slot.state == DayState::mixed)
        return localtime_r(&time, local);
    PutFields(time, slot, local);
    return local;
}
