#include "sources/heard_by_merge.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "sources/input_paths.h"
#include "timebase/timestamp_text.h"

namespace orva {
namespace {

// A log stamped with one time for hours would keep every beacon in the
// window; beyond this many the oldest goes on unmerged. Real uploads come a
// few a second at most, so the window is short and searched from end to end.
constexpr std::size_t kMostInWindow = 1024;
constexpr std::size_t kMostSpare = 64;

std::int64_t Apart(std::int64_t a, std::int64_t b) { return a > b ? a - b : b - a; }

// The file a beacon came from and the stations that heard it, as one number.
std::size_t SourceOf(std::size_t file, HeardBy heardBy)
{
    std::size_t source = file;
    for (const std::string& station : heardBy)
        source = source * 1000003 ^ std::hash<std::string>{}(station);
    return source;
}

void AddStations(std::vector<std::string>& stations, HeardBy more)
{
    for (const std::string& station : more)
        if (!station.empty() && std::find(stations.begin(), stations.end(), station) == stations.end())
            stations.push_back(station);
}

}  // namespace

void HeardByMerge::Beacon(std::string_view receiveTime, BeaconBytes beacon, HeardBy heardBy)
{
    Heard heard = Fresh();
    if (const auto time = ParseReceiveTime(receiveTime))
        heard.time = time->time_since_epoch().count();
    heard.receiveTime.assign(receiveTime);
    std::copy(beacon.begin(), beacon.end(), heard.bytes.begin());
    heard.heardBy.clear();
    AddStations(heard.heardBy, heardBy);
    heard.sources.assign(1, SourceOf(files_, heardBy));
    if (!day_) {
        Window(std::move(heard));
        return;
    }
    // One whose time cannot be read stays behind the one before it.
    if (heard.time)
        lastTime_ = heard.time;
    heard.sortTime = lastTime_.value_or(LLONG_MIN);
    held_.push_back(std::move(heard));
}

void HeardByMerge::ExpectFiles(const std::vector<std::string>& paths)
{
    filesOfDay_.clear();
    for (const std::string& path : paths)
        if (auto day = DayOfFileName(path))
            ++filesOfDay_[*day];
}

void HeardByMerge::FileStarting(const std::string& path)
{
    std::optional<std::string> day = DayOfFileName(path);
    if (!day || day != day_) {
        EndDay();
        const auto expected = day ? filesOfDay_.find(*day) : filesOfDay_.end();
        if (expected == filesOfDay_.end() || expected->second > 1)
            day_ = std::move(day);
    }
    ++dayFiles_;
    ++files_;
    next_.FileStarting(path);
}

void HeardByMerge::Finish()
{
    EndDay();
    while (!window_.empty())
        HandOnFront();
    if (merged_ > 0)
        next_.FrameLog("uploads of a beacon already taken: " + std::to_string(merged_));
}

void HeardByMerge::EndDay()
{
    // A day of one file keeps that file's order, whatever its clock did.
    if (dayFiles_ > 1)
        std::stable_sort(held_.begin(), held_.end(),
                         [](const Heard& a, const Heard& b) { return a.sortTime < b.sortTime; });
    for (Heard& heard : held_)
        Window(std::move(heard));
    held_.clear();
    lastTime_.reset();
    dayFiles_ = 0;
    day_.reset();
}

void HeardByMerge::Window(Heard&& heard)
{
    if (heard.time) {
        // Those too far from this one in time are complete.
        while (!window_.empty()
               && (!window_.front().time || Apart(*window_.front().time, *heard.time) > kSameBeaconWindow.count()))
            HandOnFront();
        if (Join(heard)) {
            if (spare_.size() < kMostSpare)
                spare_.push_back(std::move(heard));
            return;
        }
    }
    window_.push_back(std::move(heard));
    while (!window_.empty() && (!window_.front().time || window_.size() > kMostInWindow))
        HandOnFront();
}

bool HeardByMerge::Join(Heard& heard)
{
    const std::size_t source = heard.sources.front();
    const auto found = std::find_if(window_.begin(), window_.end(), [&heard, source](const Heard& candidate) {
        return candidate.time && candidate.bytes == heard.bytes
            && Apart(*candidate.time, *heard.time) <= kSameBeaconWindow.count()
            && std::find(candidate.sources.begin(), candidate.sources.end(), source) == candidate.sources.end();
    });
    if (found == window_.end())
        return false;
    ++merged_;
    Heard* same = &*found;
    same->sources.push_back(source);
    if (*heard.time < *same->time) {
        // The earlier one gives the time, and its stations come first.
        same->time = heard.time;
        std::swap(same->receiveTime, heard.receiveTime);
        AddStations(heard.heardBy, same->heardBy);
        std::swap(same->heardBy, heard.heardBy);
    } else {
        AddStations(same->heardBy, heard.heardBy);
    }
    return true;
}

void HeardByMerge::HandOnFront()
{
    Heard& front = window_.front();
    next_.Beacon(front.receiveTime, front.bytes, front.heardBy);
    if (spare_.size() < kMostSpare)
        spare_.push_back(std::move(front));
    window_.pop_front();
}

HeardByMerge::Heard HeardByMerge::Fresh()
{
    if (spare_.empty())
        return {};
    Heard heard = std::move(spare_.back());
    spare_.pop_back();
    heard.time.reset();
    return heard;
}

}  // namespace orva
