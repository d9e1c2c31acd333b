#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "timebase/clock.h"

namespace orva {

// Receive times are always UTC and, when they can be read, laid out
// "yyyy-MM-dd HH:mm:ss", optionally followed by a fraction of a second
// (".mmm" from our own clocks) and " UTC": characters 1-10 are the date,
// 12-19 the time of day, wherever the text came from.

// Minutes to add to UTC to get the local time in force at `when`.
std::int16_t UtcOffsetMinutes(std::chrono::system_clock::time_point when);
std::int16_t UtcOffsetMinutes(const Clock& clock);

// The current UTC date and time, whole seconds.
std::chrono::sys_seconds UtcNow(const Clock& clock);

// The current UTC time with milliseconds, 23 characters. Seconds and
// milliseconds come from the same reading of the clock.
std::string TimestampNow(const Clock& clock);

// 19 characters for a second count since 1970-01-01 00:00:00 (no zone
// shift). Rounds to the nearest second, halves to even; the empty text when
// the result falls outside the signed 32-bit range.
std::string UnixSecondsToText(double seconds);

// 23 characters ("yyyy-MM-dd HH:mm:ss.mmm") for a millisecond count since
// 1970; the empty text when its second falls outside the signed 32-bit
// range, as for UnixSecondsToText.
std::string UnixMillisecondsToText(std::uint64_t milliseconds);

// The 19-character layout of a UTC time.
std::string FormatTimestamp(std::chrono::sys_seconds time);

using UtcMilliseconds = std::chrono::sys_time<std::chrono::milliseconds>;

// The same followed by ".mmm", 23 characters.
std::string FormatTimestampWithMilliseconds(UtcMilliseconds time);

// ISO 8601 with milliseconds and "Z", as programs elsewhere read it:
// "2026-12-12T08:14:05.123Z".
std::string FormatIsoTimestamp(UtcMilliseconds time);

// A UTC time as operators type it: "YYYY-MM-DD", "YYYY-MM-DD HH:MM" or
// "YYYY-MM-DD HH:MM:SS", the last optionally with a fraction of 1 to 9
// digits (cut to milliseconds). Nothing for any other text or an
// impossible date or time.
std::optional<UtcMilliseconds> ParseUtcTime(std::string_view text);

// A record's receive time: "YYYY-MM-DD HH:MM:SS", optionally with a
// fraction of 1 to 9 digits, optionally followed by " UTC". The whole text
// must fit; a time that cannot be read whole is no time at all, never just
// its date.
std::optional<UtcMilliseconds> ParseReceiveTime(std::string_view text);

// An ISO 8601 spelling, "2026-12-12T09:52:05[.fff]" with "Z", "+00:00" or
// no zone, in the layout the other texts use: "2026-12-12 09:52:05[.fff]".
// Any other text comes back as it is.
std::string WithoutIsoMarks(std::string_view text);

// A time of day written "HH:MM" or "HH:MM:SS".
std::optional<std::chrono::milliseconds> ParseTimeOfDay(std::string_view text);

}  // namespace orva
