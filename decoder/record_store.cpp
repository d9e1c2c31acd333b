#include "decoder/record_store.h"

#include <stdexcept>
#include <string>

namespace orva {

TelemetryRecord* RecordStore::AppendSlot()
{
    if (full())
        return nullptr;
    ++count_;
    if (static_cast<std::size_t>(count_) > slots_.size())
        slots_.resize(static_cast<std::size_t>(count_));
    return &slots_[static_cast<std::size_t>(count_ - 1)];
}

const TelemetryRecord& RecordStore::slot(std::int32_t n) const
{
    static const TelemetryRecord kEmpty;
    if (n < 1 || n > kCapacity)
        throw std::out_of_range("record " + std::to_string(n));
    if (static_cast<std::size_t>(n) > slots_.size())
        return kEmpty;
    return slots_[static_cast<std::size_t>(n - 1)];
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
