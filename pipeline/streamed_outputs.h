#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "decoder/field_statistics.h"
#include "decoder/limits.h"
#include "decoder/passes.h"
#include "pipeline/background_batches.h"
#include "pipeline/batch_request.h"
#include "pipeline/output_files.h"
#include "pipeline/record_tally.h"
#include "sources/frame_observer.h"

namespace orva {

// The batch pipeline: the beacons the readers hand out go in one by one,
// the files of the request come out. The values are decoded and formatted on
// worker threads and written in record order; only the record the TLM
// report shows is kept, so an input of any length runs in the same memory.
class StreamedOutputs final : public FrameObserver {
public:
    // Statistics are gathered when `statistics` is set or limits are given
    // (they count the values beyond them).
    // Passes are found when `passes` is set or the request writes them.
    StreamedOutputs(const BatchRequest& request, char decimalSeparator, const Limits* limits, bool statistics,
                    bool passes = false);

    void Beacon(std::string_view receiveTime, BeaconBytes beacon, HeardBy heardBy) override;
    bool WantsFrameLog() const override { return !request_.frameLogPath.empty(); }
    void FrameLog(std::string_view line) override;

    // The records taken, within the request's time range.
    std::int64_t count() const { return tally_.count(); }
    std::string TimeSpan() const { return tally_.TimeSpan(); }
    // Waits until the workers have finished every record handed on; a
    // failure means no file may be put in place.
    Status Finish();
    // Complete once Finish has returned.
    const StatisticsGatherer& statistics() const { return statistics_; }
    // The passes of the records taken; complete once Finish has returned.
    std::vector<Pass> Passes() const { return passes_ ? passes_->Passes() : std::vector<Pass>(); }
    // Once Finish succeeded: puts every file in place; the failure of each
    // that could not be written, about its path.
    std::vector<Status> Commit();

private:
    // On a worker: the values of a batch's records, then their lines in
    // every export of records and their points.
    void FormatRows(BackgroundBatches::Batch& batch, std::size_t count, std::int64_t first,
                    BackgroundBatches::Texts& texts) const;
    // On one worker at a time, in record order.
    void WriteRows(const BackgroundBatches::Batch& batch, std::size_t count, const BackgroundBatches::Texts& texts);

    const BatchRequest& request_;
    char separator_;
    StatisticsGatherer statistics_;
    bool gatherStatistics_;
    std::optional<PassFinder> passes_;
    OutputFiles files_;
    RecordTally tally_;
    std::unique_ptr<BackgroundBatches> rows_;  // last: stops before the files go
};

}  // namespace orva
