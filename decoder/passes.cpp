/*
 * Splits a stream of telemetry records into passes while keeping only per-piece summaries and a
 * count of step lengths, never the records. Add cuts the input into pieces at each step back in
 * time, or at a forward step longer than kPieceSpacings times the running median spacing, and
 * updates that median through CountSpacing. When the pieces outnumber joinAt_, JoinOverlapping
 * merges the ones that overlap in time. Passes, called once the input is in, sorts the pieces by
 * time and merges those within the gap derived from the final median. Join is the merge both steps
 * share.
 */
#include "decoder/passes.h"

#include <algorithm>
#include <cmath>

namespace orva {
namespace {

// Counts `from` into `into`: the records of both, the span of both.
void Join(Pass& into, const Pass& from)
{
    // Pieces are merged in time order, not input order, so the record numbers take the min and max
    // instead of coming from either end.
    into.firstRecord = std::min(into.firstRecord, from.firstRecord);
    into.lastRecord = std::max(into.lastRecord, from.lastRecord);
    into.frames += from.frames;
    // Both ranges arrays have kPassFields.size() entries, so the field indexes line up.
    for (std::size_t f = 0; f < into.ranges.size(); ++f)
        into.ranges[f].Merge(from.ranges[f]);
    into.beyondYellow += from.beyondYellow;
    into.beyondRed += from.beyondRed;
}

// Pieces without a readable time first (they only start the input), then
// by their first time.
bool Earlier(const auto& a, const auto& b) { return a.timed && b.timed ? a.startMs < b.startMs : !a.timed && b.timed; }

}  // namespace

double Pass::framesPerMinute() const
{
    const double duration = durationSeconds();
    // Counts the steps between frames: 11 frames over 100 s give 10 * 60 / 100 = 6. A NaN duration
    // fails `duration > 0` and gives 0.
    return frames > 1 && duration > 0 ? static_cast<double>(frames - 1) * 60.0 / duration : 0;
}

// Keeps median_ as the entry at sorted place steps_ / 2 of all steps so far, and shorter_ as the
// number of steps strictly below it. Example: steps 10 then 30 move the median to 30 (middle 1,
// shorter_ becomes 1). A step of 20 makes shorter_ 2 > middle 1, so it moves back one key to 20.
void PassFinder::CountSpacing(std::int64_t milliseconds)
{
    ++spacings_[milliseconds];
    // The first step is the median by itself; there is no neighbour to move to.
    if (steps_++ == 0) {
        median_ = milliseconds;
        return;
    }
    shorter_ += milliseconds < median_;
    // One more step moves the middle by one place at most.
    const std::int64_t middle = steps_ / 2;
    auto at = spacings_.find(median_);
    // middle < shorter_ implies a shorter key exists, so stepping back is valid; otherwise the
    // middle lies beyond this key's count and a longer key exists.
    if (middle < shorter_) {
        --at;
        shorter_ -= at->second;
    } else if (middle >= shorter_ + at->second) {
        shorter_ += at->second;
        ++at;
    }
    median_ = at->first;
}

void PassFinder::StartPiece(std::int64_t number)
{
    Piece& piece = pieces_.emplace_back();
    // Frames stay 0 until Add counts the record. start and end stay NaN unless Passes later finds
    // a readable time for the pass.
    piece.pass.firstRecord = piece.pass.lastRecord = number;
    piece.pass.start = piece.pass.end = std::nan("");
}

void PassFinder::JoinOverlapping()
{
    // The newest piece is still being filled by Add, so it is kept out of the merge and put back
    // last, where pieces_.back() finds it.
    Piece newest = std::move(pieces_.back());
    pieces_.pop_back();
    // A stable sort keeps pieces without a time in their input order, ahead of the timed ones.
    std::stable_sort(pieces_.begin(), pieces_.end(), [](const Piece& a, const Piece& b) { return Earlier(a, b); });
    std::vector<Piece> joined;
    for (Piece& piece : pieces_) {
        Piece* last = joined.empty() ? nullptr : &joined.back();
        // Pieces merge only when the next start is at or before the running end, so merging never
        // depends on the gap that is measured later.
        if (last && last->timed && piece.timed && piece.startMs <= last->endMs) {
            Join(last->pass, piece.pass);
            last->endMs = std::max(last->endMs, piece.endMs);
        } else {
            joined.push_back(std::move(piece));
        }
    }
    joined.push_back(std::move(newest));
    pieces_ = std::move(joined);
    // Merging runs again only after the piece count grows well beyond what is left. For example,
    // 100 remaining pieces set the next merge at more than 264.
    joinAt_ = 2 * pieces_.size() + 64;
}

void PassFinder::Add(const TelemetryRecord& record)
{
    // Record numbers count from 1 in the order records are added.
    const std::int64_t number = ++records_;
    const double seconds = ReceiveSeconds(record.rxTimestamp);
    const bool timed = !std::isnan(seconds);
    const std::int64_t ms = timed ? WholeMilliseconds(seconds) : 0;

    // The first record always opens a piece. After that, a record without a readable time simply
    // joins the current piece.
    if (pieces_.empty()) {
        StartPiece(number);
    } else if (timed) {
        const Piece& last = pieces_.back();
        if (last.timed) {
            const std::int64_t step = ms - last.endMs;
            // Only forward steps are counted. A step of 0 ms is neither counted nor a cut.
            if (step > 0)
                CountSpacing(step);
            // Unsure (nothing measured yet) is a cut: pieces are joined
            // again at the end, but never split.
            const std::int64_t spacing = MedianSpacing();
            // The first step becomes the median, so it never exceeds twice itself. Later, with a
            // median of 10000 ms, a step of 25000 ms is more than 20000 and cuts.
            if (step < 0 || (step > 0 && (spacing == 0 || step > kPieceSpacings * spacing))) {
                StartPiece(number);
                if (pieces_.size() > joinAt_)
                    JoinOverlapping();
            }
        }
    }
    Piece& piece = pieces_.back();
    Pass& pass = piece.pass;
    pass.lastRecord = number;
    ++pass.frames;
    if (timed) {
        // A piece's start is its first readable time, even when earlier records in it had none.
        if (!piece.timed)
            piece.startMs = ms;
        piece.endMs = ms;
        piece.timed = true;
    }
    // Only finite values enter the field ranges.
    for (std::size_t f = 0; f < kPassFields.size(); ++f)
        if (const double value = record.values[static_cast<std::size_t>(kPassFields[f])]; std::isfinite(value))
            pass.ranges[f].Add(value);
    if (limits_) {
        const LimitLevel worst = limits_->Worst(record);
        pass.beyondYellow += BeyondYellow(worst);
        // The comparison adds 1 for a red record and 0 otherwise.
        pass.beyondRed += worst == LimitLevel::Red;
    }
}

std::vector<Pass> PassFinder::Passes() const
{
    // The gap comes from the median over the whole input, which is known only here.
    const GapRule rule = GapRuleOfSpacing(MedianSpacing());
    const std::int64_t gap = WholeMilliseconds(rule.gapSeconds);

    // A piece without a readable time only starts the input: it goes first.
    std::vector<const Piece*> ordered;
    ordered.reserve(pieces_.size());
    for (const Piece& piece : pieces_)
        ordered.push_back(&piece);
    std::stable_sort(ordered.begin(), ordered.end(), [](const Piece* a, const Piece* b) { return Earlier(*a, *b); });

    std::vector<Pass> passes;
    // These hold the time span of the pass being built; timed says whether it has one yet.
    std::int64_t startMs = 0, endMs = 0;
    bool timed = false;
    auto close = [&] {
        // A pass without any readable time keeps the NaN start and end that StartPiece set.
        if (passes.empty() || !timed)
            return;
        passes.back().start = static_cast<double>(startMs) / 1000.0;
        passes.back().end = static_cast<double>(endMs) / 1000.0;
    };
    for (const Piece* piece : ordered) {
        // Pieces that overlap in time, or are at most the gap apart, are one pass.
        const bool joins = !passes.empty() && (!timed || !piece->timed || gap == 0 || piece->startMs - endMs <= gap);
        if (joins) {
            Join(passes.back(), piece->pass);
        } else {
            close();
            passes.push_back(piece->pass);
            // The new pass's span must start from its own pieces, not from the previous pass.
            timed = false;
        }
        if (piece->timed) {
            startMs = timed ? std::min(startMs, piece->startMs) : piece->startMs;
            endMs = timed ? std::max(endMs, piece->endMs) : piece->endMs;
            timed = true;
        }
    }
    // The last pass is closed after the loop, because no following piece triggers it.
    close();
    return passes;
}

}  // namespace orva
