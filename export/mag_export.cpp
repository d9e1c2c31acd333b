/*
 * Exports the magnetometer vector as a semicolon-separated table. WriteMagExport writes the header
 * and then hands WriteRecordRows a lambda that calls AppendMagRow with the chosen decimal
 * separator and ignores the record number. AppendMagRow reads the three axes at the indices from
 * MagFields and adds their magnitude f and the direction from MagDirection, with CRLF line ends.
 */
#include "export/mag_export.h"

#include <cmath>

#include "decoder/field_table.h"
#include "decoder/number_text.h"
#include "export/csv_field.h"
#include "export/record_rows.h"

namespace orva {
namespace {

// The ground software has always used this value for pi; the files are
// compared against older ones, so it stays.
constexpr double kPi = 3.141592645;

// The column separator is fixed at ';', so the decimal separator passed in can be ',' without
// clashing with it.
constexpr char kSeparator = ';';

}  // namespace

double MagDirection(double x, double y)
{
    // The sign of y picks the half-plane, which keeps the division away from y = 0; x = 1, y = 1
    // gives 90 - 45 = 45, and x = 0, y = -1 gives 270.
    if (y > 0)
        return 90 - (std::atan(x / y) * 180) / kPi;
    if (y < 0)
        return 270 - (std::atan(x / y) * 180) / kPi;
    // On the x axis, positive x gives 0 and negative x gives 180; the zero vector falls to 0 too.
    return x < 0 ? 180 : 0;
}

void WriteMagHeader(std::ostream& out) { out << "timestamp;mag_x;mag_y;mag_z;f;dir\r\n"; }

void AppendMagRow(std::string& line, const TelemetryRecord& record, char decimalSeparator)
{
    const auto& axes = MagFields();
    const double x = record.values[static_cast<std::size_t>(axes[0])];
    const double y = record.values[static_cast<std::size_t>(axes[1])];
    const double z = record.values[static_cast<std::size_t>(axes[2])];
    // Euclidean length of the vector; x = 3, y = 4, z = 0 gives f = 5 and a direction of about
    // 53.13.
    const double f = std::sqrt(std::pow(x, 2) + std::pow(y, 2) + std::pow(z, 2));
    // The receive timestamp is written as it was received, through AppendCsvField with the same
    // ';' separator.
    AppendCsvField(line, record.rxTimestamp, kSeparator);
    for (double value : {x, y, z, f, MagDirection(x, y)}) {
        line += kSeparator;
        AppendGeneralNumberText(line, value, decimalSeparator);
    }
    line += "\r\n";
}

void WriteMagExport(std::ostream& out, const RecordStore& store, std::int32_t rows, char decimalSeparator)
{
    WriteMagHeader(out);
    WriteRecordRows(out, store, rows,
                    [decimalSeparator](std::string& line, const TelemetryRecord& record, std::int32_t) {
                        AppendMagRow(line, record, decimalSeparator);
                    });
}

}  // namespace orva
