#include "sources/load_run.h"

#include "decoder/frame_decoder.h"

namespace orva {

void LoadRun::Decode()
{
    if (DecodeFrame(session, sink) == DecodeResult::Decoded) {
        ++counts.decoded;
        if (stream) {
            stream->Take(session.store.slot(session.store.recordCount()));
            session.store.ResetCount();  // the slot is used again for the next record
        }
    } else {
        ++counts.refused;
        observer.FrameRefused();
    }
}

}  // namespace orva
