/*
 * Sends the beacons a run's readers find either into the session's store or to a record stream.
 * Also opens one file and reads it, reporting and counting a file that fails.
 */
#include "sources/load_run.h"

#include <algorithm>

#include "decoder/frame_decoder.h"
#include "sources/byte_source.h"

namespace orva {

void LoadRun::Decode(BeaconBytes beacon, std::string_view receiveTime, std::string_view hexDump)
{
    // Without a stream, each beacon is decoded into the session's store.
    if (stream == nullptr) {
        DecodeIntoStore(session.store, sink, beacon, receiveTime, hexDump);
        ++counts.decoded;
        return;
    }
    // A batch run keeps no records. The values are left to the stream,
    // which decodes them from the frame on its own threads.
    if (sink.WantsFrameLog())
        sink.AppendFrameLog(FrameLogLine(receiveTime, hexDump));
    // streamed and streamedFrame are reused, so every field the stream reads is overwritten for
    // each beacon before Take.
    streamed.rxTimestamp.assign(receiveTime);
    streamed.linkHeader = BeaconLinkHeader(beacon);
    // The beacon is copied in from index 1 on, and byte 0 of the frame buffer is left as it was.
    std::copy(beacon.begin(), beacon.end(), streamedFrame.bytes.begin() + 1);
    ++counts.decoded;
    stream->Take(streamed, streamedFrame);
}

void ReadFileInto(const std::string& path, LoadRun& run, const std::function<void(ByteSource&)>& read)
{
    Result<std::unique_ptr<FileBytes>> file = FileBytes::Open(path);
    if (file.ok()) {
        read(**file);
        if (const Status& cutShort = (*file)->status(); !cutShort.ok()) {
            run.observer.ReadFailed(cutShort);
            ++run.counts.unreadable;
        }
    } else {
        run.observer.ReadFailed(file.status());
        ++run.counts.unreadable;
        // A file that cannot be opened is still handed to `read`, as zero bytes, so the reader
        // runs once for every path.
        MemoryBytes nothing({});
        read(nothing);
    }
    run.observer.FileFinished(path);
}

}  // namespace orva
