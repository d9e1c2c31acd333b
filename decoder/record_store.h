#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "decoder/telemetry_record.h"

namespace orva {

// The newest records, up to 50,000, numbered from 1 (the oldest held). When
// full, a new record pushes out the oldest one: a station left receiving for
// weeks keeps its latest passes, and the day's log keeps every frame anyway.
// Resetting the count keeps the old slots: a slot holds its last contents
// until a new frame fills it, and slots never written read as an empty record.
class RecordStore {
public:
    static constexpr std::int32_t kCapacity = 50000;

    // A smaller store lets tests reach the full store in a few frames.
    explicit RecordStore(std::int32_t capacity = kCapacity);

    std::int32_t capacity() const { return capacity_; }
    std::int32_t recordCount() const { return count_; }
    bool full() const { return count_ >= capacity_; }
    // Records pushed out since the last reset.
    std::int64_t droppedCount() const { return dropped_; }

    // Numbers the next record and hands out its slot; when full, the oldest
    // record leaves and every number moves down by one.
    TelemetryRecord* AppendSlot();
    // Sets the count back to 0 before a new load.
    void ResetCount()
    {
        count_ = 0;
        first_ = 0;
        dropped_ = 0;
        ++generation_;
    }
    // Changes with every reset: views that follow the store by appending know
    // from it that the records they drew are gone. Records pushed out by new
    // ones are counted by droppedCount() instead, so a view can let go of
    // just those.
    std::uint64_t generation() const { return generation_; }

    // Slot n (1 to capacity), whether or not it belongs to the current load.
    const TelemetryRecord& slot(std::int32_t n) const;

private:
    std::size_t Index(std::int32_t n) const;

    std::vector<TelemetryRecord> slots_;  // grows as slots are first written
    std::int32_t capacity_;
    std::int32_t first_ = 0;  // where record 1 is in slots_
    std::int32_t count_ = 0;
    std::int64_t dropped_ = 0;
    std::uint64_t generation_ = 0;
};

// "time span: " + first + " -> " + last receive time of the current load;
// the empty text when there are no records.
std::string TimeSpanText(const RecordStore& store);
// The same for the receive times of a first and a last record.
std::string TimeSpanText(const std::string& first, const std::string& last);

}  // namespace orva
