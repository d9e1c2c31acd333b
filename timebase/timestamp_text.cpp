/*
 * Converts between UTC times and the text layouts described in the header. Formatting builds the
 * 19-character seconds layout and adds ".mmm" or ISO marks on top, always cutting sub-second parts
 * with floor so that a time never moves into the next second or day. Parsing runs through nested
 * prefix readers for the date, the time of day and the fraction. Each reader returns its value and
 * how many characters it took, and each public parser decides how much of the text must be taken.
 * Offsets from UTC come from the C library's local-time conversion.
 */
#include "timebase/timestamp_text.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace orva {

using namespace std::chrono;

std::int16_t UtcOffsetMinutes(system_clock::time_point when)
{
    const std::time_t t = system_clock::to_time_t(when);
    std::tm local{};
    // tm_gmtoff counts seconds east of UTC, so a zone at UTC+5:30 gives 19800 / 60 = 330; a failed
    // conversion gives an offset of 0.
    if (!localtime_r(&t, &local))
        return 0;
    return static_cast<std::int16_t>(local.tm_gmtoff / 60);
}

std::int16_t UtcOffsetMinutes(const Clock& clock) { return UtcOffsetMinutes(clock.Now()); }

sys_seconds UtcNow(const Clock& clock)
{
    // The system clock already counts UTC; no zone arithmetic needed.
    return floor<seconds>(clock.Now());
}

std::string FormatTimestamp(sys_seconds time)
{
    // Flooring to days keeps the time of day between 0 and 86399 seconds, also for times before
    // 1970.
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02ld:%02ld:%02ld", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<long>(clock.hours().count()), static_cast<long>(clock.minutes().count()),
                  static_cast<long>(clock.seconds().count()));
    return buffer;
}

std::string FormatTimestampWithMilliseconds(UtcMilliseconds time)
{
    // Cut, never rounded: 23:59:59.999 must stay on its day.
    const auto wholeSeconds = floor<seconds>(time);
    // The buffer holds ".mmm" and its terminator; after floor the remainder is always 0 to 999.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, ".%03d", static_cast<int>((time - wholeSeconds).count()));
    return FormatTimestamp(wholeSeconds) + buffer;
}

std::string FormatIsoUtc(UtcMilliseconds time)
{
    std::string text = FormatTimestampWithMilliseconds(time);
    // Character 10 is the space between the date and the time in the 23-character layout.
    text[10] = 'T';
    return text + 'Z';
}

std::string TimestampNow(const Clock& clock)
{
    return FormatTimestampWithMilliseconds(floor<milliseconds>(clock.Now()));
}

std::string UnixSecondsToText(double seconds)
{
    // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4; the negated range test also
    // turns NaN away.
    const double n = std::nearbyint(seconds);  // halves to even
    if (!(n >= -2147483648.0 && n <= 2147483647.0))
        return {};
    return FormatTimestamp(sys_seconds{std::chrono::seconds{static_cast<long long>(n)}});
}

std::string UnixMillisecondsToText(std::uint64_t count)
{
    // The count is unsigned, so only the upper end of the 32-bit range can be passed.
    if (count / 1000 > 2147483647u)
        return {};
    return FormatTimestampWithMilliseconds(UtcMilliseconds{milliseconds{static_cast<std::int64_t>(count)}});
}

