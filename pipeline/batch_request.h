#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/export_formats.h"
#include "timebase/timestamp_text.h"

namespace orva {

// What one batch run writes, and of which records. An empty path writes
// nothing there.
struct BatchRequest {
    // The exports, one path for each row of ExportFormats().
    std::vector<std::string> exportPaths = std::vector<std::string>(ExportFormats().size());
    std::string frameLogPath;
    std::string passesCsvPath;  // the passes, written once every record is in
    // InfluxDB line protocol, one point per record, tagged with the station
    // when one is named.
    std::string influxPath;
    std::string influxStation;
    int tlmRecord = 1;  // the record a report of one record shows, counted from 1
    // Only records received from `from` and before `until`.
    std::optional<UtcMilliseconds> from;
    std::optional<UtcMilliseconds> until;

    std::string& PathOf(const ExportFormat& format) { return exportPaths[RowOf(format)]; }
    const std::string& PathOf(const ExportFormat& format) const { return exportPaths[RowOf(format)]; }
    bool WritesFiles() const;
    // Whether an export is a report of one record, of tlmRecord.
    bool WritesReport() const;
    // False for a record received outside from-until; a record whose
    // receive time cannot be read is outside any range.
    bool Takes(std::string_view rxTimestamp) const;
};

}  // namespace orva
