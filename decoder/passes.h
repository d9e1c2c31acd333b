#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "decoder/chart_series.h"
#include "decoder/limits.h"
#include "decoder/telemetry_record.h"

namespace orva {

// The values a pass report gives the range of: bus and battery voltages
// and the board temperatures.
inline constexpr std::array<int, 6> kPassFields = {11, 21, 22, 16, 23, 32};

// A pass: the records, in time order whatever order they came in, whose
// neighbours are at most the gap of the time axis apart (GapRule, the rule
// the chart breaks its line by). A record whose time cannot be read stays
// in the pass it came in.
struct Pass {
    std::int64_t firstRecord = 0;  // the lowest and highest record number in it,
    std::int64_t lastRecord = 0;  // counted from 1
    double start = 0;  // the earliest and latest receive time in it, in seconds
    double end = 0;  // since 1970 (UTC); NaN when no time could be read
    std::int64_t frames = 0;
    std::array<Summary, kPassFields.size()> ranges{};  // of each of kPassFields
    std::int64_t beyondYellow = 0;  // records with a value beyond a yellow limit, red included (BeyondYellow)
    std::int64_t beyondRed = 0;  // records with a value beyond a red limit

    double durationSeconds() const { return end - start; }
    // The beacons' rate: the steps between the frames per minute; 0 for a
    // pass of one frame.
    double framesPerMinute() const;
};

// Gathers records one at a time and finds their passes at the end, when
// the gap rule can be measured over all of them. Holds what a pass report
// shows of each run of records (a piece), and the spacings seen, counted
// by their whole milliseconds: never the records, so that its memory
// follows the passes, not the length of the input.
//
// A piece is cut at every step back in time (files given in any order) and
// at every step beyond kPieceSpacings of the spacing measured so far; at
// the end the pieces are put in time order and joined wherever they are at
// most the gap apart. The gap is kSpacings (5) spacings, so a piece never
// holds a gap unless the spacing measured over the whole input falls below
// 2/5 of the one measured while the piece came.
class PassFinder {
public:
    static constexpr std::int64_t kPieceSpacings = 2;

    explicit PassFinder(const Limits* limits = nullptr) : limits_(limits) {}

    void Add(const TelemetryRecord& record);
    std::vector<Pass> Passes() const;
    bool limited() const { return limits_ != nullptr; }

private:
    struct Piece {
        Pass pass;
        std::int64_t startMs = 0;  // valid when timed
        std::int64_t endMs = 0;
        bool timed = false;
    };

    // The median of the spacings counted so far, in milliseconds; 0 before any.
    std::int64_t MedianSpacing() const { return median_; }
    void CountSpacing(std::int64_t milliseconds);
    void StartPiece(std::int64_t number);
    // Joins the pieces before the newest that overlap in time: they are one
    // pass whatever the gap turns out to be. Files that cover the same hours
    // over and over then cost no more pieces than their passes.
    void JoinOverlapping();

    const Limits* limits_;
    std::int64_t records_ = 0;
    std::map<std::int64_t, std::int64_t> spacings_;  // milliseconds: how many steps forward took them
    std::int64_t steps_ = 0;
    // The spacing at place steps_ / 2 in order (the one MeasureGapRule
    // takes), and how many steps are shorter, kept as steps come.
    std::int64_t median_ = 0;
    std::int64_t shorter_ = 0;
    std::vector<Piece> pieces_;
    std::size_t joinAt_ = 64;  // JoinOverlapping when there are more pieces
};

}  // namespace orva
