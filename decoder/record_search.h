#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "decoder/record_store.h"
#include "timebase/timestamp_text.h"

namespace orva {

// The record a go-to text means: "N" or "#N" is record N (1 to the count);
// a UTC time "YYYY-MM-DD HH:MM[:SS]" (or as JSON Lines writes it,
// "YYYY-MM-DDTHH:MM:SS[.mmm]Z"), or "H:MM[:SS]" on the day of record
// `shown`, is the record received nearest to it (the first of equals).
// Nothing when the text is neither, or names no record there is.
std::optional<std::int32_t> FindRecord(const RecordStore& store, std::string_view text, std::int32_t shown);

// A UTC time as the go-to box takes it, and the span the text names.
struct TypedTime {
    UtcMilliseconds time;
    std::chrono::milliseconds span;  // a day, a minute, a second or, with a fraction, a millisecond
};

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS[.fff]"; with "T"
// for the blank and "Z" or "+00:00" after it, as JSON Lines and tables
// write times; or followed by " UTC", as the summary and the frame log do.
std::optional<TypedTime> ParseTypedTime(std::string_view text);

// The number in "N" or "#N", whether or not there is such a record.
std::optional<std::int64_t> RecordNumberIn(std::string_view text);

}  // namespace orva
