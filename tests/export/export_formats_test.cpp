/*
 * Checks the export format table against a fixed list of the formats it must hold and the writers
 * each one used. For every row, looking the row up by name or by index must return that same row.
 * Its option, suffix and menu strings must match the list. Its writer must produce byte-identical
 * output to the list's writer. A report row is compared with WriteTlmReport on a small grid. A
 * record row runs through WriteRecordLines and is compared with the direct writer under both
 * decimal separators. A second test checks that chosen records come out in the order given.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <vector>

#include "export/csv_export.h"
#include "export/export_formats.h"
#include "export/jsonl_export.h"
#include "export/mag_export.h"
#include "export/table_export.h"
#include "export/tlm_report.h"

namespace orva {
namespace {

// Three records with fractions, negatives, an unnamed state code and a value
// that is not a number; their times a usual one, one with the CSV separator
// in it and one that cannot be read.
RecordStore SmallStore()
{
    // Worked values: record 2 (r = 1) at field 27 gets 2 * 7 / 7.0 = 2, and every field below 20
    // comes out negative.
    RecordStore store;
    const char* times[] = {"2026-12-12 08:14:05.123 UTC", "2026-12-12 08:14:15;x", "not a time"};
    for (int r = 0; r < 3; ++r) {
        TelemetryRecord& record = *store.AppendSlot();
        record.rxTimestamp = times[r];
        for (int i = 0; i < kFieldCount; ++i)
            record.values[static_cast<std::size_t>(i)] = (r + 1) * (i - 20) / 7.0;
        // Field 0 is overwritten afterwards, so the three records carry state codes 0, 1 and 2.
        record.values[0] = r;  // a state: its name, then a code without one
        // Only the third record gets the NaN, so the store holds rows both with and without it.
        if (r == 2)
            record.values[40] = std::numeric_limits<double>::quiet_NaN();
    }
    return store;
}

// Each format as it was before the table, and the writer it had.
using RecordsWriter = std::function<void(std::ostream&, const RecordStore&, char decimalSeparator)>;
struct Known {
    std::string_view name, option, suffix, menuText, menuName;
    // The 3 passed to each writer is the record count. It makes the direct writers cover the same
    // records 1..3 that the test hands to WriteRecordLines.
    RecordsWriter writeAll;  // records 1..3; nothing for the report
};
const Known kKnown[] = {
    {"csv", "--csv", ".csv", "Write CSV File", "WriteCSVFile",
     [](std::ostream& out, const RecordStore& store, char separator) { WriteCsvExport(out, store, 3, separator); }},
    {"jsonl", "--jsonl", ".jsonl", "Write JSON Lines File", "WriteJsonLinesFile",
     [](std::ostream& out, const RecordStore& store, char) { WriteJsonLinesExport(out, store, 3); }},
    {"table", "--table", "-table.csv", "Write Table File", "WriteTableFile",
     [](std::ostream& out, const RecordStore& store, char) { WriteTableExport(out, store, 3); }},
    {"tlm", "--tlm", ".tlm", "Write TLM File", "WriteTLMFile", nullptr},
    {"mag", "--mag", "_mag.csv", "Write Mag File", "MnuWriteMagFile",
     [](std::ostream& out, const RecordStore& store, char separator) { WriteMagExport(out, store, 3, separator); }},
};

// A linear search of kKnown. It returns nullptr for a name the list lacks, and the test turns that
// into a failure.
const Known* KnownAs(std::string_view name)
{
    for (const Known& known : kKnown)
        if (known.name == name)
            return &known;
    return nullptr;
}

TEST(ExportFormats, EveryRowIsItsFormatAsItWasAndWritesWhatItsWriterWrote)
{
    const RecordStore store = SmallStore();
    const std::vector<std::int32_t> all = {1, 2, 3};
    GridSnapshot grid;
    grid.timeSpan = "time span: a -> b";
    grid.texts[0] = "NOMINAL";
    grid.texts[11] = "8,12";
    // Each name checked here must also be found in kKnown. So a final set size equal to the list's
    // size means every known format is present and no name appears twice.
    std::set<std::string_view> names;
    for (const ExportFormat& format : ExportFormats()) {
        SCOPED_TRACE(std::string(format.name));
        names.insert(format.name);
        // Addresses are compared, so the lookups must return references into the table itself, and
        // RowOf must invert indexing.
        EXPECT_EQ(&ExportFormatNamed(format.name), &format);
        EXPECT_EQ(&ExportFormats()[RowOf(format)], &format);
        const Known* known = KnownAs(format.name);
        ASSERT_NE(known, nullptr) << "a format the program did not have";
        EXPECT_EQ(format.option, known->option);
        EXPECT_EQ(format.suffix, known->suffix);
        EXPECT_EQ(format.menuText, known->menuText);
        EXPECT_EQ(format.menuName, known->menuName);

        // The writer is a variant, and get_if selects the report alternative without throwing.
        if (const auto* writeReport = std::get_if<RecordReport>(&format.writer)) {
            EXPECT_EQ(known->writeAll, nullptr) << "a format of records written as a report";
            std::ostringstream written, expected;
            (*writeReport)(written, grid);
            WriteTlmReport(expected, grid);
            EXPECT_EQ(written.str(), expected.str());
            // A report takes no records, so the record loop below is skipped for it.
            continue;
        }
        ASSERT_NE(known->writeAll, nullptr) << "a report written as records";
        // The CSV and mag writers take the separator. Running both values catches a row that drops
        // it or fixes it to one value.
        for (const char separator : {'.', ','}) {
            std::ostringstream written, expected;
            // std::get throws if the row holds some other writer kind, and gtest reports the throw
            // as a failure.
            WriteRecordLines(written, std::get<RecordLines>(format.writer), store, all, separator);
            known->writeAll(expected, store, separator);
            EXPECT_EQ(written.str(), expected.str()) << separator;
        }
    }
    EXPECT_EQ(names.size(), std::size(kKnown)) << "a format lost, or two rows of one name";
}

// The records chosen in "Save as…" go in the order given, each keeping its number.
TEST(ExportFormats, ChosenRecordsKeepTheirNumbers)
{
    const RecordStore store = SmallStore();
    const std::vector<std::int32_t> chosen = {3, 1};
    std::ostringstream written, expected;
    WriteRecordLines(written, std::get<RecordLines>(ExportFormatNamed("jsonl").writer), store, chosen, '.');
    WriteJsonLinesExport(expected, store, chosen);
    EXPECT_EQ(written.str(), expected.str());
    // Record 3's time "not a time" cannot be read, so the first line begins with a null time and
    // record number 3.
    EXPECT_TRUE(written.str().starts_with("{\"time\":null,\"record\":3,")) << written.str();
}

}  // namespace
}  // namespace orva
