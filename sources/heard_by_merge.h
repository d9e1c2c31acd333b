#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "sources/frame_observer.h"

namespace orva {

// The same beacon heard by several stations is one record: our own log has
// it, and every SatNOGS station that heard it uploaded it again. Uploads of
// the same 272 bytes received within kSameBeaconWindow of the earliest of
// them become one beacon with the earliest receive time, heard by all their
// stations in time order. Two of one file heard by the same stations (our
// own log's, or one observer's uploads) are two beacons, as they always
// were: only another file or another station makes an upload. Sits between
// the readers and whoever takes the beacons; everything but the beacons
// passes at once.
//
// The inputs of a run are not in time order (a month of our logs, then an
// archive's day files), and holding all of them would take a month of
// beacons. So the files are read day by day (ExpandInputs orders them by
// the day in their names) and this holds one day at a time: the beacons of
// a file named by a day are held until a file of another day (or of none)
// starts, then put in time order (a stable sort: equal times keep their
// order) and handed on through the window. Beacons of a file without a day
// in its name, or the only file of its day, go through the window in the
// order they come, as they always did. The window holds only the beacons of the last kSameBeaconWindow and
// is not emptied between days, so a pair across midnight is one beacon too.
// A beacon whose time cannot be read is never merged and keeps its place.
class HeardByMerge final : public FrameObserver {
public:
    static constexpr std::chrono::milliseconds kSameBeaconWindow{5000};

    explicit HeardByMerge(FrameObserver& next) : next_(next) {}

    void Beacon(std::string_view receiveTime, BeaconBytes beacon, HeardBy heardBy) override;
    bool WantsFrameLog() const override { return next_.WantsFrameLog(); }
    void FrameLog(std::string_view line) override { next_.FrameLog(line); }
    void FileStarting(const std::string& path) override;
    void ReadFailed(const Status& failure) override { next_.ReadFailed(failure); }
    void ProgressMaximum(std::int32_t maximum) override { next_.ProgressMaximum(maximum); }
    void Progress(std::int32_t value) override { next_.Progress(value); }
    void FileFinished(const std::string& path) override { next_.FileFinished(path); }
    bool Cancelled() const override { return next_.Cancelled(); }

    // The files about to be read, in their order: a day with only one of
    // them needs no holding. Without it every file named by a day is held.
    void ExpectFiles(const std::vector<std::string>& paths);
    // The reading is over: hands on every beacon still held, and tells the
    // frame log how many uploads went into another's record, if any did.
    void Finish();

private:
    struct Heard {
        std::optional<std::int64_t> time;  // milliseconds since 1970; none when unreadable
        std::int64_t sortTime = 0;  // where it goes in its day
        std::string receiveTime;
        std::array<std::uint8_t, kBeaconLength> bytes{};
        std::vector<std::string> heardBy;
        // Who handed it on: the file and the stations, one for each beacon
        // merged into this one.
        std::vector<std::size_t> sources;
    };

    // Puts the held day in time order and through the window.
    void EndDay();
    void Window(Heard&& heard);
    // Into a beacon of the window, when one is the same; false when none is.
    bool Join(Heard& heard);
    void HandOnFront();
    // A Heard whose texts keep the storage of one handed on before.
    Heard Fresh();

    FrameObserver& next_;
    std::unordered_map<std::string, std::size_t> filesOfDay_;  // as expected; empty: unknown
    std::optional<std::string> day_;  // of the files being held; none: they go straight on
    std::size_t dayFiles_ = 0;
    std::size_t files_ = 0;  // started so far
    std::vector<Heard> held_;  // of the day, in the order they came
    std::optional<std::int64_t> lastTime_;  // of the held, for those whose time cannot be read
    std::deque<Heard> window_;  // in the order they came
    std::vector<Heard> spare_;  // handed on, kept for their storage
    std::int64_t merged_ = 0;  // beacons that joined an earlier one
};

}  // namespace orva
