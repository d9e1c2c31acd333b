/*
 * The table of export formats lives here, with lookup by name and by position. Each record-lines
 * format pairs an optional header writer with a line function. The small adapters give the
 * differing row writers one signature, dropping the number or the separator where a format ignores
 * it. WriteRecordLines writes the header, then the chosen records through WriteRecordRows.
 */
#include "export/export_formats.h"

#include <array>
#include <stdexcept>

#include "export/csv_export.h"
#include "export/jsonl_export.h"
#include "export/mag_export.h"
#include "export/record_rows.h"
#include "export/table_export.h"

namespace orva {
namespace {

// Each format's line of one record, in the one shape the table takes. The
// CSV and the magnetometer file write numbers as the locale does, as the
// older tools reading them expect; the JSON Lines and the table always with
// "." and number their records.
void CsvLine(std::string& line, const TelemetryRecord& record, std::int64_t, char decimalSeparator)
{
    // The CSV row carries no record number.
    AppendCsvRow(line, record, decimalSeparator);
}
void JsonLine(std::string& line, const TelemetryRecord& record, std::int64_t number, char)
{
    AppendJsonLine(line, record, number);
}
void TableLine(std::string& line, const TelemetryRecord& record, std::int64_t number, char)
{
    AppendTableRow(line, record, number);
}
void MagLine(std::string& line, const TelemetryRecord& record, std::int64_t, char decimalSeparator)
{
    AppendMagRow(line, record, decimalSeparator);
}
// TableHeader returns text; this adapts it to the stream-writing header signature.
void WriteTableHeader(std::ostream& out) { out << TableHeader(); }

// Constant: in place before any other file's start-up code asks for it.
constexpr std::array kFormats = {
    ExportFormat{.name = "csv",
                 .option = "--csv",
                 .suffix = ".csv",
                 .menuText = "Write CSV File",
                 .menuName = "WriteCSVFile",
                 .shortcut = "Ctrl+E",
                 .writtenWithoutRecords = true,
                 .writer = RecordLines{WriteCsvHeader, CsvLine}},
    ExportFormat{.name = "jsonl",
                 .option = "--jsonl",
                 .suffix = ".jsonl",
                 .menuText = "Write JSON Lines File",
                 .menuName = "WriteJsonLinesFile",
                 .writer = RecordLines{nullptr, JsonLine}},
    ExportFormat{.name = "table",
                 .option = "--table",
                 .suffix = "-table.csv",
                 .menuText = "Write Table File",
                 .menuName = "WriteTableFile",
                 .writer = RecordLines{WriteTableHeader, TableLine}},
    ExportFormat{.name = "tlm",
                 .option = "--tlm",
                 .suffix = ".tlm",
                 .menuText = "Write TLM File",
                 .menuName = "WriteTLMFile",
                 .writer = WriteTlmReport},
    ExportFormat{.name = "mag",
                 .option = "--mag",
                 .suffix = "_mag.csv",
                 .menuText = "Write Mag File",
                 .menuName = "MnuWriteMagFile",
                 .hiddenInMenu = true,
                 .writer = RecordLines{WriteMagHeader, MagLine}},
};

}  // namespace

// The span views the constant array and stays valid for the whole run.
std::span<const ExportFormat> ExportFormats() { return kFormats; }

const ExportFormat& ExportFormatNamed(std::string_view name)
{
    // A linear scan over five rows, with names compared exactly.
    for (const ExportFormat& format : kFormats)
        if (format.name == name)
            return format;
    // An unknown name such as "xml" gives the message "no export format is called xml".
    throw std::invalid_argument("no export format is called " + std::string(name));
}

// A pointer difference, meaningful only for a reference into kFormats; the "tlm" row gives 3.
std::size_t RowOf(const ExportFormat& format) { return static_cast<std::size_t>(&format - kFormats.data()); }

void WriteRecordLines(std::ostream& out, const RecordLines& format, const RecordStore& store,
                      std::span<const std::int32_t> numbers, char decimalSeparator)
{
    // A null header writer, as for JSON Lines, makes the first record the first line.
    if (format.writeHeader)
        format.writeHeader(out);
    // The record's number reaches the format's line function widened to 64 bits.
    WriteRecordRows(out, store, numbers,
                    [&format, decimalSeparator](std::string& line, const TelemetryRecord& record, std::int32_t number) {
                        format.appendLine(line, record, number, decimalSeparator);
                    });
}

}  // namespace orva
