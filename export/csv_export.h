#pragma once

#include <cstdint>
#include <ostream>

#include "decoder/record_store.h"

namespace orva {

// "time;" and the 64 captions, then for records 1..rows the receive time and
// the 64 raw values, every field followed by ";", lines ending CR LF.
void WriteCsvExport(std::ostream& out, const RecordStore& store, std::int32_t rows, char decimalSeparator);

}  // namespace orva
