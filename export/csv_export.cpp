/*
 * The CSV is built one line at a time with ';' between fields. The header comes from the field
 * catalogue, and each row is the receive time followed by every raw value, written with the
 * caller's decimal separator. Both whole-store writers share this header and row code and hand the
 * row building to WriteRecordRows.
 */
#include "export/csv_export.h"

#include "decoder/field_catalogue.h"
#include "decoder/number_text.h"
#include "export/csv_field.h"
#include "export/record_rows.h"

namespace orva {
namespace {

constexpr char kSeparator = ';';

}  // namespace

void WriteCsvHeader(std::ostream& out)
{
    std::string line = "time;";
    for (const FieldInfo& field : FieldCatalogue()) {
        line += field.caption;
        line += ';';
    }
    line += "\r\n";
    out << line;
}

void AppendCsvRow(std::string& line, const TelemetryRecord& record, char decimalSeparator)
{
    // Only the time goes through CSV quoting, so a timestamp holding ';', a quote or a line break
    // stays one field.
    AppendCsvField(line, record.rxTimestamp, kSeparator);
    line += kSeparator;
    // Each value is followed by ';', so a row ends ";\r\n" just as the header does.
    for (double value : record.values) {
        AppendGeneralNumberText(line, value, decimalSeparator);
        line += kSeparator;
    }
    line += "\r\n";
}

void WriteCsvExport(std::ostream& out, const RecordStore& store, std::int32_t rows, char decimalSeparator)
{
    WriteCsvHeader(out);
    WriteRecordRows(out, store, rows,
                    [decimalSeparator](std::string& line, const TelemetryRecord& record, std::int32_t) {
                        AppendCsvRow(line, record, decimalSeparator);
                    });
}

void WriteCsvExport(std::ostream& out, const RecordStore& store, std::span<const std::int32_t> numbers,
                    char decimalSeparator)
{
    WriteCsvHeader(out);
    WriteRecordRows(out, store, numbers,
                    [decimalSeparator](std::string& line, const TelemetryRecord& record, std::int32_t) {
                        AppendCsvRow(line, record, decimalSeparator);
                    });
}

}  // namespace orva
