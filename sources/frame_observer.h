#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/status.h"
#include "decoder/beacon_bytes.h"

namespace orva {

// The stations that heard a beacon, earliest first; none when the source
// does not say.
using HeardBy = std::span<const std::string>;

// Whoever reads frames through a reader. It is handed every beacon the
// reader finds, with its receive time as the source gives it and the
// stations that heard it (all only for the call: decode them or copy
// them), and told the lines of the frame log
// and how far the reading has got. Readers keep no records and decode
// nothing: what a beacon becomes is the caller's business.
class FrameObserver {
public:
    virtual ~FrameObserver() = default;

    virtual void Beacon(std::string_view receiveTime, BeaconBytes beacon, HeardBy heardBy) = 0;

    // False when nobody reads the frame log: the readers then skip building
    // its texts, which costs more than decoding the frame.
    virtual bool WantsFrameLog() const { return false; }
    // A line of the frame log, without line end. A beacon's own line
    // ("<receive time> | <hex dump>") comes just before the beacon.
    virtual void FrameLog(std::string_view /*line*/) {}

    virtual void FileStarting(const std::string& /*path*/) {}
    // The file, or what is left of it, could not be read; the failure is
    // about the file's path.
    virtual void ReadFailed(const Status& /*failure*/) {}
    virtual void ProgressMaximum(std::int32_t /*maximum*/) {}
    virtual void Progress(std::int32_t /*value*/) {}
    virtual void FileFinished(const std::string& /*path*/) {}
    // Checked between frames; true ends the reading early.
    virtual bool Cancelled() const { return false; }
};

}  // namespace orva
