/*
 * Command-line tests of orva-decode. Each test writes inputs into a TempDir, then either runs the
 * whole program through RunCli and checks its exit status, standard output, standard error and
 * output files, or parses arguments with ParseDecodeOptions and checks the options it fills. The
 * cases show the status codes: 0 for success, 1 when a file cannot be read or written, 2 for usage
 * errors, and 3 when --check finds a record beyond a red limit. Later blocks check the pass tables
 * and show that reading our own KISS logs together with a SatNOGS archive folder gives one row per
 * beacon.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "app/decode_cli.h"
#include "app/decode_options.h"
#include "decoder/hex_text.h"
#include <nlohmann/json.hpp>
#include "export/csv_export.h"
#include "export/mag_export.h"
#include "sources/kiss_file_reader.h"
#include "timebase/timestamp_text.h"
#include "examples/sample_data.h"
#include "sources/kiss_framing.h"
#include "tests/support/archive_uploads.h"
#include "tests/support/count_text.h"
#include "tests/support/run_cli.h"
#include "tests/support/decoded_frames.h"
#include "tests/support/temp_dir.h"

namespace orva {
namespace {

using test::CliResult;
using test::RunCli;

// Fixture: a KISS log and a SatNOGS export built from the same SampleShape, so both carry the same
// six beacons. Giving both files yields 12 records.
class DecodeCliTest : public ::testing::Test {
protected:
    DecodeCliTest()
    {
        samples::SampleShape shape;
        // Six frames, at 08:14:05, :15, :25, :35, :45 and :55 and a fraction, as the range tests
        // below count on.
        shape.frames = 6;
        kiss = dir.Write("2022-08-18_orva.kss", samples::SampleKissLog(shape));
        // The export is named export.csv inside dir; later tests use that name relative to dir as
        // their working directory.
        satnogs = dir.Write("export.csv", samples::SampleSatnogsExport(shape));
    }

    test::TempDir dir;
    std::string kiss;
    std::string satnogs;
};

// With no output option the program prints a summary on standard output. There are 6 records from
// each of the two files, and the span starts at the oldest record.
TEST_F(DecodeCliTest, SummaryWithoutOutputs)
{
    const CliResult r = RunCli({kiss, satnogs});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("files:     2"), std::string::npos);
    EXPECT_NE(r.out.find("records:   12"), std::string::npos);
    // The end of the span is matched only up to the whole second, since the frames carry a
    // fraction of a second.
    EXPECT_NE(r.out.find("time span: 2026-12-12 08:14:05.000 UTC -> 2026-12-12 08:14:55"), std::string::npos);
}

// A stream buffer that refuses every byte, as a full disk does.
class FullDevice final : public std::streambuf {
protected:
    // overflow returns eof and xsputn accepts no bytes, so any write sets the stream's badbit.
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST_F(DecodeCliTest, AStandardOutputThatTakesNothingIsAFailure)
{
    // The three runs that write to standard output: the summary, the help text and the version.
    for (const std::vector<std::string>& args : {std::vector<std::string>{kiss}, {"--help"}, {"--version"}}) {
        FullDevice full;
        std::ostream out(&full);
        std::ostringstream err;
        // Here the streams are passed to RunDecodeCli directly. A write that the device refuses
        // must turn a run that would have succeeded into status 1.
        EXPECT_EQ(RunDecodeCli(args, out, err, false), 1) << args[0];
        EXPECT_NE(err.str().find("standard output could not be written"), std::string::npos);
    }
}

TEST_F(DecodeCliTest, WritesEveryOutputForOneSequenceOfRecords)
{
    const std::string csv = dir.File("all.csv"), tlm = dir.File("r.tlm"), mag = dir.File("m.csv"),
                      log = dir.File("frames.log");
    // "--tlm=" checks the option=value form. --record 8 picks the eighth of the 12 records for the
    // report.
    const CliResult r = RunCli(
        {"--csv", csv, "--tlm=" + tlm, "--record", "8", "--mag", mag, "--frame-log", log, kiss, satnogs});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.empty());

    const std::string csvText = test::ReadFile(csv);
    // 12 records plus the header give 13 line ends; the CSV uses CRLF.
    EXPECT_EQ(std::count(csvText.begin(), csvText.end(), '\n'), 13);
    EXPECT_NE(csvText.find("\r\n2026-12-12 08:14:05;"), std::string::npos);  // record 7: the export's oldest line

    const std::string tlmText = test::ReadFile(tlm);
    // The report repeats the summary's time span, with CRLF line ends.
    EXPECT_NE(tlmText.find("time span: 2026-12-12 08:14:05.000 UTC -> 2026-12-12 08:14:55\r\n"), std::string::npos);
    EXPECT_NE(tlmText.find("System Mode: NOMINAL \r\n"), std::string::npos);

    const std::string magText = test::ReadFile(mag);
    EXPECT_TRUE(magText.starts_with("timestamp;mag_x;mag_y;mag_z;f;dir\r\n"));
    EXPECT_EQ(std::count(magText.begin(), magText.end(), '\n'), 13);

    const std::string logText = test::ReadFile(log);
    // The frame log opens with the number of KISS frames read and then lists the frames with their
    // times.
    EXPECT_TRUE(logText.starts_with("kiss frames: 24\r\n2026-12-12 08:14:05.000 UTC | "));
    // Each input gets its own section in the frame log, named by its path, with its record count.
    EXPECT_NE(logText.find("\r\nfile: " + satnogs + "\r\nrecords from SatNOGS: 6\r\n"), std::string::npos);
}

TEST_F(DecodeCliTest, EveryFrameReachesTheOutputsHoweverMany)
{
    samples::SampleShape shape;
    // The count is set beyond the store's capacity, so the outputs must be written from the full
    // sequence of records and not only from what the store holds.
    shape.frames = RecordStore::kCapacity + 150;  // past what the window holds
    const std::string month = dir.Write("month.kss", samples::SampleKissLog(shape));
    const std::string csv = dir.File("month.csv"), mag = dir.File("month_mag.csv");
    // --record names the very last frame, which lies past the store's capacity.
    const CliResult r = RunCli(
        {"--csv", csv, "--mag", mag, "--tlm", dir.File("last.tlm"), "--record", std::to_string(shape.frames), month});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    for (const std::string& path : {csv, mag}) {
        const std::string text = test::ReadFile(path);
        // One line per frame plus the header.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), shape.frames + 1) << path;
        // Records come in order: the last line is the last frame.
        const std::string lastLine = text.substr(text.rfind("\r\n", text.size() - 3) + 2);
        EXPECT_TRUE(lastLine.starts_with(FormatTimestamp(samples::SampleTime(shape, shape.frames - 1)))) << lastLine;
    }
    // The summary counts every frame as well.
    EXPECT_NE(RunCli({month}).out.find("records:   " + std::to_string(shape.frames)), std::string::npos);
}

TEST_F(DecodeCliTest, StreamedOutputsEqualTheWindowsExportsByteForByte)
{
    // Random beacons reach every field value, every exponent and ties;
    // the sample's reach the typical ones.
    std::mt19937 random(3);
    std::string log = samples::SampleKissLog(samples::SampleShape{});
    for (int i = 0; i < 3000; ++i) {
        // Every byte of the beacon is random, so the decoded fields take values across their whole
        // range.
        std::string payload(kBeaconLength, '\0');
        for (char& byte : payload)
            byte = static_cast<char>(random());
        // Each random beacon is preceded by the same timestamp frame.
        log += KissTimestampFrame("2026-12-13 01:02:03.456 UTC") + KissDataFrame(payload);
    }
    const std::string path = dir.Write("varied.kss", log);

    // The reference output is built the other way: the records go into a RecordStore and the
    // export writers run on it with '.' as the decimal separator. The program's streamed files
    // must match it byte for byte.
    RecordStore store;
    for (const TelemetryRecord& record : test::DecodeKissLog(log).records)
        *store.AppendSlot() = record;
    // The default sample gives 180 records; with the 3000 random beacons that makes 3180.
    ASSERT_EQ(store.recordCount(), 3180);
    std::ostringstream csv, mag;
    WriteCsvExport(csv, store, store.recordCount(), '.');
    WriteMagExport(mag, store, store.recordCount(), '.');

    const CliResult r = RunCli({"--csv", dir.File("out.csv"), "--mag", dir.File("out_mag.csv"), path});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(test::ReadFile(dir.File("out.csv")) == csv.str());
    EXPECT_TRUE(test::ReadFile(dir.File("out_mag.csv")) == mag.str());
}

TEST_F(DecodeCliTest, AFileWithoutFramesIsNamedInAWarning)
{
    // A file with no frame in it is a warning and not a failure: the status is 0 and the other
    // file's records still count.
    const std::string notes = dir.Write("README.md", "# notes\nnot a beacon in sight\n");
    const CliResult r = RunCli({kiss, notes});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "orva-decode: warning: " + notes + ": no ORVA-KX frame found\n");
    EXPECT_NE(r.out.find("records:   6"), std::string::npos);
    // With only files that have frames, nothing is written to standard error.
    EXPECT_TRUE(RunCli({kiss}).err.empty());
}

TEST_F(DecodeCliTest, JsonLinesOfTheSampleParseAndAgreeWithTheCsv)
{
    // ORVA_SOURCE_DIR names the source tree, so this reads the bundled sample day of 180 records.
    const std::string sample = ORVA_SOURCE_DIR "/examples/2026-12-12_orva.kss";
    const CliResult r = RunCli({"--jsonl", dir.File("day.jsonl"), "--csv", dir.File("day.csv"), sample});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream jsonl(test::ReadFile(dir.File("day.jsonl")));
    std::istringstream csv(test::ReadFile(dir.File("day.csv")));
    std::string jsonLine, csvLine;
    // Skipping the header lines up CSV row i with JSON line i.
    std::getline(csv, csvLine);  // the header
    int records = 0;
    while (std::getline(jsonl, jsonLine)) {
        ++records;
        const auto json = nlohmann::json::parse(jsonLine);
        ASSERT_TRUE(std::getline(csv, csvLine));
        // Records are numbered from 1 in the JSON lines.
        EXPECT_EQ(json["record"], records);
        // The CSV's time, its bus voltage and GPS time: the same values.
        const std::string time = csvLine.substr(0, csvLine.find(';'));
        // The JSON time uses "T" where the CSV uses a space. For a CSV time "2026-12-12
        // 08:14:05.000", the first 10 and the next 8 characters rebuild "2026-12-12T08:14:05".
        EXPECT_EQ(json["time"].get<std::string>().substr(0, 19), time.substr(0, 10) + "T" + time.substr(11, 8));
        std::vector<std::string> cells;
        // This splits on ';' and keeps each cell that ends at a ';'. Cell 0 is the time, so field
        // n sits in cell 1 + n.
        for (std::size_t at = 0, next; (next = csvLine.find(';', at)) != std::string::npos; at = next + 1)
            cells.push_back(csvLine.substr(at, next - at));
        // dump() writes the JSON number as text, so this checks that both outputs write the same
        // digits for the field in CSV column 1 + 11.
        EXPECT_EQ(json["bus_voltage"].dump(), cells[1 + 11]);
        EXPECT_EQ(json["adcs_gps_time"].dump(), cells[1 + 50]);
    }
    // The sample has 180 records and every one has a JSON line.
    EXPECT_EQ(records, 180);
}

TEST_F(DecodeCliTest, TheReadmeListsTheJsonKeysAsTheProgramDoes)
{
    // --json-keys prints the key table, and the README must contain that exact text.
    const CliResult r = RunCli({"--json-keys"});
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(test::ReadFile(ORVA_SOURCE_DIR "/README.md").find(r.out), std::string::npos)
        << "README.md needs the table that orva-decode --json-keys prints";
}

TEST_F(DecodeCliTest, FromAndToKeepTheRecordsInTheirRange)
{
    // The fixture's frames came at 08:14:05, :15, :25, :35, :45 and :55
    // (and a fraction of a second).
    struct Case {
        std::vector<std::string> range;
        int records;
    };
    // --to covers the whole second, minute or day that it names, while --from starts at the
    // instant it names.
    const std::vector<Case> cases = {
        {{"--from", "2026-12-12 08:14:25", "--to", "2026-12-12 08:14:45"}, 3},  // both edges inside
        {{"--from", "2026-12-12 08:14:26"}, 3},
        {{"--to", "2026-12-12 08:14"}, 6},  // the whole minute
        {{"--to", "2026-12-12"}, 6},  // the whole day
        {{"--from", "2026-12-12 08:15"}, 0},
        {{"--to", "2026-12-11"}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.range;
        args.insert(args.end(), {"--csv", dir.File("range.csv"), kiss});
        const CliResult r = RunCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string csv = test::ReadFile(dir.File("range.csv"));
        EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), c.records + 1) << c.range[1];
    }
    // The record at :25.xxx falls inside --from 08:14:25, so it is the first data row.
    ASSERT_EQ(RunCli({"--from", "2026-12-12 08:14:25", "--csv", dir.File("range.csv"), kiss}).status, 0);
    EXPECT_TRUE(test::ReadFile(dir.File("range.csv")).find("\r\n2026-12-12 08:14:25.") != std::string::npos);
    // A time without a date is a usage error, and so is a --from that lies after its --to.
    EXPECT_EQ(RunCli({"--from", "12:00", kiss}).status, 2);
    EXPECT_EQ(RunCli({"--from", "2026-12-12", "--to", "2026-12-11", kiss}).status, 2);
}

// An 08:14 pass whose SatNOGS times come in other forms: three that read
// as UTC times and three that cannot be read whole.
std::string AwkwardlyTimedPass()
{
    const std::vector<std::string> times = {
        "2026-12-12T08:14:15.5Z", "2026-12-12T08:14:20+00:00", "2026-12-12T08:14:30",
        "2026-12-12 8:14:40",     "2026-12-12 25:14:30",       "2026-12-12 08:14:55;x",
    };
    std::string csv;
    // i-- > 0 counts down from the last index to 0, so the newest line comes first.
    for (std::size_t i = times.size(); i-- > 0;) {  // newest first, as SatNOGS writes
        csv += times[i] + "|";
        // Each line holds the time text, a '|' separator and beacon i as hex bytes; the beacon is
        // built for sample time i.
        for (char byte : samples::SampleBeacon(static_cast<int>(i), samples::SampleTime({}, static_cast<int>(i))))
            AppendByteHex(csv, static_cast<std::uint8_t>(byte));
        csv += "\n";
    }
    return csv;
}

TEST_F(DecodeCliTest, TimesThatCannotBeReadAreOutsideEveryRangeAndNullInJsonLines)
{
    const std::string pass = dir.Write("pass.csv", AwkwardlyTimedPass());
    struct Case {
        std::vector<std::string> range;
        int records;
    };
    const std::vector<Case> cases = {
        {{"--from", "2026-12-12 00:00", "--to", "2026-12-12 00:30"}, 0},  // never midnight
        {{"--from", "2026-12-12 08:14", "--to", "2026-12-12 08:14"}, 3},
        {{"--from", "2026-12-12 08:14:16", "--to", "2026-12-12 08:14:20"}, 1},  // 08:14:15.5 is before
        {{"--to", "2026-12-12"}, 3},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.range;
        args.insert(args.end(), {"--csv", dir.File("range.csv"), pass});
        const CliResult r = RunCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string csv = test::ReadFile(dir.File("range.csv"));
        EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), c.records + 1) << c.range[1];
    }

    ASSERT_EQ(RunCli({"--jsonl", dir.File("pass.jsonl"), pass}).status, 0);
    std::istringstream jsonl(test::ReadFile(dir.File("pass.jsonl")));
    std::vector<nlohmann::json> times;
    for (std::string line; std::getline(jsonl, line);)
        times.push_back(nlohmann::json::parse(line)["time"]);
    // Readable times come out in full ISO form with milliseconds, and unreadable ones come out as
    // null. The records appear in the order 0 to 5, the reverse of the file's newest-first lines.
    EXPECT_EQ(times,
              (std::vector<nlohmann::json>{"2026-12-12T08:14:15.500Z", "2026-12-12T08:14:20.000Z",
                                           "2026-12-12T08:14:30.000Z", nullptr, nullptr, nullptr}));
}

TEST_F(DecodeCliTest, AMillisecondStampJustBeforeMidnightStaysOnItsDay)
{
    // A single record whose millisecond stamp the checks below read as 2026-12-12 23:59:59.600
    // UTC, 0.4 s before midnight.
    const std::string late =
        dir.Write("late.kss", KissMillisecondFrame(1797119999600ull) + KissDataFrame(samples::SampleBeacon(0, {})));
    const CliResult r = RunCli(
        {"--to", "2026-12-12", "--csv", dir.File("late.csv"), "--jsonl", dir.File("late.jsonl"), late});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string csv = test::ReadFile(dir.File("late.csv"));
    // The header plus this one record: --to 2026-12-12 covers the whole day, so the stamp stays on
    // the 12th.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2) << csv.substr(csv.find('\n'));
    EXPECT_NE(csv.find("\r\n2026-12-12 23:59:59.600;"), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(test::ReadFile(dir.File("late.jsonl")))["time"], "2026-12-12T23:59:59.600Z");
    // With a single record, the summary's span starts and ends at the same instant.
    EXPECT_NE(RunCli({late}).out.find("time span: 2026-12-12 23:59:59.600 -> 2026-12-12 23:59:59.600"),
              std::string::npos);
}

TEST_F(DecodeCliTest, StatsAndTheLimitCheck)
{
    // Four comma-separated values per field; the empty ones set nothing.
    const std::string tight = dir.Write("tight.ini", "Bus Voltage = , , , 1\n");  // every record is red
    const std::string loose = dir.Write("loose.ini", "Bus Voltage = 0, 1, 100, 200\nNo Such Field = 1, 2, 3, 4\n");
    const CliResult red = RunCli({"--limits", tight, "--check", kiss});
    // With --check, any record beyond a red limit ends the run with status 3 and a count on
    // standard error.
    EXPECT_EQ(red.status, 3);
    EXPECT_NE(red.err.find("6 of 6 records are beyond a red limit"), std::string::npos) << red.err;
    const CliResult fine = RunCli({"--limits", loose, "--check", kiss});
    EXPECT_EQ(fine.status, 0) << fine.err;
    // A field the file names but the decoder lacks is reported as path:line and is not a failure.
    EXPECT_NE(fine.err.find(loose + ":2: no field \"No Such Field\""), std::string::npos) << fine.err;
    EXPECT_EQ(RunCli({"--limits", tight, kiss}).status, 0);  // without --check: said, not failed
    // --check without --limits is a usage error.
    EXPECT_EQ(RunCli({"--check", kiss}).status, 2);

    const CliResult stats = RunCli({"--stats", "--limits", tight, kiss});
    EXPECT_EQ(stats.status, 0);
    // The value columns are as wide as the sample's widest values need.
    std::istringstream header(stats.out.substr(0, stats.out.find('\n')));
    // istream_iterator splits the header line into its words.
    const std::vector<std::string> heads{std::istream_iterator<std::string>(header), {}};
    EXPECT_EQ(heads,
              (std::vector<std::string>{"field", "unit", "minimum", "maximum", "mean", "last", ">yellow", ">red"}));
    EXPECT_TRUE(stats.out.starts_with("field                 unit  ")) << stats.out;
    // One line per field plus the header.
    EXPECT_EQ(std::count(stats.out.begin(), stats.out.end(), '\n'), kFieldCount + 1);
    EXPECT_NE(stats.out.find("\nBus Voltage           V     "), std::string::npos);
    // The last two columns are the counts beyond yellow and beyond red, and with the tight file
    // all six records are beyond both.
    EXPECT_NE(stats.out.find("        6        6\n"), std::string::npos);  // beyond yellow and red: all six
}

TEST_F(DecodeCliTest, CheckFailsWhenTheLimitsCannotBeUsed)
{
    const std::string fifo = dir.File("limits-pipe.ini");
    // Opening a named pipe for reading would wait for a writer, so the file must be refused by its
    // kind before it is opened.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string missing = dir.File("missing.ini");
    const std::string empty = dir.Write("empty.ini", "");
    const std::string useless = dir.Write("useless.ini", "# nothing but\nWarp Core = 1, 2, 3, 4\n");
    struct Case {
        std::string path;
        std::string message;
    };
    // Each unusable limits file is paired with its message; the missing file gives the system's
    // error text.
    std::vector<Case> cases = {
        {missing, missing + ": No such file or directory"},
        {dir.path(), dir.path() + ": is a directory"},
        {fifo, fifo + ": not a regular file"},
        {empty, empty + ": not one usable limit in it"},
        {useless, useless + ": not one usable limit in it"},
    };
    if (::geteuid() != 0) {  // root reads any file
        const std::string locked = dir.Write("locked.ini", "Bus Voltage = , , , 1\n");
        ::chmod(locked.c_str(), 0);
        // chmod 0 leaves the file unreadable, so opening it fails with the system's permission
        // message.
        cases.push_back({locked, locked + ": Permission denied"});
    }
    for (const Case& c : cases) {
        const CliResult r = RunCli({"--limits", c.path, "--check", kiss});
        EXPECT_EQ(r.status, 1) << c.path << "\n" << r.err;
        EXPECT_NE(r.err.find("orva-decode: " + c.message + "\n"), std::string::npos) << r.err;
    }
    // Without --check a file that sets no limit is only worth a warning.
    const CliResult warned = RunCli({"--limits", useless, kiss});
    EXPECT_EQ(warned.status, 0);
    EXPECT_NE(warned.err.find("warning: " + useless + ": not one usable limit in it"), std::string::npos) << warned.err;

    // However long the file, all of it is read.
    const std::string comments = "# " + std::string(1000, '-') + "\n";
    std::string large;
    while (large.size() <= 3 * 1024 * 1024)
        large += comments;
    const std::string big = dir.Write("big.ini", large + "Bus Voltage = , , , 1\n");
    const CliResult red = RunCli({"--limits", big, "--check", kiss});
    EXPECT_EQ(red.status, 3) << red.err;
    EXPECT_NE(red.err.find("6 of 6 records are beyond a red limit"), std::string::npos) << red.err;
}

TEST_F(DecodeCliTest, ReaderFollowsTheNameUnlessForced)
{
    // The ".KSS" extension in capitals still selects the KISS reader.
    const std::string renamed = dir.Write("frames.KSS", test::ReadFile(kiss));
    EXPECT_NE(RunCli({renamed}).out.find("records:   6"), std::string::npos);
    const std::string kissAsTxt = dir.Write("frames.txt", test::ReadFile(kiss));
    // --kiss makes a ".txt" file read as a KISS log.
    EXPECT_NE(RunCli({"--kiss", kissAsTxt}).out.find("records:   6"), std::string::npos);
}

TEST_F(DecodeCliTest, AFileForcedToTheOtherReaderIsNamedAndFails)
{
    const std::string notes = dir.Write("notes.txt", "# notes\nnot a beacon in sight\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    // A file forced to the reader of the other kind is named and fails with status 1. A file of
    // neither kind only gives the no-frame warning.
    const std::vector<Case> cases = {
        {{"--kiss", satnogs}, 1, "orva-decode: " + satnogs + " looks like a SatNOGS export; drop --kiss\n"},
        {{"--satnogs", kiss}, 1, "orva-decode: " + kiss + " looks like a KISS log; drop --satnogs\n"},
        {{"--kiss", kiss, satnogs}, 1, "orva-decode: " + satnogs + " looks like a SatNOGS export; drop --kiss\n"},
        {{"--kiss", notes}, 0, "orva-decode: warning: " + notes + ": no ORVA-KX frame found\n"},  // neither kind
        {{"--satnogs", notes}, 0, "orva-decode: warning: " + notes + ": no ORVA-KX frame found\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // --csv is put in front so that each case also shows whether an output gets created.
        args.insert(args.begin(), {"--csv", dir.File("out.csv")});
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.status, c.status) << c.args[1];
        EXPECT_EQ(r.err, c.err);
        // The output exists only when the run succeeds, and it is removed so that the next case
        // starts without it.
        EXPECT_EQ(std::filesystem::exists(dir.File("out.csv")), c.status == 0) << c.args[1];
        std::filesystem::remove(dir.File("out.csv"));
    }
}

TEST_F(DecodeCliTest, ExitStatusesAndMessages)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const std::string missing = dir.File("missing.kss");
    // Each case gives the arguments, the exit status, and a fragment that standard error must
    // contain.
    const std::vector<Case> cases = {
        {{}, 2, "no input FILE"},
        {{"--bogus", kiss}, 2, "unknown option --bogus"},
        {{"--kiss", "--satnogs", kiss}, 2, "exclude each other"},
        {{"--record", "2", kiss}, 2, "--record only goes with --tlm"},
        {{"--tlm", dir.File("x.tlm"), "--record", "0", kiss}, 2, "--record needs"},
        {{"--tlm", dir.File("x.tlm"), "--record", "7", kiss}, 2, "there are only 6 records"},
        {{"--csv", kiss}, 2, ""},  // the input is taken as the output's value: no input left
        {{"--connect", "localhost"}, 2, "--connect needs HOST:PORT"},
        {{"--connect", "localhost:0"}, 2, "--connect needs HOST:PORT"},
        {{"--connect", "::1:8001"}, 2, "--connect needs HOST:PORT"},
        {{"--connect", "localhost:8001", kiss}, 2, "takes no FILE"},
        {{"--connect", "localhost:8001", "--reconnect", "-1"}, 2, "--reconnect needs"},
        {{"--log-dir", "/tmp", kiss}, 2, "only go with --connect"},
        {{"--influx", "localhost:8086/write?db=orva", kiss}, 2, "--influx needs an http:// or https:// URL"},
        {{"--influx-token", "t", kiss}, 2, "--influx-token only goes with --influx"},
        {{"--connect", "localhost:8001", "--influx", "127.0.0.1:8086"}, 2, "--influx needs an http:// or https:// URL"},
        // The command-line program of this test sends nothing: no network in it.
        {{"--influx", "http://127.0.0.1:8086/write?db=orva", kiss}, 2, "this build cannot send"},
        {{"--csv"}, 2, "needs a value"},
        {{"--csv", dir.File("a.csv"), "--mag", dir.File("a.csv"), kiss}, 2, "named for two outputs"},
        {{missing}, 1, missing + ": No such file or directory"},
        // A folder stands for its files, the export among them.
        {{"--csv", satnogs, dir.path()}, 1, "is one of the input files"},
        {{"--csv", satnogs, satnogs}, 1, "is one of the input files"},
        {{"--csv", dir.path() + "/./export.csv", satnogs}, 1, "is one of the input files"},
        {{"--csv", dir.File("no/folder/out.csv"), kiss}, 1, "could not be written"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // After all the cases the export still holds what the fixture wrote: no case wrote over it.
    // The lambda rebuilds the fixture's shape.
    EXPECT_EQ(test::ReadFile(satnogs), samples::SampleSatnogsExport([] {
                  samples::SampleShape s;
                  s.frames = 6;
                  return s;
              }()));
}

// Alarms come from live reception only; the options say what they need.
TEST_F(DecodeCliTest, AlarmOptionsGoOnlyWithConnectAndAreChecked)
{
    const std::string limits = dir.Write("limits.ini", "Bus Voltage = 7.0, 7.4, 8.4, 8.6\n");
    const std::string program = dir.Write("alarm.sh", "#!/bin/sh\n");
    // Only the owner's bits are set, and they include execute, so the script counts as an
    // executable file.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The --connect=VALUE form is used here.
    const std::string live = "--connect=localhost:8001";
    const std::string fromFiles = "only go with --connect: records from files raise no alarm";
    // Each case must be a usage error (status 2) with the given message.
    const std::vector<Case> cases = {
        {{"--limits", limits, "--on-alarm", program, kiss}, fromFiles},
        {{"--silence-alarm", "1", kiss}, fromFiles},
        {{"--limits", limits, "--alarm-persist", "2", kiss}, fromFiles},
        {{live, "--silence-alarm", "1", "--on-alarm", limits}, "--on-alarm needs an executable file"},
        {{live, "--silence-alarm", "1", "--on-alarm", dir.path()}, "--on-alarm needs an executable file"},
        {{live, "--silence-alarm", "1", "--on-alarm", program + " --loud"}, "--on-alarm needs an executable file"},
        {{live, "--on-alarm", program}, "--on-alarm needs --limits FILE or --silence-alarm HOURS"},
        {{live, "--alarm-persist", "2"}, "--alarm-persist needs --limits FILE"},
        {{live, "--limits", limits, "--alarm-persist", "0"}, "--alarm-persist needs a number of records"},
        {{live, "--silence-alarm", "0"}, "--silence-alarm needs a number of hours"},
        {{live, "--silence-alarm", "-1"}, "--silence-alarm needs a number of hours"},
        {{live, "--silence-alarm", "1h"}, "--silence-alarm needs a number of hours"},
        {{live, "--limits", limits, "--check"}, "takes no FILE and no file options"},
        {{"--limits", limits, "--notify", "http://127.0.0.1/orva", kiss}, "--notify only go with --connect"},
        {{live, "--notify", "http://127.0.0.1/orva"}, "--notify needs --limits FILE or --silence-alarm HOURS"},
        {{live, "--limits", limits, "--notify", "ntfy.sh/orva"}, "--notify needs an http:// or https:// URL"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Checking stops before any alarm can be raised.
        EXPECT_EQ(r.err.find("ALARM"), std::string::npos) << r.err;
    }
    // --limits alone still counts and checks files, raising no alarm.
    const CliResult counted = RunCli({"--limits", limits, kiss});
    EXPECT_EQ(counted.status, 0) << counted.err;
    EXPECT_EQ(counted.err.find("ALARM"), std::string::npos) << counted.err;

    // Makes dir the working directory for the rest of the test, so "./alarm.sh" resolves to the
    // script.
    const test::WorkingDirectory inside(dir.path());
    const ParsedOptions parsed = ParseDecodeOptions(
        {live, "--limits", limits, "--alarm-persist", "3", "--silence-alarm", "0.0005", "--on-alarm", "./alarm.sh"});
    ASSERT_EQ(parsed.error, "");
    ASSERT_TRUE(parsed.options.receiver);
    const AlarmSettings& alarms = parsed.options.receiver->alarms;
    EXPECT_EQ(alarms.limitsPath, limits);
    EXPECT_EQ(alarms.persist, 3);
    // 0.0005 hours is 1.8 s, which is 1800 ms.
    EXPECT_EQ(alarms.silence, std::chrono::milliseconds{1800});
    EXPECT_EQ(alarms.program, program);  // absolute: the run may change its folder
}

TEST_F(DecodeCliTest, NoOutputOverwritesAFileTheRunReadsOrAnotherOutput)
{
    const std::string limits = dir.Write("L.ini", "Bus Voltage = 7.0, 7.4, 8.4, 8.6\n");
    std::filesystem::create_directory(dir.File("sub"));
    // The symlink is dangling because X does not exist yet. Writing through link-to-X and writing
    // X would reach the same file.
    std::filesystem::create_symlink("X", dir.File("link-to-X"));  // dangling: X is new
    const test::WorkingDirectory inside(dir.path());
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // The first three cases name the limits file in other spellings and fail with status 1. The
    // next four name one output twice and are usage errors with status 2. The last one names an
    // input.
    const std::vector<Case> cases = {
        {{"--limits", "L.ini", "--csv", "L.ini"}, 1, "L.ini: is the --limits file; refusing to overwrite it"},
        {{"--limits", limits, "--jsonl", "./L.ini"}, 1, "./L.ini: is the --limits file"},
        {{"--limits", "sub/../L.ini", "--tlm", limits}, 1, limits + ": is the --limits file"},
        {{"--csv", "X", "--jsonl", "./X"}, 2, "./X: named for two outputs"},
        {{"--csv", "X", "--jsonl", "sub/../X"}, 2, "sub/../X: named for two outputs"},
        {{"--csv", "X", "--mag", dir.File("X")}, 2, dir.File("X") + ": named for two outputs"},
        {{"--csv", "link-to-X", "--frame-log", "X"}, 2, "X: named for two outputs"},
        {{"--csv", "sub/../export.csv"}, 1, "sub/../export.csv: is one of the input files"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The inputs are the absolute fixture log and the export by its name relative to dir.
        args.insert(args.end(), {kiss, "export.csv"});
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.status, c.status) << c.args[1] << " " << c.args[3] << "\n" << r.err;
        EXPECT_NE(r.err.find("orva-decode: " + c.message), std::string::npos) << r.err;
        // X is never created: every refusal comes before any output is written.
        EXPECT_FALSE(std::filesystem::exists(dir.File("X"))) << c.args[1] << " " << c.args[3];
    }
    // The limits file is left as it was written.
    EXPECT_EQ(test::ReadFile(limits), "Bus Voltage = 7.0, 7.4, 8.4, 8.6\n");
}

TEST_F(DecodeCliTest, UnreadableInputWritesNoOutput)
{
    const std::string csv = dir.File("out.csv");
    // One unreadable input fails the run with status 1, before the output file is created.
    EXPECT_EQ(RunCli({"--csv", csv, kiss, dir.File("missing.kss")}).status, 1);
    EXPECT_FALSE(std::filesystem::exists(csv));
}

TEST_F(DecodeCliTest, SidsOptionsAreUsageErrorsUnlessWholeAndValid)
{
    // A complete and valid set of station options; each case below changes one of them.
    const std::vector<std::string> station = {"--connect",   "localhost:8001",
                                              "--sids",      "https://db.example/api/telemetry/",
                                              "--norad-id",  "99999",
                                              "--callsign",  "DL1ABC/p",
                                              "--latitude",  "49.7",
                                              "--longitude", "-8.9"};
    // Replaces the value after an option that is already present, or appends the option, with its
    // value unless that value is empty, which suits flags such as --sids-dry-run.
    auto with = [&](std::string option, std::string value) {
        std::vector<std::string> args = station;
        const auto at = std::find(args.begin(), args.end(), option);
        if (at == args.end()) {
            args.push_back(option);
            if (!value.empty())
                args.push_back(value);
        } else {
            *(at + 1) = value;
        }
        return args;
    };
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {with("--sids", "ftp://db.example/"), "--sids needs an http:// or https:// URL"},
        {with("--sids", "db.example/api"), "--sids needs an http:// or https:// URL"},
        {with("--sids", "https:///api"), "--sids needs an http:// or https:// URL"},
        {with("--norad-id", "0"), "--norad-id needs"},
        {with("--norad-id", "-5"), "--norad-id needs"},
        {with("--norad-id", "12.5"), "--norad-id needs"},
        {with("--callsign", ""), "--callsign needs"},
        {with("--latitude", "90.1"), "--latitude needs degrees from -90 to 90"},
        {with("--latitude", "nan"), "--latitude needs"},
        {with("--latitude", "49,7"), "--latitude needs"},
        {with("--longitude", "-180.5"), "--longitude needs degrees from -180 to 180"},
        {with("--outbox-limit", "0"), "--outbox-limit needs"},
        {{"--connect", "localhost:8001", "--sids", "http://127.0.0.1/x", "--norad-id", "1"}, "--sids needs --norad-id"},
        {{"--connect", "localhost:8001", "--callsign", "X"}, "only go with --sids URL"},
        {{"--connect", "localhost:8001", "--sids-dry-run"}, "only go with --sids URL"},
        {{"--sids", "http://127.0.0.1/x", kiss}, "only go with --connect"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }

    const ParsedOptions parsed = ParseDecodeOptions(with("--outbox-limit", "3"));
    ASSERT_EQ(parsed.error, "");
    ASSERT_TRUE(parsed.options.receiver && parsed.options.receiver->sids);
    const SidsStation& sids = *parsed.options.receiver->sids;
    EXPECT_EQ(sids.url, "https://db.example/api/telemetry/");
    EXPECT_EQ(sids.noradId, 99999);
    EXPECT_EQ(sids.callsign, "DL1ABC/p");
    EXPECT_DOUBLE_EQ(sids.latitude, 49.7);
    EXPECT_DOUBLE_EQ(sids.longitude, -8.9);
    EXPECT_FALSE(parsed.options.receiver->sidsDryRun);
    // --outbox-limit is in MiB: 3 << 20 is 3145728 bytes. The default below is 512 MiB.
    EXPECT_EQ(parsed.options.receiver->outboxLimitBytes, 3u << 20);
    EXPECT_TRUE(ParseDecodeOptions(with("--sids-dry-run", "")).options.receiver->sidsDryRun);
    EXPECT_EQ(ParseDecodeOptions(station).options.receiver->outboxLimitBytes, 512u << 20);
}

// Every forwarder keeps an outbox, so the limit goes with any of them.
TEST_F(DecodeCliTest, TheOutboxLimitGoesWithEveryForwarderAndOnlyWithOne)
{
    // Every case starts from --connect with a 3 MiB outbox limit.
    const std::vector<std::string> connect = {"--connect", "localhost:8001", "--outbox-limit", "3"};
    const auto plus = [&](std::vector<std::string> more) {
        std::vector<std::string> args = connect;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    // Each of the three forwarders accepts the limit: InfluxDB, --notify and SiDS.
    for (const auto& args : {plus({"--influx", "http://127.0.0.1:8086/write?db=orva"}),
                             plus({"--limits", "limits.ini", "--notify", "http://127.0.0.1/alarms"}),
                             plus({"--sids", "http://127.0.0.1/x", "--norad-id", "1", "--callsign", "X", "--latitude",
                                   "1", "--longitude", "2"})}) {
        const ParsedOptions parsed = ParseDecodeOptions(args);
        ASSERT_EQ(parsed.error, "") << args.back();
        EXPECT_EQ(parsed.options.receiver->outboxLimitBytes, 3u << 20) << args.back();
    }
    // With no forwarder, or with SiDS only in dry-run, the limit is refused.
    for (const auto& args : {connect,
                             plus({"--sids", "http://127.0.0.1/x", "--norad-id", "1", "--callsign", "X", "--latitude",
                                   "1", "--longitude", "2", "--sids-dry-run"})})
        EXPECT_EQ(ParseDecodeOptions(args).error, "--outbox-limit only goes with --sids, --influx or --notify");
}

// --callsign names the SiDS source and tags the InfluxDB points, with
// either or both forwarders.
TEST_F(DecodeCliTest, TheCallsignTagsTheInfluxPointsWithOrWithoutSids)
{
    const std::string influx = "http://127.0.0.1:8086/write?db=orva";
    const ParsedOptions live = ParseDecodeOptions(
        {"--connect", "localhost:8001", "--influx", influx, "--callsign", "DL1ABC"});
    ASSERT_EQ(live.error, "");
    ASSERT_TRUE(live.options.receiver && live.options.receiver->influx);
    EXPECT_EQ(live.options.receiver->influx->url, influx);
    // Without --sids, the callsign still tags the InfluxDB points.
    EXPECT_EQ(live.options.receiver->influxStation, "DL1ABC");
    EXPECT_FALSE(live.options.receiver->sids);

    const ParsedOptions both = ParseDecodeOptions({"--connect", "localhost:8001", "--influx", influx, "--sids",
                                                   "https://db.example/api/telemetry/", "--norad-id", "99999",
                                                   "--callsign", "DL1ABC", "--latitude", "1", "--longitude", "2"});
    ASSERT_EQ(both.error, "");
    ASSERT_TRUE(both.options.receiver->sids);
    EXPECT_EQ(both.options.receiver->sids->callsign, "DL1ABC");
    EXPECT_EQ(both.options.receiver->influxStation, "DL1ABC");

    // When reading files, --influx with --callsign parses and puts the tag in the batch options.
    const ParsedOptions files = ParseDecodeOptions({"--influx", influx, "--callsign", "DL1ABC", "day.kss"});
    ASSERT_EQ(files.error, "");
    EXPECT_EQ(files.options.batch.influxStation, "DL1ABC");
}

TEST_F(DecodeCliTest, HttpTakesAPortOrAnAddressAndAPortWithConnectOnly)
{
    const auto http = [](const std::string& value) {
        return ParseDecodeOptions({"--connect", "localhost:8001", "--http", value});
    };
    struct Listen {
        std::string value;
        std::string address;
        int port;
    };
    // A bare port listens on 127.0.0.1. An IPv6 address goes in brackets, and the brackets are
    // dropped. Port 0 is accepted.
    for (const Listen& c : std::vector<Listen>{{"9100", "127.0.0.1", 9100},
                                               {"0", "127.0.0.1", 0},
                                               {"0.0.0.0:9100", "0.0.0.0", 9100},
                                               {"192.0.2.7:65535", "192.0.2.7", 65535},
                                               {"[::1]:9100", "::1", 9100},
                                               {"[::]:0", "::", 0}}) {
        const ParsedOptions parsed = http(c.value);
        ASSERT_EQ(parsed.error, "") << c.value;
        ASSERT_TRUE(parsed.options.http) << c.value;
        EXPECT_EQ(parsed.options.http->address, c.address) << c.value;
        EXPECT_EQ(parsed.options.http->port, c.port) << c.value;
    }
    // Rejected values: empty, not a number, out of range, a missing address or port, an IPv6
    // address without brackets, and trailing text.
    for (const std::string wrong : {"", "x", "-1", "65536", "127.0.0.1:", ":9100", "::1:9100", "[::1]", "9100x"})
        EXPECT_NE(http(wrong).error.find("--http needs [ADDR:]PORT"), std::string::npos) << wrong;
    // Without --http, no HTTP listener is set.
    EXPECT_FALSE(ParseDecodeOptions({"--connect", "localhost:8001"}).options.http);
    // With file inputs, --http is a usage error, even for an empty file.
    const CliResult files = RunCli({"--http", "9100", dir.Write("a.kss", "")});
    EXPECT_EQ(files.status, 2);
    EXPECT_NE(files.err.find("--http only goes with --connect"), std::string::npos) << files.err;
}

TEST_F(DecodeCliTest, HelpAndVersion)
{
    const CliResult help = RunCli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: orva-decode"), std::string::npos);
    // Where --connect puts the day's logs without --log-dir.
    for (const char* rule : {"LOG_DIR in the window's conf.ini", "under /usr", "$XDG_DATA_HOME/orva-decoder",
                             "--sids URL", "--norad-id N", "--callsign CALL", "--latitude DEG", "--longitude DEG",
                             "--sids-dry-run", "--outbox-limit MB", "--on-alarm PROGRAM", "--silence-alarm HOURS",
                             "--alarm-persist N", "ORVA_ALARM_FIELD", "--http [ADDR:]PORT", "reverse proxy with TLS"})
        EXPECT_NE(help.out.find(rule), std::string::npos) << rule;
    const CliResult version = RunCli({"--version"});
    EXPECT_EQ(version.status, 0);
    // ORVA_VERSION comes from the build, so the version line tracks it.
    EXPECT_EQ(version.out, std::string("orva-decode ") + ORVA_VERSION + "\n");
}

TEST_F(DecodeCliTest, TlmOfAnEmptyLoadShowsTheEmptyGrid)
{
    const std::string empty = dir.Write("empty.kss", "");
    const std::string tlm = dir.File("empty.tlm");
    // An empty input still writes the report, with its grid left empty.
    ASSERT_EQ(RunCli({"--tlm", tlm, empty}).status, 0);
    const std::string text = test::ReadFile(tlm);
    EXPECT_NE(text.find("=\r\n\r\n\r\n\r\nSystem Mode:  \r\n"), std::string::npos);
}

TEST_F(DecodeCliTest, UnknownStateCodesShowTheEmptyText)
{
    // System Mode 3 has no state text; the report shows nothing there.
    std::string payload(272, '\0');
    // Only this byte is set; every other byte is zero, so the other states show their zero texts,
    // such as DISABLED.
    payload[50] = 3;
    const std::string file = dir.Write("odd.kss",
                                       KissTimestampFrame("2022-08-18 12:30:45.250 UTC") + KissDataFrame(payload));
    const std::string tlm = dir.File("odd.tlm");
    ASSERT_EQ(RunCli({"--tlm", tlm, file}).status, 0);
    EXPECT_NE(test::ReadFile(tlm).find("\r\nSystem Mode:  \r\nSBAND Sync State: DISABLED \r\n"), std::string::npos);
}

TEST_F(DecodeCliTest, RandomBytesUnderEitherNameDecodeToNothing)
{
    std::string noise;
    std::uint32_t state = 12345;
    // A linear congruential generator with a fixed seed, taking the top byte of each state, gives
    // the same 1 MiB of noise on every run.
    for (int i = 0; i < 1 << 20; ++i) {
        state = state * 1664525u + 1013904223u;
        noise += static_cast<char>(state >> 24);
    }
    // Each name selects a different reader, and neither reader may fail on noise.
    for (const char* name : {"noise.kss", "noise.csv"}) {
        const std::string file = dir.Write(name, noise);
        const CliResult r = RunCli({"--csv", dir.File("out.csv"), file});
        EXPECT_EQ(r.status, 0) << r.err;
        // The input file is left untouched.
        EXPECT_EQ(test::ReadFile(file), noise);
    }
}

TEST_F(DecodeCliTest, DevicesAndPipesAreRefusedWithAReason)
{
    const std::string fifo = dir.File("pipe.kss");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/dev/zero", "/dev/zero: not a regular file"}, {fifo, fifo + ": not a regular file"},  // and does not hang
    };
    for (const auto& [input, message] : cases) {
        const CliResult r = RunCli({"--csv", dir.File("out.csv"), input});
        EXPECT_EQ(r.status, 1) << input;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.File("out.csv")));
    }
}

}  // namespace
}  // namespace orva

namespace orva {
namespace {

// Splits text on '\n' and drops the '\r' of a CRLF line end, so CRLF and LF outputs are compared
// line by line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.back() == '\r' ? line.substr(0, line.size() - 1) : line);
    return lines;
}

// The bundled sample is three passes of 60 frames.
TEST_F(DecodeCliTest, PassesWithLimitsAsLinesAndAsATable)
{
    const std::string sample = ORVA_SOURCE_DIR "/examples/2026-12-12_orva.kss";
    const std::string limits = ORVA_SOURCE_DIR "/examples/limits.ini";
    const std::string table = dir.File("passes.csv");
    // --passes prints the pass table on standard output, and --passes-csv writes it as CSV.
    const CliResult r = RunCli({"--passes", "--passes-csv", table, "--limits", limits, sample});
    ASSERT_EQ(r.status, 0) << r.err;

    const std::vector<std::string> lines = Lines(r.out);
    // The header plus one line for each of the three passes.
    ASSERT_EQ(lines.size(), 4u) << r.out;
    EXPECT_EQ(lines[0].substr(0, 30), "pass  start (UTC)          end");
    const char* starts[] = {"2026-12-12 08:14:05", "2026-12-12 09:49:05", "2026-12-12 11:24:05"};
    int red = 0;
    for (int p = 0; p < 3; ++p) {
        // Whitespace splits each row: words 1 and 2 are the start date and time, word 6 is the
        // frame count, and the last word is the red count.
        std::istringstream fields(lines[static_cast<std::size_t>(p) + 1]);
        std::vector<std::string> words;
        for (std::string word; fields >> word;)
            words.push_back(word);
        ASSERT_GE(words.size(), 8u);
        EXPECT_EQ(words[0], std::to_string(p + 1));
        EXPECT_EQ(words[1] + " " + words[2], starts[p]);
        EXPECT_EQ(words[6], "60");  // frames
        red += std::stoi(words.back());
    }
    // The red counts of the passes add up to the run's own count.
    EXPECT_NE(r.err.find(std::to_string(red) + " of 180 records are beyond a red limit"), std::string::npos) << r.err;

    const std::vector<std::string> rows = Lines(test::ReadFile(table));
    ASSERT_EQ(rows.size(), 4u);
    // The CSV header has min and max columns per field with the unit in brackets, and it ends with
    // the two limit counts.
    EXPECT_EQ(rows[0].substr(0, 23), "pass,start,end,frames,d");
    EXPECT_NE(rows[0].find("bus_voltage_min [V],bus_voltage_max [V]"), std::string::npos);
    EXPECT_EQ(rows[0].substr(rows[0].size() - 40), "records_beyond_yellow,records_beyond_red");
    // The CSV writes times in ISO form with milliseconds and "Z".
    EXPECT_EQ(rows[1].substr(0, 55), "1,2026-12-12T08:14:05.000Z,2026-12-12T08:23:55.083Z,60,");
}

}  // namespace
}  // namespace orva

namespace orva {
namespace {

// Our own logs of the month and the SatNOGS archive folder, both heard the
// same beacons: one table row per beacon, not one per upload.
TEST(DecodeCliArchive, OurLogsAndAnArchiveFolderGiveOneRowPerBeacon)
{
    test::TempDir dir;
    samples::SampleShape day1;
    // Day 1 has 70 beacons, and day 2 has 40 beacons starting one day later.
    day1.frames = 70;
    samples::SampleShape day2 = day1;
    day2.frames = 40;
    day2.start += std::chrono::days(1);
    const std::string log1 = dir.Write("2026-12-12_orva.kss", samples::SampleKissLog(day1));
    const std::string log2 = dir.Write("2026-12-13_orva.kss", samples::SampleKissLog(day2));
    std::filesystem::create_directory(dir.File("archive"));
    // Each archive day file lists the same beacons as uploads from several stations, so the
    // archive holds more than one row per beacon.
    dir.Write("archive/2026-12-12_satnogs.csv", test::ArchiveDayFile(day1, {"DL1ABC", "OK2XY", "F4KLM"}));
    // The mixed-case ".Csv" extension is still read.
    dir.Write("archive/2026-12-13_satnogs.Csv", test::ArchiveDayFile(day2, {"OK2XY", "W1AW", "DL1ABC"}));
    // The state file and the dot-named day file must not be read as inputs: if they were, day 3's
    // 5 beacons would change the counts below.
    dir.Write("archive/.fetch-state", "2026-12-13\n");
    samples::SampleShape day3 = day1;
    day3.frames = 5;
    day3.start += std::chrono::days(2);
    dir.Write("archive/.2026-12-14_satnogs.csv", test::ArchiveDayFile(day3, {"W1AW"}));  // a fetch under way

    // Runs the program with a table output and our callsign, checks that the run succeeds with
    // nothing on standard error, and returns the number of lines in the table.
    const auto rows = [&](std::vector<std::string> inputs) {
        std::vector<std::string> args = {"--table", dir.File("t.csv"), "--callsign", "OWN"};
        args.insert(args.end(), inputs.begin(), inputs.end());
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return test::Count(test::ReadFile(dir.File("t.csv")), "\n");
    };
    const std::size_t ours = rows({log1, log2});
    // The archive alone gives as many rows as our logs, and so do both together, in either order.
    EXPECT_EQ(rows({dir.File("archive")}), ours);
    EXPECT_EQ(rows({log1, log2, dir.File("archive")}), ours);
    EXPECT_EQ(rows({dir.File("archive"), log2, log1}), ours);
    // Day 1 alone has 70 rows, and adding day 2's 40 gives the total of 110.
    EXPECT_EQ(rows({log1}) + 40, ours);  // not a count that can come out of a wrong merge

    const CliResult summary = RunCli({"--callsign", "OWN", log1, log2, dir.File("archive")});
    // Four files count: the two logs and the two archive day files, with the dot-named files left
    // out.
    EXPECT_NE(summary.out.find("files:     4"), std::string::npos) << summary.out;
    EXPECT_NE(summary.out.find("frames:    440"), std::string::npos) << summary.out;
    // The 110 records are 70 + 40 beacons after merging, though more frames were read.
    EXPECT_NE(summary.out.find("records:   110"), std::string::npos) << summary.out;
}

TEST(DecodeCliArchive, CallsignNamesOurStationWhenReadingFiles)
{
    // When reading files, --callsign sets ownStation; without it, ownStation stays empty.
    const ParsedOptions parsed = ParseDecodeOptions({"--callsign", "DL1ABC", "a.kss"});
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.ownStation, "DL1ABC");
    EXPECT_EQ(ParseDecodeOptions({"a.kss"}).options.ownStation, "");
}

}  // namespace
}  // namespace orva
