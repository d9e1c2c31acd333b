#include "pipeline/streamed_outputs.h"

#include "decoder/frame_decoder.h"
#include "export/csv_export.h"
#include "export/influx_lines.h"
#include "export/jsonl_export.h"
#include "export/mag_export.h"
#include "export/table_export.h"

namespace orva {

StreamedOutputs::StreamedOutputs(const BatchRequest& request, char decimalSeparator, const Limits* limits,
                                 bool statistics, bool passes)
    : request_(request), separator_(decimalSeparator), statistics_(limits),
      gatherStatistics_(statistics || limits != nullptr), files_(request), tally_(request.tlmRecord)
{
    if (passes || !request.passesCsvPath.empty())
        passes_.emplace(limits);
    if (passes_ || files_.csv() || files_.mag() || files_.jsonl() || files_.table() || files_.influx()
        || gatherStatistics_)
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

void StreamedOutputs::Beacon(std::string_view receiveTime, BeaconBytes beacon)
{
    if (!request_.Takes(receiveTime))
        return;
    tally_.Take(receiveTime, beacon);
    // The beacon is decoded with the formatting, on the workers.
    if (rows_)
        rows_->Add(receiveTime, beacon);
}

Status StreamedOutputs::Finish() { return rows_ ? rows_->Finish() : Status(); }

std::vector<std::string> StreamedOutputs::Commit()
{
    if (const Status finished = Finish(); !finished.ok())
        return {UserMessage(finished)};
    return files_.Commit(request_.tlmPath.empty() ? GridSnapshot{} : tally_.TlmGrid(separator_));
}

void StreamedOutputs::FormatRows(BackgroundBatches::Batch& batch, std::size_t count, std::int64_t first,
                                 BackgroundBatches::Texts& texts) const
{
    texts.resize(5);
    const bool csv = !request_.csvPath.empty(), mag = !request_.magPath.empty(), jsonl = !request_.jsonlPath.empty(),
               table = !request_.tablePath.empty(), influx = !request_.influxPath.empty();
    for (std::size_t i = 0; i < count; ++i) {
        TelemetryRecord& record = batch[i].record;
        record.linkHeader = BeaconLinkHeader(batch[i].beacon);
        DecodeBeaconValues(batch[i].beacon, record.values);
        if (csv)
            AppendCsvRow(texts[0], record, separator_);
        if (mag)
            AppendMagRow(texts[1], record, separator_);
        const std::int64_t number = first + static_cast<std::int64_t>(i);
        if (jsonl)
            AppendJsonLine(texts[2], record, number);
        if (table)
            AppendTableRow(texts[3], record, number);
        if (influx)
            if (const auto line = InfluxLine(record, request_.influxStation))
                texts[4] += *line;
    }
}

void StreamedOutputs::WriteRows(const BackgroundBatches::Batch& batch, std::size_t count,
                                const BackgroundBatches::Texts& texts)
{
    if (gatherStatistics_)
        for (std::size_t i = 0; i < count; ++i)
            statistics_.Add(batch[i].record);
    if (passes_)
        for (std::size_t i = 0; i < count; ++i)
            passes_->Add(batch[i].record);
    if (std::ostream* csv = files_.csv())
        *csv << texts[0];
    if (std::ostream* mag = files_.mag())
        *mag << texts[1];
    if (std::ostream* jsonl = files_.jsonl())
        *jsonl << texts[2];
    if (std::ostream* table = files_.table())
        *table << texts[3];
    if (std::ostream* influx = files_.influx())
        *influx << texts[4];
}

}  // namespace orva
