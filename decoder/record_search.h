#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "decoder/record_store.h"

namespace orva {

// The record a go-to text means: "N" or "#N" is record N (1 to the count);
// a UTC time "YYYY-MM-DD HH:MM[:SS]" (or as JSON Lines writes it,
// "YYYY-MM-DDTHH:MM:SS[.mmm]Z"), or "H:MM[:SS]" on the day of record
// `shown`, is the record received nearest to it (the first of equals).
// Nothing when the text is neither, or names no record there is.
std::optional<std::int32_t> FindRecord(const RecordStore& store, std::string_view text, std::int32_t shown);

// The number in "N" or "#N", whether or not there is such a record.
std::optional<std::int64_t> RecordNumberIn(std::string_view text);

}  // namespace orva
