/*
 * Builds the CSV table export. TableHeader names the catalogue's fields, and AppendTableRow writes
 * one record's time, number, values and stations in that same field order. Both WriteTableExport
 * overloads write the header once, then hand AppendTableRow to WriteRecordRows for each row.
 * AppendTableCell quotes any cell text that needs it.
 */
#include "export/table_export.h"

#include <cmath>

#include "decoder/field_catalogue.h"
#include "decoder/field_table.h"
#include "decoder/number_text.h"
#include "export/record_rows.h"
#include "timebase/timestamp_text.h"

namespace orva {
namespace {

void AppendIsoTime(std::string& line, const std::string& rxTimestamp)
{
    // A receive timestamp that cannot be parsed adds nothing, so the time cell stays empty.
    if (const auto time = ParseReceiveTime(rxTimestamp))
        line += FormatIsoUtc(*time);
}

void AppendValue(std::string& line, const FieldInfo& field, double value)
{
    // NaN or infinity leaves the cell empty.
    if (!std::isfinite(value))
        return;
    // A state field shows the text of the first state whose code equals the value; with no match
    // it falls through to the plain number.
    if (field.rendering == Rendering::States)
        for (const FieldState& state : field.states)
            if (state.code == value) {
                AppendTableCell(line, state.text);
                return;
            }
    AppendGeneralNumberText(line, value, '.');
}

// Station names come from the network's uploads: one that a spreadsheet
// would take for a formula ("=HYPERLINK(...)") starts with an apostrophe,
// which shows it as text.
std::string WithoutFormulaStart(std::string text)
{
    // Tab and carriage return trigger the apostrophe too. It is added before AppendTableCell, so a
    // name that also needs quoting ends up with the apostrophe inside the quotes.
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        text.insert(text.begin(), '\'');
    return text;
}

}  // namespace

void AppendTableCell(std::string& line, std::string_view text)
{
    // Only comma, quote, CR and LF force quoting: x,"y becomes "x,""y", while a plain name is
    // appended unchanged.
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        line += text;
        return;
    }
    line += '"';
    for (const char c : text) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

std::string JoinedStations(const std::vector<std::string>& stations)
{
    std::string joined;
    for (const std::string& station : stations) {
        if (!joined.empty())
            joined += kStationSeparator;
        joined += station;
    }
    return joined;
}

std::string TableHeader()
{
    std::string header = "time,record";
    for (const FieldInfo& field : FieldCatalogue()) {
        std::string name(field.jsonKey);
        if (!field.unit.empty())
            name.append(" [").append(field.unit).append("]");
        header += ',';
        AppendTableCell(header, name);
    }
    return header + ",heard_by\r\n";
}

void AppendTableRow(std::string& line, const TelemetryRecord& record, std::int64_t number)
{
    const auto& catalogue = FieldCatalogue();
    AppendIsoTime(line, record.rxTimestamp);
    line += ',';
    line += std::to_string(number);
    // Values are read by catalogue index, so each one lands under the column TableHeader wrote for
    // the same field.
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        line += ',';
        AppendValue(line, catalogue[i], record.values[i]);
    }
    line += ',';
    AppendTableCell(line, WithoutFormulaStart(JoinedStations(record.heardBy)));
    line += "\r\n";
}

void WriteTableExport(std::ostream& out, const RecordStore& store, std::int32_t rows)
{
    out << TableHeader();
    WriteRecordRows(out, store, rows, AppendTableRow);
}

void WriteTableExport(std::ostream& out, const RecordStore& store, std::span<const std::int32_t> numbers)
{
    out << TableHeader();
    WriteRecordRows(out, store, numbers, AppendTableRow);
}

}  // namespace orva
