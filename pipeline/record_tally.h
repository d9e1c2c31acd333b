#pragma once

#include <cstdint>
#include <string>

#include <string_view>

#include "decoder/beacon_bytes.h"
#include "decoder/telemetry_record.h"
#include "export/tlm_report.h"

namespace orva {

// What a run has taken so far: how many records, when the first and the
// last were received, and the one record the TLM report shows. It keeps no
// other record, so a run of any length counts in the same memory.
class RecordTally {
public:
    explicit RecordTally(int reportedRecord) : reportedRecord_(reportedRecord) {}

    void Take(std::string_view receiveTime, BeaconBytes beacon);

    std::int64_t count() const { return count_; }
    // "first - last" as the window shows it; empty before the first record.
    std::string TimeSpan() const;
    // The report as a freshly opened window would show the chosen record:
    // empty value boxes, then that record's texts (an unknown state stays
    // empty).
    GridSnapshot TlmGrid(char decimalSeparator) const;

private:
    int reportedRecord_;
    std::int64_t count_ = 0;
    std::string first_, last_;
    TelemetryRecord reported_;
};

}  // namespace orva
