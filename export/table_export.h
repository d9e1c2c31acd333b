#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/record_store.h"

namespace orva {

// A table any spreadsheet or notebook opens without an import dialog
// (RFC 4180): commas, "." as the decimal mark whatever the locale, lines
// ending CR LF, quotes only around a cell that needs them. One header row:
// "time", "record", then each field's JSON Lines key with its unit in
// brackets where it has one ("bus_voltage [V]"). Each row: the receive time
// in ISO 8601 UTC with milliseconds ("2026-12-12T08:14:05.123Z", whichever
// source the record came from; empty when it cannot be read), the record
// number, then the values with the digits of the JSON Lines export; a state
// field shows its name, or its code when the code has none. A value that
// is not a number leaves its cell empty. The last column, "heard_by", has
// the stations that heard the beacon, earliest first, joined by ";" (empty
// when the source does not say); it comes last so that the columns before
// it keep their places.

inline constexpr char kStationSeparator = ';';

// The stations in one cell's text.
std::string JoinedStations(const std::vector<std::string>& stations);

// The header row, ending "\r\n".
std::string TableHeader();

// One record's row, ending "\r\n", appended to `line`.
void AppendTableRow(std::string& line, const TelemetryRecord& record, std::int64_t number);

// The header, then records 1..rows.
void WriteTableExport(std::ostream& out, const RecordStore& store, std::int32_t rows);
// The header, then the records with these numbers.
void WriteTableExport(std::ostream& out, const RecordStore& store, std::span<const std::int32_t> numbers);

// `text` as one cell: in double quotes, with inner quotes doubled, when it
// holds a comma, a quote or a line break; as it is otherwise.
void AppendTableCell(std::string& line, std::string_view text);

}  // namespace orva
