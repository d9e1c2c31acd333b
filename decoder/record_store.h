#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "decoder/telemetry_record.h"

namespace orva {

// Up to 50,000 records, numbered from 1. Resetting the count keeps the old
// slots: a slot holds its last contents until a new frame fills it, and
// slots never written read as an empty record.
class RecordStore {
public:
    static constexpr std::int32_t kCapacity = 50000;

    std::int32_t recordCount() const { return count_; }
    bool full() const { return count_ >= kCapacity; }

    // Numbers the next record and hands out its slot; nullptr when full.
    TelemetryRecord* AppendSlot();
    // Sets the count back to 0 before a new load.
    void ResetCount()
    {
        count_ = 0;
        ++generation_;
    }
    // Changes with every reset: views that follow the store by appending
    // know from it that the records before their last one are not theirs.
    std::uint64_t generation() const { return generation_; }

    // Slot n (1 to kCapacity), whether or not it belongs to the current load.
    const TelemetryRecord& slot(std::int32_t n) const;

private:
    std::vector<TelemetryRecord> slots_;  // grows as slots are first written
    std::int32_t count_ = 0;
    std::uint64_t generation_ = 0;
};

// "time span: " + first + " -> " + last receive time of the current load;
// the empty text when there are no records.
std::string TimeSpanText(const RecordStore& store);
// The same for the receive times of a first and a last record.
std::string TimeSpanText(const std::string& first, const std::string& last);

}  // namespace orva
