/*
 * Beacons come in through Beacon, are dropped when outside the request's time range, are counted
 * by the tally and, when anything needs decoded records, are queued in BackgroundBatches. Workers
 * run FormatRows to decode each batch and build its export lines and Influx points. WriteRows then
 * feeds the statistics and the pass finder and writes the texts to the open streams, one batch at
 * a time in record order. Finish waits for that queue, and Commit then puts the files in place
 * with the TLM grid when the report is asked for.
 */
#include "pipeline/streamed_outputs.h"

#include <algorithm>

#include "decoder/frame_decoder.h"
#include "export/export_formats.h"
#include "export/influx_lines.h"

namespace orva {

StreamedOutputs::StreamedOutputs(const BatchRequest& request, char decimalSeparator, const Limits* limits,
                                 bool statistics, bool passes)
    : request_(request), separator_(decimalSeparator), statistics_(limits),
      gatherStatistics_(statistics || limits != nullptr), files_(request), tally_(request.tlmRecord)
{
    // The pass finder also exists when the request names a passes CSV, even if `passes` is false.
    if (passes || !request.passesCsvPath.empty())
        passes_.emplace(limits);
    const bool writesRecords = std::ranges::any_of(ExportFormats(), [this](const ExportFormat& format) {
        return files_.exportStream(format) != nullptr;
    });
    // Without passes, record exports, Influx or statistics, no worker queue is made, and beacons
    // are only tallied, never decoded.
    if (passes_ || writesRecords || files_.influx() || gatherStatistics_)
        rows_ = std::make_unique<BackgroundBatches>(
            [this](BackgroundBatches::Batch& batch, std::size_t count, std::int64_t first,
                   BackgroundBatches::Texts& texts) { FormatRows(batch, count, first, texts); },
            [this](const BackgroundBatches::Batch& batch, std::size_t count, const BackgroundBatches::Texts& texts) {
                WriteRows(batch, count, texts);
            });
}

void StreamedOutputs::FrameLog(std::string_view line)
{
    if (std::ostream* log = files_.frameLog())
        *log << line << "\r\n";
}

void StreamedOutputs::Beacon(std::string_view receiveTime, BeaconBytes beacon, HeardBy heardBy)
{
    // A record outside the range is neither counted nor decoded.
    if (!request_.Takes(receiveTime))
        return;
    // Tallied here on the caller's thread, so count(), TimeSpan() and the report's record do not
    // wait on the workers.
    tally_.Take(receiveTime, beacon);
    // The beacon is decoded with the formatting, on the workers.
    if (rows_)
        rows_->Add(receiveTime, beacon, heardBy);
}

// With no queue nothing is pending, so the result is a plain success.
Status StreamedOutputs::Finish() { return rows_ ? rows_->Finish() : Status(); }

std::vector<Status> StreamedOutputs::Commit()
{
    return files_.Commit(request_.WritesReport() ? tally_.TlmGrid(separator_) : GridSnapshot{});
}

void StreamedOutputs::FormatRows(BackgroundBatches::Batch& batch, std::size_t count, std::int64_t first,
                                 BackgroundBatches::Texts& texts) const
{
    // The lines of each export by its row, then the points.
    const auto formats = ExportFormats();
    // One text per export format, indexed by RowOf, plus the last slot for the Influx points.
    texts.resize(formats.size() + 1);
    // Stays null for an export without a path or whose writer is not a RecordLines.
    std::vector<const RecordLines*> wanted(formats.size());
    for (const ExportFormat& format : formats)
        if (!request_.PathOf(format).empty())
            wanted[RowOf(format)] = std::get_if<RecordLines>(&format.writer);
    const bool influx = !request_.influxPath.empty();
    for (std::size_t i = 0; i < count; ++i) {
        TelemetryRecord& record = batch[i].record;
        record.linkHeader = BeaconLinkHeader(batch[i].beacon);
        DecodeBeaconValues(batch[i].beacon, record.values);
        // The record's running number across the run: with first = 200, the fourth record of the
        // batch is 203.
        const std::int64_t number = first + static_cast<std::int64_t>(i);
        for (std::size_t row = 0; row < wanted.size(); ++row)
            if (wanted[row])
                wanted[row]->appendLine(texts[row], record, number, separator_);
        if (influx)
            if (const auto line = InfluxLine(record, request_.influxStation))
                texts.back() += *line;
    }
}

void StreamedOutputs::WriteRows(const BackgroundBatches::Batch& batch, std::size_t count,
                                const BackgroundBatches::Texts& texts)
{
    // Records arrive here in record order, so statistics and passes see them in the order they
    // were taken.
    if (gatherStatistics_)
        for (std::size_t i = 0; i < count; ++i)
            statistics_.Add(batch[i].record);
    if (passes_)
        for (std::size_t i = 0; i < count; ++i)
            passes_->Add(batch[i].record);
    // The same RowOf index as in FormatRows selects each format's text.
    for (const ExportFormat& format : ExportFormats())
        if (std::ostream* out = files_.exportStream(format))
            *out << texts[RowOf(format)];
    if (std::ostream* influx = files_.influx())
        *influx << texts.back();
}

}  // namespace orva
