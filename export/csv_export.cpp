#include "export/csv_export.h"

#include "decoder/field_catalogue.h"
#include "decoder/number_text.h"

namespace orva {

void WriteCsvExport(std::ostream& out, const RecordStore& store, std::int32_t rows, char decimalSeparator)
{
    std::string line = "time;";
    for (const FieldInfo& field : FieldCatalogue()) {
        line += field.caption;
        line += ';';
    }
    line += "\r\n";
    out << line;

    for (std::int32_t r = 1; r <= rows && out; ++r) {
        const TelemetryRecord& record = store.slot(r);
        line = record.rxTimestamp;
        line += ';';
        for (double value : record.values) {
            AppendGeneralNumberText(line, value, decimalSeparator);
            line += ';';
        }
        line += "\r\n";
        out << line;
    }
}

}  // namespace orva
