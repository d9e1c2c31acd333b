/*
 * Counts records as they pass, keeping the first and last receive times, and decodes only the
 * record at position reportedRecord_, which TlmGrid renders.
 */
#include "pipeline/record_tally.h"

#include "decoder/frame_decoder.h"
#include "decoder/record_store.h"
#include "decoder/render_field_value.h"

namespace orva {

void RecordTally::Take(std::string_view receiveTime, BeaconBytes beacon)
{
    ++count_;
    if (count_ == 1)
        first_ = receiveTime;
    last_ = receiveTime;
    // Counting from 1: the first Take is record 1.
    if (count_ == reportedRecord_)
        DecodeBeacon(beacon, receiveTime, reported_);
}

std::string RecordTally::TimeSpan() const { return count_ == 0 ? std::string() : TimeSpanText(first_, last_); }

GridSnapshot RecordTally::TlmGrid(char decimalSeparator) const
{
    GridSnapshot grid;
    grid.timeSpan = TimeSpan();
    if (count_ == 0)
        return grid;
    // A field that cannot be rendered keeps the grid's default text.
    for (int i = 0; i < kFieldCount; ++i)
        if (auto text = RenderFieldValue(i, reported_.values[static_cast<std::size_t>(i)], decimalSeparator))
            grid.texts[static_cast<std::size_t>(i)] = std::move(*text);
    return grid;
}

}  // namespace orva
