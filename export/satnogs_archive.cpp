/*
 * Keeps a folder of SatNOGS frame uploads, one "<day>_satnogs.csv" file per UTC day, plus a
 * .fetch-state file that records how far fetching got. Open creates the folder and reads the
 * state, and SaveState rewrites the state only when its text changes. Load reads a day's file into
 * the days_ cache on first use. Add merges new uploads into those cached days and marks changed
 * days, and Write saves every changed day atomically. Summarize counts beacons over every day on
 * disk and in memory, loading and then dropping days that were not already cached.
 */
#include "export/satnogs_archive.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "config/file_content.h"
#include "export/atomic_file.h"
#include "sources/heard_by_merge.h"

namespace orva {
namespace {

constexpr std::string_view kDaySuffix = "_satnogs.csv";
constexpr std::string_view kStateName = ".fetch-state";

// WithoutIsoMarks removes the ISO marks, so both ISO text and the plain timestamp form ArchiveLine
// writes can be read.
std::optional<UtcMilliseconds> ReadTime(std::string_view text) { return ParseReceiveTime(WithoutIsoMarks(text)); }

std::string Upper(std::string_view hex)
{
    std::string upper(hex);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

bool IsHex(std::string_view text)
{
    // An odd length or an empty string cannot be a whole number of bytes, so it is rejected along
    // with any non-hex character.
    return !text.empty() && text.size() % 2 == 0
        && std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// "time|HEX|observer" (or "time|HEX||observer", as some exports have it).
std::optional<ArchivedUpload> ReadLine(std::string_view line)
{
    const std::size_t bar = line.find('|');
    if (bar == std::string_view::npos)
        return std::nullopt;
    const auto time = ReadTime(line.substr(0, bar));
    std::string_view rest = line.substr(bar + 1);
    const std::size_t hexEnd = rest.find('|');
    if (!time || hexEnd == std::string_view::npos || !IsHex(rest.substr(0, hexEnd)))
        return std::nullopt;
    std::string_view observer = rest.substr(hexEnd + 1);
    // Only one extra bar before the observer is accepted; an empty observer or one containing '|'
    // makes the line unreadable, and Load then keeps it verbatim.
    if (!observer.empty() && observer.front() == '|')
        observer.remove_prefix(1);
    if (observer.empty() || observer.find('|') != std::string_view::npos)
        return std::nullopt;
    return ArchivedUpload{*time, Upper(rest.substr(0, hexEnd)), std::string(observer)};
}

std::optional<std::chrono::sys_days> DayOfFileName(const std::string& name)
{
    constexpr std::size_t kDateLength = 10;
    // The name must be exactly a 10-character date followed by the suffix; any other file in the
    // folder is not taken for a day.
    if (name.size() != kDateLength + kDaySuffix.size() || !name.ends_with(kDaySuffix))
        return std::nullopt;
    const auto time = ParseUtcTime(std::string_view(name).substr(0, kDateLength));
    if (!time)
        return std::nullopt;
    return std::chrono::floor<std::chrono::days>(*time);
}

std::string TimeText(std::optional<UtcMilliseconds> time) { return time ? FormatIsoUtc(*time) : std::string("-"); }

}  // namespace

bool NewestFirst::operator()(const ArchivedUpload& a, const ArchivedUpload& b) const
{
    // Sorts by time with the newest first (b and a are swapped for time only), then by frame and
    // observer in ascending order; uploads that agree on all three are equivalent.
    return std::tie(b.time, a.frameHex, a.observer) < std::tie(a.time, b.frameHex, b.observer);
}

std::string ArchiveDayFileName(std::chrono::sys_days day)
{
    // Keeps the first 10 characters of the formatted day, its date part, which DayOfFileName reads
    // back.
    return FormatTimestamp(day).substr(0, 10) + std::string(kDaySuffix);
}

std::string ArchiveLine(const ArchivedUpload& upload)
{
    // Times on a whole second are written without milliseconds and others with them; ReadLine
    // reads both.
    const bool whole = upload.time.time_since_epoch() % std::chrono::seconds{1} == std::chrono::milliseconds{0};
    std::string line = whole ? FormatTimestamp(std::chrono::floor<std::chrono::seconds>(upload.time))
                             : FormatTimestampWithMilliseconds(upload.time);
    line += '|';
    line += upload.frameHex;
    line += '|';
    line += upload.observer;
    return line;
}

std::string FetchStateText(const FetchState& state)
{
    std::string text = "# orva-decode --satnogs-db: how far the fetches into this folder got\n";
    if (!state.satellite.empty())
        text += "satellite " + state.satellite + "\n";
    if (state.resumeFrom)
        text += "resume-from " + FormatIsoUtc(*state.resumeFrom) + "\n";
    if (const auto& pending = state.pending) {
        // An unknown pending start is written as "-", which ParseFetchState accepts in place of a
        // time.
        text += "pending-start " + TimeText(pending->start) + "\n";
        text += "pending-end " + FormatIsoUtc(pending->end) + "\n";
        if (pending->newest)
            text += "pending-newest " + FormatIsoUtc(*pending->newest) + "\n";
    }
    return text;
}

Result<FetchState> ParseFetchState(std::string_view text)
{
    FetchState state;
    std::optional<UtcMilliseconds> start, end, newest;
    bool startGiven = false;
    while (!text.empty()) {
        const std::size_t lineEnd = text.find('\n');
        std::string_view line = text.substr(0, lineEnd);
        text = lineEnd == std::string_view::npos ? std::string_view{} : text.substr(lineEnd + 1);
        // Blank lines and '#' comments, such as the first line FetchStateText writes, are skipped;
        // the same key given twice keeps its last value.
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t space = line.find(' ');
        const std::string_view key = line.substr(0, space);
        const std::string_view value = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
        const auto time = ReadTime(value);
        const auto bad = [&line] { return Status::Failure("cannot read the line '" + std::string(line) + "'"); };
        // The branch order matters: "satellite" needs only a non-empty value, "pending-start" also
        // takes "-", and every other line must carry a readable time before its key is even
        // checked, so an unknown key fails either way.
        if (key == "satellite" && !value.empty()) {
            state.satellite = value;
        } else if (key == "pending-start" && (time || value == "-")) {
            start = time;
            startGiven = true;
        } else if (!time) {
            return bad();
        } else if (key == "resume-from") {
            state.resumeFrom = time;
        } else if (key == "pending-end") {
            end = time;
        } else if (key == "pending-newest") {
            newest = time;
        } else {
            return bad();
        }
    }
    // pending-start and pending-end must appear together, and pending-newest needs pending-end;
    // otherwise the range is rejected rather than half restored.
    if (startGiven != end.has_value() || (newest && !end))
        return Status::Failure("a range to fetch without its start or end");
    if (end)
        state.pending = FetchState::Pending{start, *end, newest};
    return state;
}

SatnogsArchive::SatnogsArchive(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path SatnogsArchive::StatePath() const { return folder_ / kStateName; }

Status SatnogsArchive::Open()
{
    std::error_code failed;
    std::filesystem::create_directories(folder_, failed);
    if (failed || !std::filesystem::is_directory(folder_))
        return Status::Failure(failed ? failed.message() : "not a folder", folder_.string());
    // A folder without a state file keeps the default FetchState, and stateText_ stays empty.
    if (!std::filesystem::exists(StatePath(), failed))
        return {};
    auto text = ReadWholeFile(StatePath().string(), 1024 * 1024);
    if (!text.ok())
        return text.status();
    auto state = ParseFetchState(*text);
    if (!state.ok())
        return state.status().About(StatePath().string());
    state_ = std::move(*state);
    // The text is kept so that SaveState can skip a write when nothing changed.
    stateText_ = std::move(*text);
    return {};
}

Status SatnogsArchive::SaveState(const FetchState& state)
{
    std::string text = FetchStateText(state);
    // The same text as the last one read or written needs no write; only the in-memory state is
    // replaced.
    if (text == stateText_) {
        state_ = state;
        return {};
    }
    if (Status written = WriteFileAtomically(StatePath().string(), [&text](std::ostream& out) { out << text; });
        !written.ok())
        return written;
    // state_ and stateText_ change only after a successful write, so on failure they still match
    // the file on disk.
    state_ = state;
    stateText_ = std::move(text);
    return {};
}

Result<SatnogsArchive::Day*> SatnogsArchive::Load(std::chrono::sys_days day)
{
    // Each day is read from disk at most once while it stays in days_; later calls return the
    // cached entry.
    if (const auto found = days_.find(day); found != days_.end())
        return &found->second;
    Day loaded;
    const std::filesystem::path path = folder_ / ArchiveDayFileName(day);
    std::error_code failed;
    if (std::filesystem::exists(path, failed)) {
        auto content = ReadWholeFile(path.string());
        if (!content.ok())
            return content.status();
        std::string_view text = *content;
        while (!text.empty()) {
            const std::size_t lineEnd = text.find('\n');
            std::string_view line = text.substr(0, lineEnd);
            text = lineEnd == std::string_view::npos ? std::string_view{} : text.substr(lineEnd + 1);
            // CRLF line ends are accepted by dropping the '\r' before parsing.
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (line.empty())
                continue;
            // Lines ReadLine rejects are kept verbatim in unreadable, so Write puts them back
            // instead of dropping them.
            if (auto upload = ReadLine(line))
                loaded.uploads.insert(std::move(*upload));
            else
                loaded.unreadable.emplace_back(line);
        }
    }
    return &days_.emplace(day, std::move(loaded)).first->second;
}

Result<std::int64_t> SatnogsArchive::Add(const std::vector<ArchivedUpload>& uploads)
{
    std::int64_t added = 0;
    for (const ArchivedUpload& upload : uploads) {
        auto day = Load(std::chrono::floor<std::chrono::days>(upload.time));
        if (!day.ok())
            return day.status();
        ArchivedUpload kept = upload;
        kept.frameHex = Upper(kept.frameHex);
        // insert reports whether the upload was new; only new ones mark the day as changed and
        // count as added, so fetching the same uploads again adds nothing.
        if ((*day)->uploads.insert(std::move(kept)).second) {
            (*day)->changed = true;
            ++added;
        }
    }
    // unwritten_ counts uploads added since the last successful Write.
    unwritten_ += added;
    return added;
}

Status SatnogsArchive::Write()
{
    for (auto& [date, day] : days_) {
        if (!day.changed)
            continue;
        const Day& content = day;
        // Uploads are written in their stored order, with the kept unreadable lines after them.
        Status written = WriteFileAtomically((folder_ / ArchiveDayFileName(date)).string(),
                                             [&content](std::ostream& out) {
                                                 for (const ArchivedUpload& upload : content.uploads)
                                                     out << ArchiveLine(upload) << '\n';
                                                 for (const std::string& line : content.unreadable)
                                                     out << line << '\n';
                                             });
        // The first failed write stops the loop; that day and any later ones stay marked changed
        // and unwritten_ is not reset.
        if (!written.ok())
            return written;
        day.changed = false;
    }
    unwritten_ = 0;
    return {};
}

Result<SatnogsArchive::Summary> SatnogsArchive::Summarize(std::size_t beaconBytes)
{
    std::error_code failed;
    std::vector<std::chrono::sys_days> dates;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, failed))
        if (const auto date = DayOfFileName(entry.path().filename().string()))
            dates.push_back(*date);
    // The directory iteration has to succeed; a failure is reported with the folder's path instead
    // of a partial summary.
    if (failed)
        return Status::Failure(failed.message(), folder_.string());
    // Days added in memory but not written yet count as well; sort and unique make each day appear
    // once.
    for (const auto& [date, day] : days_)
        dates.push_back(date);
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());

