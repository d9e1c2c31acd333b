/*
 * Checks how the SatNOGS CSV reader turns export lines into telemetry records and a frame log.
 * Each line is a time, a bar and the frame in hex, possibly followed by more bar-separated
 * columns. Exports list the newest line first, and the reader yields records oldest first. The
 * frame log opens with the count of lines with text, the count after neighbouring duplicates merge
 * and an empty line, then one line per kept frame. Load resets `decoded` and reads a string, and
 * marks() lists each record's first value, which follows the line's mark.
 */
#include <gtest/gtest.h>

#include "decoder/hex_text.h"
#include "examples/beacon_builder.h"
#include "examples/sample_data.h"
#include "sources/open_files.h"
#include "sources/satnogs_csv_reader.h"
#include "tests/support/decoded_frames.h"
#include "tests/support/temp_dir.h"

namespace orva {
namespace {

using samples::BeaconBuilder;

std::string HexOf(const std::string& payload)
{
    std::string hex;
    for (char c : payload)
        AppendByteHex(hex, static_cast<std::uint8_t>(c));
    return hex;
}

std::string BeaconHex(int mark)
{
    BeaconBuilder b;
    // Byte 51 carries the mark and byte 272 is set to 0xAB; the hex has 544 digits, so byte 272 is
    // the last and its two digits end the string.
    b.U8(51, static_cast<unsigned>(mark)).U8(272, 0xAB);
    return HexOf(b.payload());
}

std::string Line(int second, int mark)
{
    // Pads the second to two digits, so Line(3, 3) starts with "2022-08-18 12:30:03".
    return "2022-08-18 12:30:" + std::string(second < 10 ? "0" : "") + std::to_string(second) + "|" + BeaconHex(mark);
}

class SatnogsReaderTest : public ::testing::Test {
protected:
    // Every load reads afresh.
    void Load(const std::string& content)
    {
        // Resetting first keeps one case's records and log lines out of the next.
        decoded = {};
        ReadSatnogsBytes(content, decoded);
    }
    std::int32_t count() const { return static_cast<std::int32_t>(decoded.records.size()); }
    // Records are numbered from one, as marks() shows by running n from 1 to count().
    const TelemetryRecord& record(int n) const { return decoded.record(static_cast<std::size_t>(n)); }
    std::vector<double> marks() const
    {
        std::vector<double> m;
        for (int n = 1; n <= count(); ++n)
            m.push_back(record(n).values[0]);
        return m;
    }

