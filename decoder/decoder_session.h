#pragma once

#include <string>

#include "decoder/frame_buffer.h"
#include "decoder/record_store.h"

namespace orva {

// Everything the frame sources share with the decoder for the whole run:
// the frame buffer, the two texts describing the frame in it, and the store.
struct DecoderSession {
    FrameBuffer frameBuffer;
    std::string currentTimestamp;
    std::string currentHexDump;
    RecordStore store;
};

}  // namespace orva
