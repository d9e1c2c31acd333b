#include "sources/load_run.h"

#include <algorithm>

#include "decoder/frame_decoder.h"
#include "sources/byte_source.h"

namespace orva {

void LoadRun::Decode(BeaconBytes beacon, std::string_view receiveTime, std::string_view hexDump)
{
    if (stream == nullptr) {
        if (DecodeIntoStore(session.store, sink, beacon, receiveTime, hexDump) == DecodeResult::Decoded) {
            ++counts.decoded;
        } else {
            ++counts.refused;
            observer.FrameRefused();
        }
        return;
    }
    // A batch run keeps no records. The values are left to the stream,
    // which decodes them from the frame on its own threads.
    if (sink.WantsFrameLog())
        sink.AppendFrameLog(FrameLogLine(receiveTime, hexDump));
    streamed.rxTimestamp.assign(receiveTime);
    streamed.linkHeader = BeaconLinkHeader(beacon);
    std::copy(beacon.begin(), beacon.end(), streamedFrame.bytes.begin() + 1);
    ++counts.decoded;
    stream->Take(streamed, streamedFrame);
}

void ReadFileInto(const std::string& path, LoadRun& run, const std::function<void(ByteSource&)>& read)
{
    std::string error;
    const std::unique_ptr<FileBytes> file = FileBytes::Open(path, error);
    if (file) {
        read(*file);
        error = file->error();
        if (!error.empty())
            run.observer.ReadFailed(path, error);
    } else {
        run.observer.ReadFailed(path, error);
        MemoryBytes nothing({});
        read(nothing);
    }
    if (!error.empty())
        ++run.counts.unreadable;
    run.observer.FileFinished(path);
}

}  // namespace orva