    test::DecodedFrames decoded;
};

TEST_F(SatnogsReaderTest, LinesAreDecodedFromTheLastToTheFirst)
{
    Load(Line(3, 3) + "\r\n" + Line(2, 2) + "\r\n" + Line(1, 1) + "\r\n");
    EXPECT_EQ(record(1).rxTimestamp, "2022-08-18 12:30:01");
    // Entries 0 and 1 hold the counts and entry 2 is the blank line before the frames. Entry 3 is
    // the oldest line, 12:30:01, logged as time, " | ", hex.
    EXPECT_EQ(decoded.frameLog[2], "");
    EXPECT_EQ(decoded.frameLog[3], "2022-08-18 12:30:01 | " + BeaconHex(1));
}

// What an export gives: the beacons oldest first, the counts the frame log
// opens with, and its last line (the newest beacon's).
TEST_F(SatnogsReaderTest, RecordsCountsAndTheLastLoggedLineOfEachExport)
{
    struct Case {
        const char* what;
        std::string content;
        std::vector<double> marks;
        int records;
        int entries;
        std::string lastLine;
    };
    // `records` counts lines with text, `entries` counts them after equal neighbouring frames
    // merge, and `lastLine` is the newest frame's log line. Only neighbours merge: in 1, 1, 2, 1
    // the final 1 stays, giving marks 1, 2, 1 from four records.
    const std::vector<Case> cases = {
        {"three lines, newest first",
         Line(3, 3) + "\r\n" + Line(2, 2) + "\r\n" + Line(1, 1) + "\r\n",
         {1, 2, 3},
         3,
         3,
         "2022-08-18 12:30:03 | " + BeaconHex(3)},
        {"a last line without a break",
         Line(2, 2) + "\r\n" + Line(1, 1),
         {1, 2},
         2,
         2,
         "2022-08-18 12:30:02 | " + BeaconHex(2)},
        {"neighbouring duplicates count once",
         Line(1, 1) + "\r\n" + Line(1, 1) + "\r\n" + Line(2, 2) + "\r\n" + Line(1, 1) + "\r\n",
         {1, 2, 1},
         4,
         3,
         "2022-08-18 12:30:01 | " + BeaconHex(1)},
        // The same frame uploaded by two stations on neighbouring lines.
        {"extra columns are not part of the frame",
         Line(2, 2) + "||DL1ABC\n" + Line(1, 1) + "||OK2XYZ\n" + Line(1, 1) + "||G4ABC\n",
         {1, 2},
         3,
         2,
         "2022-08-18 12:30:02 | " + BeaconHex(2)},
        {"an empty CR LF line between",
         Line(2, 2) + "\r\n\r\n" + Line(1, 1) + "\r\n",
         {1, 2},
         2,
         2,
         "2022-08-18 12:30:02 | " + BeaconHex(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(c.content);
        EXPECT_EQ(marks(), c.marks);
        // The two counts and at least one logged frame must be there before back() is read.
        ASSERT_GE(decoded.frameLog.size(), 3u);
        EXPECT_EQ(decoded.frameLog[0], "records from SatNOGS: " + std::to_string(c.records));
        EXPECT_EQ(decoded.frameLog[1], "after removing duplicates: " + std::to_string(c.entries));
        EXPECT_EQ(decoded.frameLog.back(), c.lastLine);
    }
}

TEST_F(SatnogsReaderTest, HexLengthDecidesWhetherALineIsDecoded)
{
    const std::string hex = BeaconHex(9);
    struct Case {
        std::string hexText;
        bool decoded;
    };
    // A line decodes only when its hex gives exactly 272 bytes, counting a trailing odd digit as a
    // byte. So 544 and 543 digits pass, while 545 (a "0" or a blank added) and 542 fail.
    const std::vector<Case> cases = {
        {hex, true},  // 544 digits
        {hex.substr(0, 543), true},  // the final single digit is a byte of its own
        {hex + "0", false},  // 545 digits: 273 bytes
        {hex + " ", false},  // a trailing blank adds a byte
        {hex.substr(0, 542), false},  // 271 bytes
        {"", false},
    };
    for (const Case& c : cases) {
        Load("2022-08-18 12:30:00|" + c.hexText + "\r\n");
        EXPECT_EQ(count(), c.decoded ? 1 : 0) << c.hexText.size() << " digits";
    }
    // A line with no bar and no hex is not decoded.
    Load("short line\r\n");
    EXPECT_EQ(count(), 0);
}

TEST_F(SatnogsReaderTest, LowerCaseHexDecodesAndIsLoggedAsWritten)
{
    // Mark 0xAB must come back as the first value, so lower-case digits must parse; the log keeps
    // them as written.
    std::string lower = BeaconHex(0xAB);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(c));
    Load("2022-08-18 12:30:00|" + lower + "\r\n");
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(record(1).values[0], 0xAB);
    EXPECT_EQ(decoded.frameLog.back(), "2022-08-18 12:30:00 | " + lower);
}

TEST_F(SatnogsReaderTest, EveryLineEndingAndAByteOrderMarkGiveAllLines)
{
    const std::string a = Line(3, 3), b = Line(2, 2), c = Line(1, 1);
    // Each case must split into the same three lines, so neither the break style nor a leading
    // byte-order mark changes anything.
    const std::string bom = "\xEF\xBB\xBF";
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"CR LF", a + "\r\n" + b + "\r\n" + c + "\r\n"},
        {"LF", a + "\n" + b + "\n" + c + "\n"},
        {"mixed LF and CR LF", a + "\n" + b + "\r\n" + c + "\n"},
        {"CR only", a + "\r" + b + "\r" + c + "\r"},
        {"CR CR LF", a + "\r\r\n" + b + "\r\r\n" + c + "\r\r\n"},
        {"byte-order mark", bom + a + "\r\n" + b + "\r\n" + c + "\r\n"},
        {"byte-order mark, LF", bom + a + "\n" + b + "\n" + c},
    };
    for (const auto& [name, content] : cases) {
        Load(content);
        // Lines are given newest first, so in every case the marks read 1, 2, 3 and record 3 is
        // the 12:30:03 line.
        EXPECT_EQ(marks(), (std::vector<double>{1, 2, 3})) << name;
        EXPECT_EQ(record(3).rxTimestamp, "2022-08-18 12:30:03") << name;
    }
}

TEST_F(SatnogsReaderTest, CountsAreOfLinesWithTextWhateverTheFileEndsWith)
{
    const auto expectCounts = [this](const std::string& content, int records, int entries, const std::string& what) {
        for (bool finalBreak : {true, false}) {
            // Without the final break, trailing CR and LF are cut. For content made only of
            // breaks, find_last_not_of gives npos, npos + 1 wraps to 0, and the content becomes
            // empty.
            Load(finalBreak ? content : content.substr(0, content.find_last_not_of("\r\n") + 1));
            ASSERT_GE(decoded.frameLog.size(), 2u) << what;
            EXPECT_EQ(decoded.frameLog[0], "records from SatNOGS: " + std::to_string(records))
                << what << ", " << finalBreak;
            EXPECT_EQ(decoded.frameLog[1], "after removing duplicates: " + std::to_string(entries))
                << what << ", " << finalBreak;
        }
    };
    // The default sample has 180 frames and no two equal neighbours, so both counts are 180.
    expectCounts(samples::SampleSatnogsExport({}), 180, 180, "the 180-frame sample");

    const std::string a = Line(3, 3), b = Line(2, 2), c = Line(1, 1);
    struct Case {
        std::vector<std::string> lines;
        int records;
        int entries;
    };
    // A line with text counts toward records even when nothing decodes from it, as "short line"
    // shows, while empty lines count toward neither. An empty line between two equal frames keeps
    // them from merging.
    const std::vector<Case> cases = {
        {{a, b, c}, 3, 3},   {{c, c, b, c}, 4, 3},   {{b, "", c}, 2, 2},
        {{c, "", c}, 2, 2},  // a line without text ends a run of the same frame
        {{"", "", a}, 1, 1}, {{"short line"}, 1, 1}, {{""}, 0, 0},
    };
    for (const Case& k : cases)
        for (const char* lineEnd : {"\n", "\r\n", "\r\r\n"}) {
            std::string content;
            for (const std::string& line : k.lines)
                content += line + lineEnd;
            expectCounts(content, k.records, k.entries, std::to_string(k.lines.size()) + " lines");
        }
}

TEST_F(SatnogsReaderTest, TimesOfOtherLengthsAndIsoTimes)
{
    const std::string hex = BeaconHex(4);
    struct Case {
        std::string time;
        std::string kept;
    };
    // ISO times with Z, +00:00 or no zone become date, blank, time, with the fraction kept as
    // written up to nine digits. Other zones and malformed times are kept exactly as the file
    // gives them, and the frame still decodes in every case.
    const std::vector<Case> cases = {
        {"2026-12-12T08:14:55Z", "2026-12-12 08:14:55"},
        {"2026-12-12T08:14:55.250Z", "2026-12-12 08:14:55.250"},
        {"2026-12-12 08:14:55", "2026-12-12 08:14:55"},
        {"2026-12-12 08:14", "2026-12-12 08:14"},  // kept as the file gives it
        {"2026-12-12T08:14:55+01:00", "2026-12-12T08:14:55+01:00"},
        {"2026-12-12T08:14:15.5Z", "2026-12-12 08:14:15.5"},  // one fraction digit, as written
        {"2026-12-12T08:14:15.123456789Z", "2026-12-12 08:14:15.123456789"},
        {"2026-12-12T08:14:20+00:00", "2026-12-12 08:14:20"},
        {"2026-12-12T08:14:30", "2026-12-12 08:14:30"},  // no zone: the export's UTC
        // Not a time whole: kept as the file gives it.
        {"2026-12-12T25:14:30Z", "2026-12-12T25:14:30Z"},
        {"2026-12-12T8:14:40Z", "2026-12-12T8:14:40Z"},
        {"2026-12-12T08:14:15.Z", "2026-12-12T08:14:15.Z"},
        {"2026-12-12T08:14:15.1234567890Z", "2026-12-12T08:14:15.1234567890Z"},
        {"2026-12-12T08:14:55ZZ", "2026-12-12T08:14:55ZZ"},
        {"2026-12-12T08:14:55 UTC", "2026-12-12T08:14:55 UTC"},
        {"", ""},
    };
    for (const Case& c : cases) {
        Load(c.time + "|" + hex + "||DL1ABC\n");
        ASSERT_EQ(count(), 1) << c.time;
        EXPECT_EQ(record(1).values[0], 4) << c.time;
        EXPECT_EQ(record(1).rxTimestamp, c.kept);
    }
    // Neighbouring ISO lines of the same frame are still duplicates.
    Load("2026-12-12T08:14:55Z|" + hex + "||A\n2026-12-12T08:14:55Z|" + hex + "||B\n");
    EXPECT_EQ(count(), 1);
}

TEST_F(SatnogsReaderTest, NonHexPairsStillCountAsBytes)
{
    std::string hex = BeaconHex(5);
    // The first pair becomes "zz"; the line still decodes, with 0 as its first byte.
    hex.replace(0, 2, "zz");
    Load("2022-08-18 12:30:00|" + hex + "\r\n");
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(decoded.beacons.at(0)[0], 0);
}

TEST_F(SatnogsReaderTest, EveryPairGivesTheByteTheHexReaderGives)
{
    struct Case {
        std::string pair;
        int byte;
    };
    // Each pair is read as HexTextToNumber reads it, masked to a byte. Leading hex digits count
    // until the first non-hex character, so "Az" gives 0x0A, "9 " gives 9, and "zA", "0x", "&H"
    // and "--" give 0.
    const std::vector<Case> cases = {
        {"7f", 0x7F}, {"A0", 0xA0}, {"0x", 0}, {"0X", 0}, {"&H", 0},
        {"&h", 0},    {"Az", 0x0A}, {"zA", 0}, {"9 ", 9}, {"--", 0},
    };
    for (const Case& c : cases) {
        std::string hex = BeaconHex(5);
        hex.replace(0, 2, c.pair);
        Load("2022-08-18 12:30:00|" + hex + "\r\n");
        ASSERT_EQ(count(), 1) << c.pair;
        EXPECT_EQ(decoded.beacons.at(0)[0], c.byte) << c.pair;
        EXPECT_EQ(decoded.beacons.at(0)[0], HexTextToNumber(c.pair) & 0xFF) << c.pair;
    }
    // The final single digit of 543 is a byte of its own.
    Load("2022-08-18 12:30:00|" + BeaconHex(5).substr(0, 543) + "\r\n");
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(decoded.beacons.at(0)[271], 0x0A);
}

TEST_F(SatnogsReaderTest, EmptyFileLogsZeroes)
{
    test::TempDir dir;
    // Reading through FileReading adds a "file:" line with the path ahead of the counts. An empty
    // file still logs both counts as zero and the blank line.
    FileReading(decoded).Read(dir.Write("empty.csv", ""), SourceKind::Satnogs);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(decoded.frameLog,
              (std::vector<std::string>{"file: " + dir.File("empty.csv"), "records from SatNOGS: 0",
                                        "after removing duplicates: 0", ""}));
}

}  // namespace
}  // namespace orva
