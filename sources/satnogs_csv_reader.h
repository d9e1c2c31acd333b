#pragma once

#include <string>
#include <string_view>

#include "sources/byte_source.h"
#include "sources/load_run.h"

namespace orva {

// Decodes every line of a SatNOGS export whose hex text gives exactly 272
// bytes, from the last line to the first (newest first in the export,
// oldest first in the store). Of neighbouring lines with the same frame
// key only the first counts. The file is read in pieces, from its end.
void LoadSatnogsCsv(const std::string& path, LoadRun& run);

// The same, over bytes already in memory.
void LoadSatnogsBytes(std::string_view content, LoadRun& run);

// The same, over any source of bytes.
void LoadSatnogs(ByteSource& bytes, LoadRun& run);

}  // namespace orva
