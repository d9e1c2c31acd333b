/*
 * Checks the table export's text: AppendTableCell quotes a cell when it holds a comma, a quote or
 * a line break, and doubles inner quotes. TableHeader and AppendTableRow write a time column, a
 * record-number column, one column per field key and a last heard_by column, each line ending in
 * CRLF. WriteTableExport writes the header, then one row per record. Rows are split back into
 * cells with test::CsvCells, so each check compares whole cells, and a row's number texts are
 * compared with AppendJsonLine's for the same record. The last test requires each export of chosen
 * records to equal the full export's lines for those records.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "decoder/field_catalogue.h"
#include "export/csv_export.h"
#include "export/jsonl_export.h"
#include "export/table_export.h"
#include "tests/support/csv_cells.h"

namespace orva {
namespace {

// The cells of one row (without its line end).
std::vector<std::string> Cells(const std::string& row) { return test::CsvCells(row, ','); }

TEST(TableCell, QuotesOnlyWhatNeedsIt)
{
    // Each case pairs a text with its exact cell. Plain and empty texts stay bare. A comma, LF or
    // CR wraps the cell in quotes, and each inner quote is doubled, so say "hi" becomes the quoted
    // say ""hi"".
    const struct {
        std::string text, cell;
    } cases[] = {
        {"NOMINAL", "NOMINAL"},
        {"8.3214", "8.3214"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
    };
    for (const auto& c : cases) {
        // A fresh line per case, so each expectation sees only the cell appended for it.
        std::string line;
        AppendTableCell(line, c.text);
        EXPECT_EQ(line, c.cell) << c.text;
    }
}

TEST(TableExport, HeaderNamesTimeRecordAndEveryKeyWithItsUnit)
{
    const std::string header = TableHeader();
    // The header must end in CRLF; those two bytes are cut off before splitting, so the last cell
    // does not carry them.
    ASSERT_GE(header.size(), 2u);
    EXPECT_EQ(header.substr(header.size() - 2), "\r\n");
    const std::vector<std::string> cells = Cells(header.substr(0, header.size() - 2));
    // Three columns besides the fields: time, record and heard_by.
    ASSERT_EQ(cells.size(), 3u + kFieldCount);
    EXPECT_EQ(cells.back(), "heard_by");  // last, so that the other columns keep their places
    EXPECT_EQ(cells[0], "time");
    EXPECT_EQ(cells[1], "record");
    EXPECT_EQ(cells[2], "system_mode");  // a state has no unit
    // Field 11 is cell 13, after time and record; a field with a unit has it appended after a
    // space, in brackets.
    EXPECT_EQ(cells[2 + 11], "bus_voltage [V]");
    // Each field column must begin with its JSON Lines key, in key order, so only a unit suffix
    // may follow the key.
    for (std::size_t i = 0; i < kFieldCount; ++i)
        EXPECT_EQ(cells[2 + i].substr(0, JsonFieldKeys()[i].size()), JsonFieldKeys()[i]);
}

TEST(TableExport, ARowHasTheJsonLinesDigitsAndStateNames)
{
    TelemetryRecord record;
    record.rxTimestamp = "2026-12-12 09:52:05.250 UTC";
    record.values[0] = 2;  // NOMINAL
    record.values[1] = 7;  // a code without a name
    record.values[11] = 8.3214;
    // NaN must come out as an empty cell.
    record.values[12] = std::nan("");
    record.values[47] = -0.00001;  // with an exponent, as JSON Lines writes it
    // The largest unsigned 32-bit value must print as plain digits, with no exponent or fraction.
    record.values[50] = 4294967295.0;
    record.values[57] = 1.0 / 3;
    std::string row;
    // 67 is the record number, written as the second cell.
    AppendTableRow(row, record, 67);
    ASSERT_EQ(row.substr(row.size() - 2), "\r\n");
    const std::vector<std::string> cells = Cells(row.substr(0, row.size() - 2));
    ASSERT_EQ(cells.size(), 3u + kFieldCount);
    // The received time is rewritten with T between date and time and Z in place of the UTC
    // suffix, keeping the milliseconds.
    EXPECT_EQ(cells[0], "2026-12-12T09:52:05.250Z");
    EXPECT_EQ(cells[1], "67");
    EXPECT_EQ(cells[2 + 0], "NOMINAL");
    // A state code without a name is written as its number.
    EXPECT_EQ(cells[2 + 1], "7");
    EXPECT_EQ(cells[2 + 12], "");
    EXPECT_EQ(cells[2 + 50], "4294967295");

    std::string json;
    // The same record through the JSON Lines writer, with the same number. Each of fields 11, 47
    // and 57 must appear there as key, colon, the table cell's exact text and a comma. So both
    // exports print the same digits, down to a third's repeating fraction.
    AppendJsonLine(json, record, 67);
    for (const int field : {11, 47, 57})
        EXPECT_NE(json.find("\"" + JsonFieldKeys()[static_cast<std::size_t>(field)] + "\":" + cells[2 + field] + ","),
                  std::string::npos)
            << field << ": " << cells[2 + field];
}

// Records from KISS logs and from SatNOGS exports carry their times in
// different texts; the table writes one form for both.
TEST(TableExport, TheLastCellJoinsTheStationsAndNeverStartsAFormula)
{
    // Stations are joined with semicolons. When the joined text begins with =, +, - or @, one
    // apostrophe goes before the whole cell, not before each station, as the +1;-2 case shows.
    const struct {
        std::vector<std::string> stations;
        std::string cell;
    } cases[] = {
        {{}, ""},
        {{"DL1ABC-JO62"}, "DL1ABC-JO62"},
        {{"DL1ABC-JO62", "OK1XYZ-JN79", "W1AW-FN31"}, "DL1ABC-JO62;OK1XYZ-JN79;W1AW-FN31"},
        {{"=HYPERLINK(\"x\")", "B"}, "'=HYPERLINK(\"x\");B"},
        {{"+1", "-2"}, "'+1;-2"},
        {{"@SUM(A1)"}, "'@SUM(A1)"},
        {{"a,b"}, "a,b"},  // quoted by the row, read back whole
    };
    for (const auto& c : cases) {
        // A fresh record per case, with only the time and stations set.
        TelemetryRecord record;
        record.rxTimestamp = "2026-12-12 09:52:05 UTC";
        record.heardBy = c.stations;
        std::string row;
        AppendTableRow(row, record, 1);
        const std::vector<std::string> cells = Cells(row.substr(0, row.size() - 2));
        // A comma inside a station name must not add a column, so the cell count is checked before
        // the last cell is read.
        ASSERT_EQ(cells.size(), 3u + kFieldCount) << row;
        EXPECT_EQ(cells.back(), c.cell) << row;
    }
}

TEST(TableExport, EverySourcesTimeHasOneForm)
{
    const struct {
        // A time with a UTC suffix keeps its milliseconds; one without a suffix gets .000. Text
        // that does not parse leaves the time cell empty and still yields a row.
        std::string rxTimestamp, cell;
    } cases[] = {
        {"2026-12-12 08:14:05.123 UTC", "2026-12-12T08:14:05.123Z"},
        {"2026-12-12 20:00:00", "2026-12-12T20:00:00.000Z"},
        {"not a time", ""},
    };
    for (const auto& c : cases) {
        TelemetryRecord record;
        record.rxTimestamp = c.rxTimestamp;
        std::string row;
        AppendTableRow(row, record, 1);
        EXPECT_EQ(Cells(row.substr(0, row.size() - 2))[0], c.cell) << c.rxTimestamp;
    }
}

TEST(TableExport, WritesTheHeaderThenOneRowPerRecord)
{
    RecordStore store;
    // Three records whose times differ only in the last second digit, 0 to 2.
    for (int i = 0; i < 3; ++i)
        store.AppendSlot()->rxTimestamp = "2026-12-12 08:14:0" + std::to_string(i) + ".000 UTC";
    std::ostringstream out;
    // Given the store's record count, the writer is expected to write all three records.
    WriteTableExport(out, store, store.recordCount());
    std::istringstream lines(out.str());
    std::string line;
    std::vector<std::string> rows;
    // getline splits on LF only, so each kept line still ends in CR.
    while (std::getline(lines, line))
        rows.push_back(line);
    // One header line and three rows.
    ASSERT_EQ(rows.size(), 4u);
    // The CR stays on the read line, so adding LF rebuilds the header's CRLF ending for the
    // comparison.
    EXPECT_EQ(rows[0] + "\n", TableHeader().substr(0, TableHeader().size() - 2) + "\r\n");
    // The third record's row: 24 characters of normalised time, a comma, its number 3 (numbers
    // start at 1) and the next comma make 27.
    EXPECT_EQ(rows[3].substr(0, 27), "2026-12-12T08:14:02.000Z,3,");
}

// The records chosen (those in a chart's view, a pass) keep the store's
// numbers, in every export that writes them.
TEST(RecordExports, SomeRecordsAreTheirRowsOfAllRecordsUnderTheirNumbers)
{
    RecordStore store;
    for (int i = 0; i < 6; ++i)
        store.AppendSlot()->rxTimestamp = "2026-12-12 08:14:0" + std::to_string(i) + ".000 UTC";
    // Store numbers start at 1, so these are the third, fourth and sixth records.
    const std::vector<std::int32_t> chosen = {3, 4, 6};
    using Write = std::function<void(std::ostream&, bool all)>;
    // Each export states how many header lines it writes before its records (JSON Lines writes
    // none), and a writer that takes either every record or only the chosen ones.
    const struct {
        const char* name;
        std::size_t headerLines;
        Write write;
    } exports[] = {
        {"table", 1,
         [&](std::ostream& out, bool all) {
             all ? WriteTableExport(out, store, store.recordCount()) : WriteTableExport(out, store, chosen);
         }},
        {"jsonl", 0,
         [&](std::ostream& out, bool all) {
             all ? WriteJsonLinesExport(out, store, store.recordCount()) : WriteJsonLinesExport(out, store, chosen);
         }},
        {"csv", 1,
         [&](std::ostream& out, bool all) {
             // The same '.' goes to both calls, so the two outputs differ only in which records
             // they hold.
             all ? WriteCsvExport(out, store, store.recordCount(), '.') : WriteCsvExport(out, store, chosen, '.');
         }},
    };
    // Splits on LF only; any CR stays on the line in both outputs alike.
    auto linesOf = [](const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    };
    for (const auto& e : exports) {
        std::ostringstream all, some;
        e.write(all, true);
        e.write(some, false);
        const std::vector<std::string> allLines = linesOf(all.str()), someLines = linesOf(some.str());
        // The subset holds exactly the header lines plus one line per chosen record.
        ASSERT_EQ(someLines.size(), e.headerLines + chosen.size()) << e.name;
        for (std::size_t h = 0; h < e.headerLines; ++h)
            EXPECT_EQ(someLines[h], allLines[h]) << e.name;
        // Record n is allLines[headerLines + n - 1]. For the table, record 3 is index 1 + 3 - 1 =
        // 3, the full export's fourth line.
        for (std::size_t i = 0; i < chosen.size(); ++i)
            EXPECT_EQ(someLines[e.headerLines + i], allLines[e.headerLines + static_cast<std::size_t>(chosen[i]) - 1])
                << e.name << " record " << chosen[i];
    }
}

}  // namespace
}  // namespace orva
