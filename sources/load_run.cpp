#include "sources/load_run.h"

#include "decoder/frame_decoder.h"
#include "sources/byte_source.h"

namespace orva {

void LoadRun::Decode()
{
    if (DecodeFrame(session, sink, stream == nullptr) == DecodeResult::Decoded) {
        ++counts.decoded;
        if (stream) {
            stream->Take(session.store.slot(session.store.recordCount()), session.frameBuffer);
            session.store.ResetCount();  // the slot is used again for the next record
        }
    } else {
        ++counts.refused;
        observer.FrameRefused();
    }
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
