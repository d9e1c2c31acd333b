#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "decoder/decoder_session.h"
#include "sources/byte_source.h"
#include "sources/load_run.h"
#include "timebase/clock.h"

namespace orva {

// Stamps the session with the time now plus " UTC" and appends that text as
// a timestamp frame to `file`.
void WriteTimestampFrame(std::ostream& file, DecoderSession& session, const Clock& clock);

// Decodes every 273-byte data frame of a KISS log into a new record, each
// stamped with the last timestamp frame before it. Frames are what lies
// between two FENDs: bytes before the first and after the last are ignored.
void LoadKissFile(const std::string& path, LoadRun& run);

// The same, over bytes already in memory.
void LoadKissBytes(std::string_view content, LoadRun& run);

// The same, over any source of bytes.
void LoadKiss(ByteSource& bytes, LoadRun& run);

}  // namespace orva
