#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "decoder/record_store.h"

namespace orva {

// Writes records 1..rows of the store, each as the line `appendRow(line,
// record, number)` appends, and stops at the first failed write.
template <typename AppendRow>
void WriteRecordRows(std::ostream& out, const RecordStore& store, std::int32_t rows, AppendRow appendRow)
{
    std::string line;
    for (std::int32_t r = 1; r <= rows && out; ++r) {
        line.clear();
        appendRow(line, store.slot(r), r);
        out << line;
    }
}

// The same for the records with these numbers, in the order given; each
// row keeps the store's number, so a reader finds the record again.
template <typename AppendRow>
void WriteRecordRows(std::ostream& out, const RecordStore& store, std::span<const std::int32_t> numbers,
                     AppendRow appendRow)
{
    std::string line;
    for (std::size_t i = 0; i < numbers.size() && out; ++i) {
        line.clear();
        appendRow(line, store.slot(numbers[i]), numbers[i]);
        out << line;
    }
}

}  // namespace orva
