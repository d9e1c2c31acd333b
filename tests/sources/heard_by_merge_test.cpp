/*
 * Checks that beacons heard by several stations become one record listing them all, and how
 * folders and paths turn into an ordered file list. Upload and Export build SatNOGS export text:
 * "time|HEX||observer" lines, newest first. KissLog builds our own station's log. Each decoded
 * beacon carries a mark from test::MarkedBeacon as its first value, so ExpectRecords can tell
 * records apart by time, mark and heardBy. In every merge test, a HeardByMerge wraps a
 * test::DecodedFrames and is handed to a reader; the records are checked only after
 * merge.Finish().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "decoder/hex_text.h"
#include "sources/heard_by_merge.h"
#include "sources/input_paths.h"
#include "sources/kiss_framing.h"
#include "sources/open_files.h"
#include "sources/satnogs_csv_reader.h"
#include "tests/support/decoded_frames.h"
#include "tests/support/marked_beacon.h"
#include "tests/support/temp_dir.h"

namespace orva {
namespace {

std::string HexOf(const std::string& payload, bool upper)
{
    // Each byte is appended as hex, then the whole text is forced to one case, so a case can mix
    // upper- and lower-case uploads of the same beacon.
    std::string hex;
    for (const char c : payload)
        AppendByteHex(hex, static_cast<std::uint8_t>(c));
    if (upper)
        std::transform(hex.begin(), hex.end(), hex.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    else
        std::transform(hex.begin(), hex.end(), hex.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return hex;
}

// An upload as newer exports write it, "time|HEX||observer"; the
// observer left out gives the older "time|HEX".
std::string Upload(const std::string& time, int mark, const std::string& observer, bool upperHex = false)
{
    const std::string line = time + "|" + HexOf(test::MarkedBeacon(mark), upperHex);
    // An empty observer gives the older two-field line with no "||".
    return observer.empty() ? line : line + "||" + observer;
}

// An export holds its uploads newest first.
std::string Export(std::vector<std::string> oldestFirst)
{
    std::string text;
    // Walking oldestFirst in reverse writes the newest upload first, as an export holds them, each
    // line ending in "\r\n".
    for (auto line = oldestFirst.rbegin(); line != oldestFirst.rend(); ++line)
        text += *line + "\r\n";
    return text;
}

struct Expected {
    std::string time;
    int mark;
    std::vector<std::string> heardBy;
};

void ExpectRecords(const test::DecodedFrames& decoded, const std::vector<Expected>& expected)
{
    // The size is asserted first so a short result stops the test before the loop indexes past it.
    // Messages count records from 1.
    ASSERT_EQ(decoded.records.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TelemetryRecord& record = decoded.records[i];
        EXPECT_EQ(record.rxTimestamp, expected[i].time) << "record " << i + 1;
        EXPECT_EQ(record.values[0], expected[i].mark) << "record " << i + 1;
        EXPECT_EQ(record.heardBy, expected[i].heardBy) << "record " << i + 1;
    }
}

// Every time in these tests falls on one fixed day; T adds that day to a clock time.
std::string T(const std::string& clock) { return "2026-12-12 " + clock; }

TEST(HeardByMerge, UploadsOfTheSameBeaconBecomeOneRecord)
{
    struct Case {
        const char* name;
        std::vector<std::string> uploads;  // oldest first
        std::vector<Expected> records;
    };
    // From these cases: uploads of the same bytes that start no more than a few seconds after the
    // first upload join it (4.5 s does, 6 s does not). The record keeps the earliest upload's time
    // and lists observers in upload order. In the third case, the one at 08:00:08 is only 4 s
    // after 08:00:04, but 8 s after 08:00:00, so it starts a new record. A station already listed
    // starts a new record too.
    const std::vector<Case> cases = {
        {"three stations, lines apart, hex in either case",
         {Upload(T("08:00:00"), 1, "DL1ABC"), Upload(T("08:00:01"), 2, "W1AW"), Upload(T("08:00:03"), 1, "OK2XY", true),
          Upload(T("08:00:04"), 2, "K1XYZ"), Upload(T("08:00:04.500"), 1, "F4KLM")},
         {{T("08:00:00"), 1, {"DL1ABC", "OK2XY", "F4KLM"}}, {T("08:00:01"), 2, {"W1AW", "K1XYZ"}}}},
        {"six seconds apart are two beacons",
         {Upload(T("08:00:00"), 1, "DL1ABC"), Upload(T("08:00:06"), 1, "OK2XY")},
         {{T("08:00:00"), 1, {"DL1ABC"}}, {T("08:00:06"), 1, {"OK2XY"}}}},
        {"the window starts at the earliest upload, not the last",
         {Upload(T("08:00:00"), 1, "A"), Upload(T("08:00:04"), 1, "B"), Upload(T("08:00:08"), 1, "C")},
         {{T("08:00:00"), 1, {"A", "B"}}, {T("08:00:08"), 1, {"C"}}}},
        {"an upload without an observer adds nobody",
         {Upload(T("08:00:00"), 1, ""), Upload(T("08:00:02"), 1, "B"),
          T("08:00:10") + "|" + HexOf(test::MarkedBeacon(2), false) + "||", Upload(T("08:00:11"), 2, "C")},
         {{T("08:00:00"), 1, {"B"}}, {T("08:00:10"), 2, {"C"}}}},
        {"one station's uploads of one file stay apart, as they always were",
         {Upload(T("08:00:00"), 1, "A"), Upload(T("08:00:01"), 1, "B"), Upload(T("08:00:02"), 1, "A")},
         {{T("08:00:00"), 1, {"A", "B"}}, {T("08:00:02"), 1, {"A"}}}},
        {"other beacons are no uploads of it",
         {Upload(T("08:00:00"), 1, "A"), Upload(T("08:00:00"), 2, "A"), Upload(T("08:00:00"), 3, "B")},
         {{T("08:00:00"), 1, {"A"}}, {T("08:00:00"), 2, {"A"}}, {T("08:00:00"), 3, {"B"}}}},
    };
    // Each case gets a fresh DecodedFrames and merge, so no record or window carries over between
    // cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::DecodedFrames decoded;
        HeardByMerge merge(decoded);
        ReadSatnogsBytes(Export(c.uploads), merge);
        merge.Finish();
        ExpectRecords(decoded, c.records);
    }
}

TEST(HeardByMerge, NeighbouringLinesOfOneFrameKeepEveryObserver)
{
    // The same time and frame on neighbouring lines, from two stations: the
    // frame log still says one entry, and the beacon was heard by both.
    const std::string hex = HexOf(test::MarkedBeacon(1), false);
    // The second line puts B after a single bar, not "||", and B is still read as an observer. Two
    // lines are read, and duplicate removal leaves one, as the frame log reports.
    const std::string csv = T("08:00:00") + "|" + hex + "||A\r\n" + T("08:00:00") + "|" + hex + "|B\r\n";
    test::DecodedFrames decoded;
    HeardByMerge merge(decoded);
    ReadSatnogsBytes(csv, merge);
    merge.Finish();
    ExpectRecords(decoded, {{T("08:00:00"), 1, {"A", "B"}}});
    ASSERT_GE(decoded.frameLog.size(), 2u);
    EXPECT_EQ(decoded.frameLog[0], "records from SatNOGS: 2");
    EXPECT_EQ(decoded.frameLog[1], "after removing duplicates: 1");
}

std::string KissLog(const std::vector<std::pair<std::string, int>>& frames)
{
    std::string log;
    for (const auto& [time, mark] : frames) {
        // An empty time writes no timestamp frame, so that data frame takes the last time the
        // reader saw.
        if (!time.empty())
            log += KissTimestampFrame(time);
        log += KissDataFrame(test::MarkedBeacon(mark));
    }
    return log;
}

// Our own log of the day and an archive's day file: one record per beacon,
// in time order, heard by us and by the SatNOGS stations.
TEST(HeardByMerge, OurLogAndTheArchiveOfTheSameDayGiveOneRecordPerBeacon)
{
    test::TempDir dir;
    dir.Write("2026-12-12_orva.kss",
              KissLog({{T("08:00:01.000 UTC"), 1}, {T("08:00:11.000 UTC"), 2}, {T("08:00:21.000 UTC"), 3}}));
    dir.Write("2026-12-12_satnogs.csv",
              Export({Upload(T("08:00:00"), 1, "A"), Upload(T("08:00:02"), 1, "B"), Upload(T("08:00:12"), 2, "A"),
                      Upload(T("08:00:15"), 4, "A")}));
    // The result must be the same whether or not the merge is told beforehand which files will
    // come.
    for (const bool expected : {false, true}) {
        SCOPED_TRACE(expected ? "files expected" : "files not expected");
        // ExpandInputs on the folder lists the day's KISS log and the export. FileReading names
        // our station "OWN" in heardBy for the KISS frames.
        const InputPaths inputs = ExpandInputs({dir.path()});
        test::DecodedFrames decoded;
        HeardByMerge merge(decoded);
        if (expected)
            merge.ExpectFiles(inputs.files);
        FileReading reading(merge, "OWN");
        for (const std::string& path : inputs.files)
            reading.Read(path, SourceKindForPath(path));
        merge.Finish();
        // Seven beacons are read: three from the log and four uploads. Three of them join an
        // earlier one: OWN at :01 and B at :02 join A's mark 1 at :00, and A at :12 joins OWN's
        // mark 2 at :11. That leaves four records, sorted by time across both files. A record led
        // by our own frame keeps its full " UTC" time text.
        EXPECT_EQ(reading.counts().beacons, 7);
        ASSERT_FALSE(decoded.frameLog.empty());
        EXPECT_EQ(decoded.frameLog.back(), "uploads of a beacon already taken: 3");
        ExpectRecords(decoded,
                      {{T("08:00:00"), 1, {"A", "OWN", "B"}},
                       {T("08:00:11.000 UTC"), 2, {"OWN", "A"}},
                       {T("08:00:15"), 4, {"A"}},
                       {T("08:00:21.000 UTC"), 3, {"OWN"}}});
    }
}

TEST(HeardByMerge, APairAcrossMidnightIsOneRecord)
{
    test::TempDir dir;
    // The export of the earlier day ends at 23:59:58. The next day's uploads of mark 1 at 00:00:02
    // and 00:00:03, and our frame at 00:00:01.500, fall in that upload's window across the change
    // of day.
    dir.Write("2026-12-12_satnogs.csv", Export({Upload(T("23:59:50"), 2, "C"), Upload(T("23:59:58"), 1, "A")}));
    dir.Write("2026-12-13_satnogs.csv",
              Export({Upload("2026-12-13 00:00:02", 1, "B"), Upload("2026-12-13 00:00:03", 1, "A"),
                      Upload("2026-12-13 00:00:30", 1, "C")}));
    dir.Write("2026-12-13_orva.kss", KissLog({{"2026-12-13 00:00:01.500 UTC", 1}}));
    const InputPaths inputs = ExpandInputs({dir.path()});
    test::DecodedFrames decoded;
    HeardByMerge merge(decoded);
    merge.ExpectFiles(inputs.files);
    FileReading reading(merge, "OWN");
    for (const std::string& path : inputs.files)
        reading.Read(path, SourceKindForPath(path));
    merge.Finish();
    // A's second upload comes from the other file, five seconds after its first. It makes no
    // record of its own and is not listed twice, unlike the same station twice in one file. C at
    // 00:00:30 is far outside the window, so it stands alone.
    ExpectRecords(decoded,
                  {{T("23:59:50"), 2, {"C"}},
                   {T("23:59:58"), 1, {"A", "OWN", "B"}},
                   {"2026-12-13 00:00:30", 1, {"C"}}});
}

// A log whose times cannot be read still loads: its beacons are never
// merged and keep their place among the others.
TEST(HeardByMerge, BeaconsWithoutAReadableTimeAreNeverMergedAndKeepTheirPlace)
{
    test::TempDir dir;
    // The second log goes on with the first one's last time until it has its own.
    const std::string a =
        dir.Write("a.kss",
                  KissLog({{"", 1}, {"", 1}, {T("08:00:00.000 UTC"), 2}, {"not a time at all, but it says UTC", 1}}));
    const std::string b = dir.Write("b.kss", KissLog({{"", 1}, {T("08:00:01.000 UTC"), 2}, {"", 1}}));
    test::DecodedFrames decoded;
    HeardByMerge merge(decoded);
    FileReading reading(merge, "OWN");
    reading.Read(a, SourceKind::Kiss);
    reading.Read(b, SourceKind::Kiss);
    merge.Finish();
    std::vector<double> marks;
    for (const TelemetryRecord& record : decoded.records) {
        marks.push_back(record.values[0]);
        EXPECT_EQ(record.heardBy, std::vector<std::string>{"OWN"});
    }
    // The two at 08:00:00 and 08:00:01 became one; the unreadable ones stay as they came.
    EXPECT_EQ(marks, (std::vector<double>{1, 1, 2, 1, 1, 1}));
    ASSERT_EQ(decoded.records.size(), 6u);
    EXPECT_EQ(decoded.records[2].rxTimestamp, T("08:00:00.000 UTC"));
    EXPECT_EQ(decoded.records[5].rxTimestamp, T("08:00:01.000 UTC"));
}

// Two frames of one log with the same bytes and time (a test's fixture, a
// modem that decoded a frame twice) stay two records, as they always were.
TEST(HeardByMerge, OneLogsSameFramesStayApart)
{
    for (const std::string station : {"", "OWN"}) {
        SCOPED_TRACE(station);
        // One timestamp frame, then three more frames on the same time; the two later copies of
        // mark 1 stay separate records, whether or not the reader names a station.
        const std::string log = KissLog({{T("08:00:00.000 UTC"), 1}, {"", 1}, {"", 2}, {"", 1}});
        test::DecodedFrames decoded;
        HeardByMerge merge(decoded);
        MemoryBytes bytes(log);
        KissLogReader(station).Read(bytes, merge);
        merge.Finish();
        ASSERT_EQ(decoded.records.size(), 4u);
        EXPECT_EQ(decoded.records[3].values[0], 1);
    }
}

TEST(InputPaths, AFolderStandsForItsLogsAndExportsByDay)
{
    test::TempDir dir;
    // The expected list drops names starting with a dot, the .txt file and the subfolder's
    // content. It keeps export.csv, which has no day, first, then the day files by day. The
    // extension's letter case does not matter.
    for (const char* name : {"2026-12-12_satnogs.CSV", "2026-12-11_orva.KSS", "2026-12-11_satnogs.csv", "notes.txt",
                             ".2026-12-10_satnogs.csv.part", ".fetch-state", ".hidden.csv", "export.csv"})
        dir.Write(name, "x");
    std::filesystem::create_directory(dir.File("2026-12-09"));
    dir.Write("2026-12-09/2026-12-09_satnogs.csv", "x");
    const InputPaths inputs = ExpandInputs({dir.path()});
    EXPECT_TRUE(inputs.failures.empty());
    EXPECT_EQ(inputs.files,
              (std::vector<std::string>{dir.File("export.csv"), dir.File("2026-12-11_orva.KSS"),
                                        dir.File("2026-12-11_satnogs.csv"), dir.File("2026-12-12_satnogs.CSV")}));
}

TEST(InputPaths, FilesNamedByADayAreReadDayByDayAndOthersKeepTheirPlace)
{
    test::TempDir dir;
    const std::string empty = dir.File("empty");
    std::filesystem::create_directory(empty);
    // The three day-named paths are sorted by day among the slots they hold (first, third and
    // fourth), while the rest keep their slots. "2026-12-11x.csv" and "2026-12-112_orva.kss" do
    // not count as named by a day. The empty folder yields no file and is reported in
    // emptyFolders.
    const InputPaths inputs = ExpandInputs({"2026-12-12_orva.kss", "mine.kss", "2026-12-11_orva.kss",
                                            "b/2026-12-12_satnogs.csv", "2026-12-11x.csv", empty,
                                            "2026-12-112_orva.kss"});
    EXPECT_EQ(inputs.files,
              (std::vector<std::string>{"2026-12-11_orva.kss", "mine.kss", "2026-12-12_orva.kss",
                                        "b/2026-12-12_satnogs.csv", "2026-12-11x.csv", "2026-12-112_orva.kss"}));
    EXPECT_EQ(inputs.emptyFolders, std::vector<std::string>{empty});
    EXPECT_EQ(DayOfFileName("/data/2026-12-12_orva.kss"), "2026-12-12");
    EXPECT_EQ(DayOfFileName("2026-12-12"), "2026-12-12");
    // Only the file name is searched for a day, not a folder above it, and the month must have two
    // digits.
    EXPECT_EQ(DayOfFileName("/2026-12-12/orva.kss"), std::nullopt);
    EXPECT_EQ(DayOfFileName("2026-1-12_orva.kss"), std::nullopt);
}

}  // namespace
}  // namespace orva
