#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "timebase/timestamp_text.h"

namespace orva {

// What one batch run writes, and of which records. An empty path writes
// nothing there.
struct BatchRequest {
    std::string csvPath;
    std::string tlmPath;
    std::string magPath;
    std::string frameLogPath;
    std::string jsonlPath;
    std::string tablePath;
    std::string passesCsvPath;  // the passes, written once every record is in
    // InfluxDB line protocol, one point per record, tagged with the station
    // when one is named.
    std::string influxPath;
    std::string influxStation;
    int tlmRecord = 1;  // the record the TLM report shows, counted from 1
    // Only records received from `from` and before `until`.
    std::optional<UtcMilliseconds> from;
    std::optional<UtcMilliseconds> until;

    bool WritesFiles() const;
    // False for a record received outside from-until; a record whose
    // receive time cannot be read is outside any range.
    bool Takes(std::string_view rxTimestamp) const;
};

}  // namespace orva
