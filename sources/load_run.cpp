#include "sources/load_run.h"

#include "decoder/frame_decoder.h"

namespace orva {

void LoadRun::Decode()
{
    if (DecodeFrame(session, sink) == DecodeResult::Decoded) {
        ++counts.decoded;
    } else {
        ++counts.refused;
        observer.FrameRefused();
    }
}

}  // namespace orva
