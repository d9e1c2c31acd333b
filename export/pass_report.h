#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "decoder/passes.h"

namespace orva {

// One line per pass, under a header: start and end (UTC), duration,
// frames, frames per minute, the range of each of kPassFields, and with
// limits the records beyond a yellow limit (red included) and beyond a red
// one. Numbers with '.', for reading; a column widens for a longer value.
std::string PassReport(const std::vector<Pass>& passes, bool limits);

// The same as an RFC 4180 table (see table_export.h): "pass", "start",
// "end" (ISO 8601 UTC with milliseconds), "frames", "duration_s",
// "frames_per_minute", then "<key>_min [unit]" and "<key>_max [unit]" of
// each of kPassFields, and with limits "records_beyond_yellow" and
// "records_beyond_red".
void WritePassTable(std::ostream& out, const std::vector<Pass>& passes, bool limits);

}  // namespace orva