    // The beacons as decoding counts them: uploads of one frame by other
    // stations within the merge's window of the earliest are one beacon.
    // Days in order, each oldest first, so a pair across midnight is one too.
    struct Beacon {
        UtcMilliseconds earliest;
        std::vector<std::string> stations;
    };
    std::unordered_map<std::string, Beacon> recent;  // by frame: the last beacon begun
    Summary summary;
    const auto count = [&](const Day& day) {
        for (auto upload = day.uploads.rbegin(); upload != day.uploads.rend(); ++upload) {
            // Only frames of exactly beaconBytes bytes (two hex digits per byte) are counted as
            // beacons.
            if (upload->frameHex.size() != 2 * beaconBytes)
                continue;
            const auto same = recent.find(upload->frameHex);
            // An upload joins the last beacon begun for its frame when it comes within
            // kSameBeaconWindow of that beacon's earliest upload and its observer is not already
            // listed. If the window covers 1 s, A at t and B at t + 1 s make one beacon, while A
            // again at t + 1 s starts a second one.
            if (same != recent.end() && upload->time - same->second.earliest <= HeardByMerge::kSameBeaconWindow
                && std::find(same->second.stations.begin(), same->second.stations.end(), upload->observer)
                    == same->second.stations.end()) {
                same->second.stations.push_back(upload->observer);
                continue;
            }
            recent[upload->frameHex] = Beacon{upload->time, {upload->observer}};
            ++summary.beacons;
            // first and last are the earliest uploads of the first and last beacons counted; later
            // joining uploads do not move them.
            summary.first = summary.first ? std::min(*summary.first, upload->time) : upload->time;
            summary.last = summary.last ? std::max(*summary.last, upload->time) : upload->time;
        }
    };
    for (const std::chrono::sys_days date : dates) {
        // Beacons begun before the window reaching into this day can take no upload of it.
        std::erase_if(recent, [date](const auto& entry) {
            return entry.second.earliest < date - HeardByMerge::kSameBeaconWindow;
        });
        // A day already held is counted from memory and stays held, which includes changes not yet
        // written.
        if (const auto held = days_.find(date); held != days_.end()) {
            count(held->second);
            continue;
        }
        // Read, counted and let go: an archive of years need not fit in memory.
        auto day = Load(date);
        if (!day.ok())
            return day.status();
        count(**day);
        // Loaded only for counting, so it is removed again; summarizing therefore leaves days_ as
        // it was.
        days_.erase(date);
    }
    return summary;
}

}  // namespace orva
