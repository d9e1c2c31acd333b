#pragma once

#include <string>

#include "examples/beacon_builder.h"

namespace orva::test {

// A 272-byte payload that tests tell apart by its "System Mode" byte
// (payload byte 51, field 0).
inline std::string MarkedBeacon(int mark)
{
    samples::BeaconBuilder b;
    b.U8(51, static_cast<unsigned>(mark));
    return b.payload();
}

}  // namespace orva::test
