#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "sources/byte_source.h"
#include "sources/frame_observer.h"

namespace orva {

// Reads KISS logs: every 273-byte data frame is a beacon, stamped with the
// last timestamp frame before it. Frames are what lies between two FENDs:
// bytes before the first and after the last are ignored. One reader serves
// the files of one open command, so a file without a timestamp frame of its
// own goes on with the last one of the file before.
class KissLogReader {
public:
    // `station`: our own callsign, the station that heard every beacon of
    // our logs; empty when it is not known.
    explicit KissLogReader(std::string station = {}) : station_(std::move(station)) {}

    void Read(ByteSource& bytes, FrameObserver& observer);

private:
    std::string station_;
    std::string timestamp_;
};

// A fresh reader over bytes already in memory.
void ReadKissBytes(std::string_view content, FrameObserver& observer);

}  // namespace orva
