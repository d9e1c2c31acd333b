#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "decoder/limits.h"

namespace orva {

struct LimitsFile {
    Limits limits;
    // "<file>:<line>: <what is wrong>" for the first kQuotedLinesPerFile
    // lines that were skipped (then "<file>: N more"), input in them
    // escaped and cut (QuotedInput), and the read error when there is one.
    std::vector<std::string> problems;
    std::size_t skippedLines = 0;  // all of them, also those past the first few told
    // Why the file could not be read (then nothing of it applies); ok when
    // it was read to its end.
    Status readStatus;
};

// Reads limits.ini text: one line per field, by caption (any case) or
// number, "Bus Voltage = 7.0, 7.4, 8.4, 8.6" giving red low, yellow low,
// yellow high and red high; an empty place means no limit there. Blank
// lines and lines starting with "#" or ";" are skipped silently, and a "#"
// or ";" after a blank starts a comment at the end of a line; unknown
// fields, bad numbers and limits out of order are reported with the file
// name and line number, and the line is skipped.
LimitsFile ParseLimits(std::string_view text, const std::string& fileName);

// No limits line comes near this; a longer one is skipped and reported.
inline constexpr std::size_t kMaxLimitsLineBytes = 64 * 1024;

// Reads and parses a limits file of any size, in pieces like any input.
LimitsFile ReadLimits(const std::string& path);

}  // namespace orva
