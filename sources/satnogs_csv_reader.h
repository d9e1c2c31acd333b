#pragma once

#include <string_view>

#include "sources/byte_source.h"
#include "sources/frame_observer.h"

namespace orva {

// Reads a SatNOGS export: every line whose hex text gives exactly 272 bytes
// is a beacon, handed on from the last line to the first (newest first in
// the export, oldest first for the caller). Of neighbouring lines with the
// same frame key only the first counts: they are one beacon, heard by the
// observers of all of them (the text after the last "|" of a line of three
// or more fields). The file is read in pieces, from its end.
void ReadSatnogs(ByteSource& bytes, FrameObserver& observer);

// The same, over bytes already in memory.
void ReadSatnogsBytes(std::string_view content, FrameObserver& observer);

}  // namespace orva
