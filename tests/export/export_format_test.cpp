/*
 * Tests the CSV, magnetometer and TLM report exports against exact text. StoreWith builds records
 * with a chosen receive time, values in fields 31 to 33 and a fixed -42.41 in field 18, so every
 * row has known content. Lines splits output at CR LF and fails the test if text follows the last
 * one. The TimeColumn suite runs both time-first exports over awkward receive times and parses
 * each row back with a CSV cell reader. The TLM report test checks the line layout written from a
 * GridSnapshot.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "decoder/record_store.h"
#include "export/csv_export.h"
#include "export/mag_export.h"
#include "export/tlm_report.h"
#include "tests/support/csv_cells.h"

namespace orva {
namespace {

RecordStore StoreWith(const std::vector<std::pair<std::string, std::array<double, 3>>>& magnetometer)
{
    RecordStore store;
    for (const auto& [time, xyz] : magnetometer) {
        TelemetryRecord& r = *store.AppendSlot();
        r.rxTimestamp = time;
        r.values[31] = xyz[0];
        r.values[32] = xyz[1];
        r.values[33] = xyz[2];
        r.values[18] = -42.41;
    }
    return store;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Only lines ending in CR LF are split off; a bare LF or a missing line end leaves start short
    // of the text's end, and the check below fails.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "every line ends CR LF";
    return lines;
}

TEST(CsvExport, HeaderAndOneLinePerRecordWith65Fields)
{
    const RecordStore store = StoreWith({{"t1", {1, 2, 3}}, {"t2", {0.5, 0, 0}}, {"t3", {0, 0, 0}}});
    std::ostringstream out;
    // The third argument is how many records to write: here all three; the next test shows that 0
    // gives the header alone.
    WriteCsvExport(out, store, 3, '.');
    const auto lines = Lines(out.str());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[0].starts_with("time;System Mode;SBAND Sync State;Last Pkt received;"));
    EXPECT_TRUE(lines[0].ends_with(";ADCS Body Quat 4;"));
    // 65 separators per line: one after the time and one after each field, the last field
    // included, so there are 64 fields.
    for (const std::string& line : lines)
        EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 65);
    std::string expected = "t1;";
    for (int i = 0; i < kFieldCount; ++i)
        expected += i == 18 ? "-42.41;" : i == 31 ? "1;" : i == 32 ? "2;" : i == 33 ? "3;" : "0;";
    EXPECT_EQ(lines[1], expected);
}

TEST(CsvExport, NoRowsGivesTheHeaderOnlyAndCommaLocalesUseCommas)
{
    const RecordStore store = StoreWith({{"t1", {0.5, 0, 0}}});
    std::ostringstream empty;
    WriteCsvExport(empty, store, 0, '.');
    EXPECT_EQ(Lines(empty.str()).size(), 1u);

    std::ostringstream comma;
    // ',' as the decimal separator turns -42.41 into -42,41 and 0.5 into 0,5, while ";" stays the
    // field separator.
    WriteCsvExport(comma, store, 1, ',');
    EXPECT_NE(Lines(comma.str())[1].find(";-42,41;"), std::string::npos);
    EXPECT_NE(Lines(comma.str())[1].find(";0,5;"), std::string::npos);
}

// The fields of one ";"-separated line as a CSV reader sees them.
std::vector<std::string> Fields(const std::string& line) { return test::CsvCells(line, ';'); }

// Receive times with the separator, quotes or line breaks in them, as a
// SatNOGS export or a stray KISS timestamp frame can carry, and the cell
// each is written as: in double quotes, inner quotes doubled. Usual times
// go as they are.
const struct {
    std::string time, cell;
} kTimeCells[] = {
    {"2026-12-12 08:14:05.000 UTC", "2026-12-12 08:14:05.000 UTC"},
    {"2026-12-12 08:14:55;x", "\"2026-12-12 08:14:55;x\""},
    {"2026-12-12 08:14:55\"", "\"2026-12-12 08:14:55\"\"\""},
    {"\"2026-12-12;08:14\"", "\"\"\"2026-12-12;08:14\"\"\""},
    {"2026-12-12\r\n08:14:55.000 UTC", "\"2026-12-12\r\n08:14:55.000 UTC\""},
    {"2026-12-12\n08:14:55.000 UTC", "\"2026-12-12\n08:14:55.000 UTC\""},
    {"2026-12-12\r08:14:55.000 UTC", "\"2026-12-12\r08:14:55.000 UTC\""},
};

// An export whose rows start with the receive time, and the cells after it
// for a record of magnetometer (3, 4, 12).
struct TimeColumnExport {
    const char* name;
    std::function<void(std::ostream&, const RecordStore&)> write;
    std::vector<std::string> cellsAfterTime;
};

void PrintTo(const TimeColumnExport& format, std::ostream* out) { *out << format.name; }

std::vector<std::string> CsvCellsAfterTime()
{
    // Fields that StoreWith leaves unset are 0, so only field 18 and fields 31 to 33 differ.
    std::vector<std::string> cells(kFieldCount, "0");
    cells[18] = "-42.41";
    cells[31] = "3";
    cells[32] = "4";
    cells[33] = "12";
    cells.emplace_back();  // each field ends with ";"
    return cells;
}

class TimeColumn : public ::testing::TestWithParam<TimeColumnExport> {};

TEST_P(TimeColumn, ATimeWithTheSeparatorQuotesOrLineBreaksStaysOneField)
{
    const TimeColumnExport& format = GetParam();
    // For each awkward time, the row must be exactly the expected cell followed by the other
    // cells, and parsing it back must give the original time as a single field.
    for (const auto& [time, cell] : kTimeCells) {
        SCOPED_TRACE(cell);
        std::ostringstream out;
        format.write(out, StoreWith({{time, {3, 4, 12}}}));
        const std::string text = out.str();
        // The header line is dropped; the row is everything after the first CR LF.
        const std::string row = text.substr(text.find("\r\n") + 2);
        std::string expected = cell;
        for (const std::string& after : format.cellsAfterTime)
            expected += ";" + after;
        EXPECT_EQ(row, expected + "\r\n");
        std::vector<std::string> fields = {time};
        fields.insert(fields.end(), format.cellsAfterTime.begin(), format.cellsAfterTime.end());
        // The row's closing CR LF is cut before parsing, so the only line breaks the parser sees
        // are the ones inside the quoted time.
        EXPECT_EQ(Fields(row.substr(0, row.size() - 2)), fields);
    }
}

INSTANTIATE_TEST_SUITE_P(Exports, TimeColumn,
                         ::testing::Values(TimeColumnExport{"csv",
                                                            [](std::ostream& out, const RecordStore& store) {
                                                                WriteCsvExport(out, store, 1, '.');
                                                            },
                                                            CsvCellsAfterTime()},
                                           TimeColumnExport{"mag",
                                                            [](std::ostream& out, const RecordStore& store) {
                                                                WriteMagExport(out, store, 1, '.');
                                                            },
                                                            {"3", "4", "12", "13", "53.1301022533457"}}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(TlmReport, LayoutWithUnitsAndTrailingBlanks)
{
    GridSnapshot grid;
    grid.timeSpan = "time span: a -> b";
    grid.texts[0] = "NOMINAL";
    grid.texts[11] = "8.12";
    std::ostringstream out;
    WriteTlmReport(out, grid);
    const auto lines = Lines(out.str());
    ASSERT_EQ(lines.size(), 69u);
    EXPECT_EQ(lines[0], "ORVA-KX Telemetry Decoder");
    EXPECT_EQ(lines[1], std::string(53, '='));
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "time span: a -> b");
    EXPECT_EQ(lines[4], "");
    // Each field line is the name, a colon, a space, the text, a space and the unit; field 0 has
    // no unit, so its line ends in a space, and field 2's empty text leaves two spaces before
    // "min".
    EXPECT_EQ(lines[5], "System Mode: NOMINAL ");
    EXPECT_EQ(lines[5 + 11], "Bus Voltage: 8.12 V");
    EXPECT_EQ(lines[5 + 2], "Last Pkt received:  min");
    EXPECT_EQ(lines[68], "ADCS Body Quat 4:  ");
}

TEST(MagExport, DirectionAndMagnitude)
{
    struct Case {
        double x, y;
        std::string dir;
    };
    // Directions are counted from +x toward +y within 0 to 360: (0, -1) gives 270 rather than -90,
    // and (0, 0) gives 0.
    for (const Case& c : {Case{3, 4, "53.1301022533457"}, Case{1, 1, "44.9999998769603"},
                          Case{-1, 1, "135.00000012304"}, Case{0, 1, "90"}, Case{0, -1, "270"}, Case{-2, 0, "180"},
                          Case{2, 0, "0"}, Case{0, 0, "0"}, Case{1, -1, "315.00000012304"}}) {
        const RecordStore store = StoreWith({{"t", {c.x, c.y, 0}}});
        std::ostringstream out;
        WriteMagExport(out, store, 1, '.');
        const auto lines = Lines(out.str());
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "timestamp;mag_x;mag_y;mag_z;f;dir");
        EXPECT_TRUE(lines[1].ends_with(";" + c.dir)) << lines[1];
    }
    const RecordStore store = StoreWith({{"2022-08-18 12:30:45", {3, 4, 12}}});
    std::ostringstream out;
    WriteMagExport(out, store, 1, '.');
    EXPECT_EQ(Lines(out.str())[1], "2022-08-18 12:30:45;3;4;12;13;53.1301022533457");

    std::ostringstream none;
    // A row count of 0 writes only the header line, ending in CR LF.
    WriteMagExport(none, store, 0, '.');
    EXPECT_EQ(none.str(), "timestamp;mag_x;mag_y;mag_z;f;dir\r\n");
}

}  // namespace
}  // namespace orva