namespace {

constexpr std::size_t kMaxFractionDigits = 9;  // down to nanoseconds

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Exactly `width` digits at `at`, or nothing.
std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t width)
{
    // The size is checked first, so once all of a caller's Digits reads succeed it may index the
    // separators between them.
    if (text.size() < at + width)
        return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + width; ++i) {
        if (!IsDigit(text[i]))
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The 1 to 9 digits of a fraction of a second at the start of `text`, in
// whole milliseconds (cut, never rounded up into the next second), and how
// many characters they took.
std::optional<std::pair<milliseconds, std::size_t>> LeadingFraction(std::string_view text)
{
    std::size_t digits = 0;
    while (digits < text.size() && IsDigit(text[digits]))
        ++digits;
    // No digits, or ten or more, is not a fraction.
    if (digits == 0 || digits > kMaxFractionDigits)
        return std::nullopt;
    int millis = 0;
    // Only the first three digits count, with missing ones taken as zeros: "5" gives 500 ms, and
    // "1239" gives 123 ms and 4 characters.
    for (std::size_t i = 0; i < 3; ++i)
        millis = millis * 10 + (i < digits ? text[i] - '0' : 0);
    return std::pair{milliseconds{millis}, digits};
}

// "HH:MM" or "HH:MM:SS[.fraction]" at the start of `text`, and how many
// characters it took.
std::optional<std::pair<milliseconds, std::size_t>> LeadingTimeOfDay(std::string_view text)
{
    const auto hour = Digits(text, 0, 2);
    const auto minute = Digits(text, 3, 2);
    // text[2] is in range here, because reading the minute needs at least 5 characters.
    if (!hour || !minute || text[2] != ':' || *hour > 23 || *minute > 59)
        return std::nullopt;
    milliseconds time = hours{*hour} + minutes{*minute};
    // Without a second ':' the time stops at "HH:MM", and whatever follows is left for the caller
    // to refuse.
    if (text.size() < 6 || text[5] != ':')
        return std::pair{time, std::size_t{5}};
    const auto second = Digits(text, 6, 2);
    // Allowing 60 lets a leap second through.
    if (!second || *second > 60)
        return std::nullopt;
    time += seconds{*second};
    // A '.' with no digits after it fails in LeadingFraction rather than stopping at the seconds.
    if (text.size() < 9 || text[8] != '.')
        return std::pair{time, std::size_t{8}};
    const auto fraction = LeadingFraction(text.substr(9));
    if (!fraction)
        return std::nullopt;
    return std::pair{time + fraction->first, 9 + fraction->second};
}

// "YYYY-MM-DD", optionally followed by " " and a time of day, at the start
// of `text`, and how many characters it took.
std::optional<std::pair<UtcMilliseconds, std::size_t>> LeadingUtcTime(std::string_view text)
{
    const auto y = Digits(text, 0, 4);
    const auto m = Digits(text, 5, 2);
    const auto d = Digits(text, 8, 2);
    if (!y || !m || !d || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const year_month_day date{year{*y}, month{static_cast<unsigned>(*m)}, day{static_cast<unsigned>(*d)}};
    // This rejects month 13, or day 31 in a 30-day month.
    if (!date.ok())
        return std::nullopt;
    const UtcMilliseconds midnight{sys_days{date}};
    // A date not followed by a space stops at 10 characters, and ParseUtcTime then refuses any
    // text left over.
    if (text.size() == 10 || text[10] != ' ')
        return std::pair{midnight, std::size_t{10}};
    const auto clock = LeadingTimeOfDay(text.substr(11));
    if (!clock)
        return std::nullopt;
    return std::pair{midnight + clock->first, 11 + clock->second};
}

}  // namespace

std::optional<UtcMilliseconds> ParseUtcTime(std::string_view text)
{
    const auto time = LeadingUtcTime(text);
    // Any leftover character, a zone mark for example, means the text is not a time.
    if (!time || time->second != text.size())
        return std::nullopt;
    return time->first;
}

std::string WithoutIsoMarks(std::string_view text)
{
    constexpr std::size_t kDateLength = 10;
    if (text.size() <= kDateLength || text[kDateLength] != 'T')
        return std::string(text);
    // At most one of these suffixes is removed; any other zone suffix stays in the text.
    for (const std::string_view zone : {"Z", "+00:00"})
        if (text.ends_with(zone)) {
            text.remove_suffix(zone.size());
            break;
        }
    std::string plain(text);
    plain[kDateLength] = ' ';
    return plain;
}

std::optional<UtcMilliseconds> ParseReceiveTime(std::string_view text)
{
    constexpr std::size_t kSecondsEnd = 19;  // "YYYY-MM-DD HH:MM:SS"
    const auto time = LeadingUtcTime(text);
    // At least 19 characters means the seconds were read, so a bare date or "HH:MM" is refused.
    if (!time || time->second < kSecondsEnd)
        return std::nullopt;
    const std::string_view rest = text.substr(time->second);
    // Only nothing or " UTC" may follow the time.
    if (!rest.empty() && rest != " UTC")
        return std::nullopt;
    return time->first;
}

std::optional<milliseconds> ParseTimeOfDay(std::string_view text)
{
    const auto clock = LeadingTimeOfDay(text);
    // As in ParseUtcTime, the whole text must be taken.
    if (!clock || clock->second != text.size())
        return std::nullopt;
    return clock->first;
}

}  // namespace orva
