#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sources/load_run.h"

namespace orva {

// Splits an export into its lines. A line ends at LF, CR LF, CR CR LF or a
// lone CR, mixed as they come; a leading UTF-8 byte-order mark is skipped.
// Empty content has no lines; a final line break is followed by one empty
// line.
std::vector<std::string_view> SplitExportLines(std::string_view content);

// The part of a line that identifies its frame: the receive time and the
// hex text, leaving out any further columns (observer and the like).
std::string_view FrameKey(std::string_view line);

// Keeps the first line of every run of neighbouring lines with the same
// frame key; equal lines that are not neighbours all stay.
std::vector<std::string_view> RemoveAdjacentDuplicates(const std::vector<std::string_view>& lines);

// Decodes every line of a SatNOGS export whose hex text gives exactly 272
// bytes, from the last line to the first (newest first in the export,
// oldest first in the store).
void LoadSatnogsCsv(const std::string& path, LoadRun& run);

// The same, over bytes already in memory.
void LoadSatnogsBytes(std::string_view content, LoadRun& run);

}  // namespace orva
