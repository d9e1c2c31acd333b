#pragma once

#include "decoder/frame_decoder.h"
#include "decoder/record_store.h"
#include "sources/frame_observer.h"

namespace orva {

// Decodes every beacon a reader hands out into the store's next slot, as a
// window's load does (for the benchmarks and the end-to-end checks). In
// place: a load of 50,000 records reuses the slots' texts.
class StoreFiller : public FrameObserver {
public:
    explicit StoreFiller(RecordStore& store) : store_(store) {}

    void Beacon(std::string_view receiveTime, BeaconBytes beacon, HeardBy heardBy) override
    {
        TelemetryRecord& slot = *store_.AppendSlot();
        DecodeBeacon(beacon, receiveTime, slot);
        slot.heardBy.assign(heardBy.begin(), heardBy.end());
    }

protected:
    RecordStore& store_;
};

}  // namespace orva
