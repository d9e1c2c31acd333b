#pragma once

#include "decoder/decode_sink.h"
#include "decoder/decoder_session.h"

namespace orva {

enum class DecodeResult {
    Decoded,    // one new record, one frame-log line
    StoreFull,  // refused before anything was logged or counted
};

// Turns the frame in the session's buffer (payload byte k at index k) into
// the next record, stamped with currentTimestamp, and logs it. Without
// `withValues` the record's values are left for the caller to decode from
// the buffer (a batch run does that on other threads).
DecodeResult DecodeFrame(DecoderSession& session, DecodeSink& sink, bool withValues = true);

// The 64 engineering values of the frame in the buffer, in field order.
void DecodeValues(const FrameBuffer& buffer, std::array<double, kFieldCount>& values);

// Payload bytes 1-4 (halved, halves to even), " -> ", bytes 8-11.
std::string DecodeLinkHeader(const FrameBuffer& buffer);

}  // namespace orva
