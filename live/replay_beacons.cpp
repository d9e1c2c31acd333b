#include "live/replay_beacons.h"

#include <algorithm>
#include <unordered_map>

#include "sources/heard_by_merge.h"
#include "sources/input_paths.h"

namespace orva {
namespace {

// Keeps each beacon with the time it is sorted by, and where it came from.
struct Sortable {
    ReplayBeacon beacon;
    std::optional<UtcMilliseconds> sortTime;
    std::size_t file = 0;
    std::vector<std::string> heardBy;
};

// A modem sends a beacon once, however many stations uploaded it: an
// upload is one that the records merge into an earlier beacon's (the same
// bytes within HeardByMerge::kSameBeaconWindow, from another file or
// other stations).
bool IsAnotherUpload(const Sortable& s, const std::unordered_map<std::string, const Sortable*>& lastSent)
{
    if (!s.beacon.time)
        return false;
    const auto sent = lastSent.find(s.beacon.payload);
    if (sent == lastSent.end())
        return false;
    const Sortable& earlier = *sent->second;
    return *s.beacon.time - *earlier.beacon.time <= HeardByMerge::kSameBeaconWindow
        && (s.file != earlier.file || s.heardBy != earlier.heardBy);
}

class Collecting final : public FrameObserver {
public:
    Collecting(std::vector<Sortable>& all, std::vector<Status>& failures) : all_(all), failures_(failures) {}

    void FileStarting(const std::string&) override
    {
        fileStart_ = all_.size();
        ++file_;
    }
    void Beacon(std::string_view receiveTime, BeaconBytes beacon, HeardBy heardBy) override
    {
        ReplayBeacon copy{std::string(receiveTime), ParseReceiveTime(receiveTime),
                          std::string(reinterpret_cast<const char*>(beacon.data()), beacon.size())};
        const std::optional<UtcMilliseconds> time = copy.time;
        all_.push_back({std::move(copy), time, file_, {heardBy.begin(), heardBy.end()}});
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
            if (it->sortTime)
                last = it->sortTime;
            else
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
    std::size_t file_ = 0;
};

}  // namespace

ReplayRecording ReadRecording(const std::vector<std::string>& paths, std::optional<SourceKind> forcedKind)
{
    ReplayRecording recording;
    std::vector<Sortable> all;
    Collecting collecting(all, recording.failures);
    const InputPaths inputs = ExpandInputs(paths);
    recording.failures.insert(recording.failures.end(), inputs.failures.begin(), inputs.failures.end());
    FileReading reading(collecting);
    for (const std::string& path : inputs.files)
        reading.Read(path, forcedKind.value_or(SourceKindForPath(path)));
    // A file without one readable time sorts first: nothing says where else it belongs.
    std::stable_sort(all.begin(), all.end(),
                     [](const Sortable& a, const Sortable& b) { return a.sortTime < b.sortTime; });
    recording.beacons.reserve(all.size());
    std::unordered_map<std::string, const Sortable*> lastSent;  // by payload
    for (Sortable& s : all) {
        if (IsAnotherUpload(s, lastSent))
            continue;
        recording.beacons.push_back(s.beacon);
        if (s.beacon.time)
            lastSent[s.beacon.payload] = &s;
    }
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
