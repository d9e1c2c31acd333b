#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sources/frame_observer.h"
#include "sources/kiss_file_reader.h"

namespace orva {

enum class SourceKind { Kiss, Satnogs };

// The reader a file name suggests: ".kss" in any case is a KISS log,
// everything else a SatNOGS export.
SourceKind SourceKindForPath(const std::string& path);

struct ReadCounts {
    std::int32_t files = 0;
    std::int32_t unreadable = 0;
    std::int64_t beacons = 0;
};

// One open command's reading of its files, one after the other, as one
// sequence of beacons handed to one observer. A file that cannot be opened
// is reported first and read as empty, a read that fails midway is
// reported after what was read; every file ends with FileFinished.
class FileReading {
public:
    // `ownStation`: our callsign, which heard the beacons of our KISS logs;
    // empty when it is not known.
    explicit FileReading(FrameObserver& observer, std::string ownStation = {})
        : observer_(observer), kiss_(std::move(ownStation))
    {
    }

    void Read(const std::string& path, SourceKind kind);
    // Every entry with the reader of `kind`, until the observer cancels.
    void ReadAll(const std::vector<std::string>& entries, SourceKind kind);
    const ReadCounts& counts() const { return counts_; }

private:
    class Counting;

    FrameObserver& observer_;
    KissLogReader kiss_;  // its timestamp goes on from one file to the next
    ReadCounts counts_;
};

// True when the reader of `kind` finds at least one beacon in the file; it
// stops reading at the first. For telling a file forced to the wrong
// reader from one without frames.
bool FindsFrames(const std::string& path, SourceKind kind);

}  // namespace orva
