#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "decoder/record_store.h"

namespace orva {

// Direction of the vector (x, y) in degrees, 0 to below 360, measured from
// the x axis towards the y axis; 0 for the zero vector.
double MagDirection(double x, double y);

// "timestamp;mag_x;mag_y;mag_z;f;dir" and one line per record 1..rows,
// the vector being fields 31 to 33.
void WriteMagExport(std::ostream& out, const RecordStore& store, std::int32_t rows, char decimalSeparator);

// The same piece by piece: the header line, and one record's line appended
// to `line`.
void WriteMagHeader(std::ostream& out);
void AppendMagRow(std::string& line, const TelemetryRecord& record, char decimalSeparator);

}  // namespace orva
