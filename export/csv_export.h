#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "decoder/record_store.h"

namespace orva {

// "time;" and the 64 captions, then for records 1..rows the receive time and
// the 64 raw values, every field followed by ";", lines ending CR LF.
void WriteCsvExport(std::ostream& out, const RecordStore& store, std::int32_t rows, char decimalSeparator);
// The header, then the records with these numbers.
void WriteCsvExport(std::ostream& out, const RecordStore& store, std::span<const std::int32_t> numbers,
                    char decimalSeparator);

// The same piece by piece, for callers that never hold all records: the
// header line, and the line of one record appended to `line`.
void WriteCsvHeader(std::ostream& out);
void AppendCsvRow(std::string& line, const TelemetryRecord& record, char decimalSeparator);

}  // namespace orva
