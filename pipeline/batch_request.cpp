/*
 * Answers three questions about a request: whether it writes any file, whether an export is a
 * one-record report, and whether a receive time falls in the range.
 */
#include "pipeline/batch_request.h"

#include <algorithm>

namespace orva {

bool BatchRequest::WritesFiles() const
{
    return std::ranges::any_of(exportPaths, [](const std::string& path) { return !path.empty(); })
        || !passesCsvPath.empty() || !influxPath.empty() || !frameLogPath.empty();
}

bool BatchRequest::WritesReport() const
{
    return std::ranges::any_of(ExportFormats(), [this](const ExportFormat& format) {
        return std::holds_alternative<RecordReport>(format.writer) && !PathOf(format).empty();
    });
}

bool BatchRequest::Takes(std::string_view rxTimestamp) const
{
    if (!from && !until)
        return true;
    const auto time = ParseReceiveTime(rxTimestamp);
    // From is inclusive and until exclusive; an unparsable time is excluded once either bound is
    // set.
    return time && (!from || *time >= *from) && (!until || *time < *until);
}

}  // namespace orva
