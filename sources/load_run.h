#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/status.h"
#include "decoder/decode_sink.h"
#include "decoder/beacon_bytes.h"
#include "decoder/decoder_session.h"

namespace orva {

// What a file load tells the window (or the command line) while it runs.
// Progress() is where a window yields to its event loop.
class LoadObserver {
public:
    virtual ~LoadObserver() = default;
    virtual void FileStarting(const std::string& /*path*/) {}
    // The file, or what is left of it, could not be read; the failure is
    // about the file's path.
    virtual void ReadFailed(const Status& /*failure*/) {}
    virtual void ProgressMaximum(std::int32_t /*maximum*/) {}
    virtual void Progress(std::int32_t /*value*/) {}
    // The whole file has been read: refresh the display.
    virtual void FileFinished(const std::string& /*path*/) {}
    // Checked between frames; true ends the load early (the program quits).
    virtual bool Cancelled() const { return false; }
};

// Where a batch run sends its records as they are decoded, so that it never
// needs to hold them: a run of any length in constant memory. The record
// comes with its receive time and link header; its values are still to be
// decoded from `frame` (DecodeValues), which the stream may do on any thread.
class RecordStream {
public:
    virtual ~RecordStream() = default;
    virtual void Take(const TelemetryRecord& record, const FrameBuffer& frame) = 0;
};

struct LoadCounts {
    std::int32_t files = 0;
    std::int32_t unreadable = 0;
    std::int64_t decoded = 0;
};

// One run of an open command: every file it loads goes through here, into
// one sequence of records.
struct LoadRun {
    DecoderSession& session;
    DecodeSink& sink;
    LoadObserver& observer;
    // The KISS reader's own timestamp. It survives from one file of the run
    // to the next but is never touched by live frames decoded in between.
    std::string kissTimestamp;
    LoadCounts counts;
    // When set, every record goes here and the store is never touched.
    RecordStream* stream = nullptr;
    // What the stream is handed, reused from one record to the next.
    TelemetryRecord streamed{};
    FrameBuffer streamedFrame{};

    // A beacon a reader found: logged, then kept in the session's store or
    // handed to the stream, and counted.
    void Decode(BeaconBytes beacon, std::string_view receiveTime, std::string_view hexDump);
};

class ByteSource;

// Opens `path` and lets `read` take its bytes: a file that cannot be opened
// is reported first and read as empty, a read that fails midway is
// reported after what was read. Counts the file, and ends with FileFinished.
void ReadFileInto(const std::string& path, LoadRun& run, const std::function<void(ByteSource&)>& read);

}  // namespace orva
