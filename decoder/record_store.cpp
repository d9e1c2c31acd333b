/*
 * Keeps records in a ring of slots that is grown lazily up to the capacity. Index maps record
 * number n to a slot by offsetting it by first_ modulo the capacity. Until the store is full,
 * AppendSlot extends the count; once full, it advances first_ so the oldest slot is reused for the
 * newest record. slot reads through the same mapping.
 */
#include "decoder/record_store.h"

#include <stdexcept>
#include <string>

namespace orva {

RecordStore::RecordStore(std::int32_t capacity) : capacity_(capacity)
{
    if (capacity < 1)
        throw std::invalid_argument("record store capacity " + std::to_string(capacity));
}

// With capacity 5 and first_ 3, record 1 is in slot 3 and record 3 is in slot (3 + 2) % 5 = 0.
std::size_t RecordStore::Index(std::int32_t n) const { return static_cast<std::size_t>((first_ + n - 1) % capacity_); }

TelemetryRecord* RecordStore::AppendSlot()
{
    // The count stays at capacity. Record 1's slot is handed out, and advancing first_ renumbers
    // every record down by one.
    if (full()) {
        // The oldest slot becomes the newest record.
        TelemetryRecord* reused = &slots_[Index(1)];
        first_ = (first_ + 1) % capacity_;
        ++dropped_;
        return reused;
    }
    ++count_;
    const std::size_t index = Index(count_);
    // After ResetCount, first_ is 0 again and the slots already exist, so the vector grows only
    // the first time a slot is reached.
    if (index >= slots_.size())
        slots_.resize(index + 1);
    return &slots_[index];
}

const TelemetryRecord& RecordStore::slot(std::int32_t n) const
{
    static const TelemetryRecord kEmpty;
    // The bound is the capacity, not the count, so slots past the current load return their old
    // contents.
    if (n < 1 || n > capacity_)
        throw std::out_of_range("record " + std::to_string(n));
    const std::size_t index = Index(n);
    // A slot never written returns one shared empty record.
    if (index >= slots_.size())
        return kEmpty;
    return slots_[index];
}

std::string TimeSpanText(const std::string& first, const std::string& last)
{
    return "time span: " + first + " -> " + last;
}

std::string TimeSpanText(const RecordStore& store)
{
    if (store.recordCount() == 0)
        return {};
    return TimeSpanText(store.slot(1).rxTimestamp, store.slot(store.recordCount()).rxTimestamp);
}

}  // namespace orva
