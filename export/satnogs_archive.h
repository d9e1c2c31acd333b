#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "timebase/timestamp_text.h"

namespace orva {

// One upload of a frame to the SatNOGS DB, as the archive keeps it.
struct ArchivedUpload {
    UtcMilliseconds time;
    std::string frameHex;  // upper case
    std::string observer;
};

// The archive's order, as the DB's own exports have it: newest first, the
// uploads of one frame next to each other (then frame, then observer). Two
// uploads that sort neither way are the same upload.
struct NewestFirst {
    bool operator()(const ArchivedUpload& a, const ArchivedUpload& b) const;
};

// "2026-12-12_satnogs.csv": the file of a UTC day.
std::string ArchiveDayFileName(std::chrono::sys_days day);

// "2026-12-12 08:14:55|HEX|DL1ABC-JN49", ".mmm" after the seconds only when
// the time has a fraction: the SatNOGS export layout the readers take.
std::string ArchiveLine(const ArchivedUpload& upload);

// How far a folder's fetches got, kept in DIR/.fetch-state so that the next
// run goes on from there. Its text, one "key value" line each, times in
// ISO 8601 UTC with milliseconds, lines starting with "#" ignored:
//   satellite 99999                            the NORAD id the folder holds
//   resume-from 2026-12-12T09:10:00.000Z       the newest frame time of the
//                                              last run that fetched up to
//                                              its start; the next run
//                                              without --since starts there
//   pending-start 2026-12-01T00:00:00.000Z     a run's range not fetched yet
//   pending-end 2026-12-12T09:00:01.000Z       (end exclusive; no start:
//   pending-newest 2026-12-12T09:10:00.000Z    from the first frame on), and
//                                              the newest frame that run had
//                                              stored, when it fetched up
//                                              to its start
// The DB answers newest first, so a run's range shrinks from its end: the
// end is moved down only once the frames above it are in the day files.
struct FetchState {
    std::string satellite;
    std::optional<UtcMilliseconds> resumeFrom;
    struct Pending {
        std::optional<UtcMilliseconds> start;
        UtcMilliseconds end;
        std::optional<UtcMilliseconds> newest;
        bool operator==(const Pending&) const = default;
    };
    std::optional<Pending> pending;
    bool operator==(const FetchState&) const = default;
};

std::string FetchStateText(const FetchState& state);
Result<FetchState> ParseFetchState(std::string_view text);

// A folder of SatNOGS export files, one a UTC day, that uploads are merged
// into: each upload once, whatever the case of its hex. Days are read when
// an upload first falls on them, kept in memory, and written (atomically,
// only those that gained uploads) by Write(); a file is never left half
// written, whatever ends the program. Lines the archive cannot read stay
// as they are, after the others.
class SatnogsArchive {
public:
    explicit SatnogsArchive(std::filesystem::path folder);

    // Makes the folder when missing and reads its state (none yet: empty).
    Status Open();
    const std::filesystem::path& folder() const { return folder_; }
    const FetchState& state() const { return state_; }
    // Writes the state; a state the file already holds leaves it untouched.
    Status SaveState(const FetchState& state);

    // Takes uploads in; how many of them the archive did not hold yet.
    Result<std::int64_t> Add(const std::vector<ArchivedUpload>& uploads);
    // Uploads taken in since the last Write.
    std::int64_t unwritten() const { return unwritten_; }
    // Writes the day files that changed.
    Status Write();

    // What the folder holds: beacons (frames of `beaconBytes`; the same
    // frame uploaded by several stations within HeardByMerge's window is
    // one, as decoding counts it) and their span.
    struct Summary {
        std::int64_t beacons = 0;
        std::optional<UtcMilliseconds> first, last;
    };
    Result<Summary> Summarize(std::size_t beaconBytes);

private:
    struct Day {
        std::set<ArchivedUpload, NewestFirst> uploads;
        std::vector<std::string> unreadable;  // kept as they were
        bool changed = false;
    };
    Result<Day*> Load(std::chrono::sys_days day);
    std::filesystem::path StatePath() const;

    std::filesystem::path folder_;
    FetchState state_;
    std::string stateText_;  // as the file holds it
    std::map<std::chrono::sys_days, Day> days_;
    std::int64_t unwritten_ = 0;
};

}  // namespace orva
