#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "decoder/record_store.h"
#include "export/tlm_report.h"

namespace orva {

// A file of records, one line each, under a header where the format has one.
struct RecordLines {
    void (*writeHeader)(std::ostream& out);  // null: the first record is the first line
    // One record's line, with its line break, appended to `line`; `number`
    // is the record's number in its store or run, counted from 1.
    void (*appendLine)(std::string& line, const TelemetryRecord& record, std::int64_t number, char decimalSeparator);
};

// A report of the one record on display, as its value boxes show it.
using RecordReport = void (*)(std::ostream& out, const GridSnapshot& grid);

// One way of writing records to a file. The command line, the batch
// pipeline and the window's "TLM File" menu all take their formats from
// ExportFormats(), so a new format is its writer and its row.
struct ExportFormat {
    std::string_view name;  // what the program calls it: "csv", "jsonl"
    std::string_view option;  // "--csv OUT" on the command line
    std::string_view suffix;  // in place of the input's extension: "day.kss" gives "day" + suffix
    std::string_view menuText;  // the menu item; its "Save as…" item adds " As…"
    std::string_view menuName;  // the item's object name; its "Save as…" item's adds "As"
    std::string_view shortcut = {};  // as QKeySequence reads it ("Ctrl+E"); empty: none
    bool hiddenInMenu = false;  // kept for older tools' users, out of everyone else's way
    bool writtenWithoutRecords = false;  // its header alone is a file worth writing
    std::variant<RecordLines, RecordReport> writer;
};

// Every format, in the order of the menu.
std::span<const ExportFormat> ExportFormats();
// The format called `name`; std::invalid_argument for a name no row has.
const ExportFormat& ExportFormatNamed(std::string_view name);
// Where `format` stands in ExportFormats().
std::size_t RowOf(const ExportFormat& format);

// The records with these numbers, in the order given, as a format of
// records writes them.
void WriteRecordLines(std::ostream& out, const RecordLines& format, const RecordStore& store,
                      std::span<const std::int32_t> numbers, char decimalSeparator);

}  // namespace orva
