#include "live/replay_beacons.h"

#include <algorithm>

namespace orva {
namespace {

// Keeps each beacon with the time it is sorted by.
struct Sortable {
    ReplayBeacon beacon;
    std::optional<UtcMilliseconds> sortTime;
};

class Collecting final : public FrameObserver {
public:
    Collecting(std::vector<Sortable>& all, std::vector<Status>& failures) : all_(all), failures_(failures) {}

    void FileStarting(const std::string&) override { fileStart_ = all_.size(); }
    void Beacon(std::string_view receiveTime, BeaconBytes beacon) override
    {
        ReplayBeacon copy{std::string(receiveTime), ParseReceiveTime(receiveTime),
                          std::string(reinterpret_cast<const char*>(beacon.data()), beacon.size())};
        all_.push_back({std::move(copy), std::nullopt});
    }
    void ReadFailed(const Status& failure) override { failures_.push_back(failure); }
    void FileFinished(const std::string&) override { GiveTimesToTheUntimed(); }

private:
    // Forward from the beacon before, then back from the first readable
    // one for those at the head of the file.
    void GiveTimesToTheUntimed()
    {
        const auto file = all_.begin() + static_cast<std::ptrdiff_t>(fileStart_);
        std::optional<UtcMilliseconds> last;
        for (auto it = file; it != all_.end(); ++it) {
            if (it->beacon.time)
                last = it->beacon.time;
            it->sortTime = last;
        }
        const auto firstTimed = std::find_if(file, all_.end(),
                                             [](const Sortable& s) { return s.sortTime.has_value(); });
        if (firstTimed != all_.end())
            std::for_each(file, firstTimed, [&](Sortable& s) { s.sortTime = firstTimed->sortTime; });
    }

    std::vector<Sortable>& all_;
    std::vector<Status>& failures_;
    std::size_t fileStart_ = 0;
};

}  // namespace

ReplayRecording ReadRecording(const std::vector<std::string>& paths, std::optional<SourceKind> forcedKind)
{
    ReplayRecording recording;
    std::vector<Sortable> all;
    Collecting collecting(all, recording.failures);
    FileReading reading(collecting);
    for (const std::string& path : paths)
        reading.Read(path, forcedKind.value_or(SourceKindForPath(path)));
    // A file without one readable time sorts first: nothing says where else it belongs.
    std::stable_sort(all.begin(), all.end(),
                     [](const Sortable& a, const Sortable& b) { return a.sortTime < b.sortTime; });
    recording.beacons.reserve(all.size());
    for (Sortable& s : all)
        recording.beacons.push_back(std::move(s.beacon));
    return recording;
}

std::vector<std::optional<UtcMilliseconds>> TimesOf(const std::vector<ReplayBeacon>& beacons)
{
    std::vector<std::optional<UtcMilliseconds>> times;
    times.reserve(beacons.size());
    for (const ReplayBeacon& beacon : beacons)
        times.push_back(beacon.time);
    return times;
}

}  // namespace orva
