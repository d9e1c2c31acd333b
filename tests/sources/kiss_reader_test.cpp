/*
 * Checks the KISS log reader and the framing helpers it uses. It covers how escaped bytes are
 * restored, which pieces between FENDs become beacon records, how text or 8-byte millisecond
 * timestamp frames set the time of the data frames after them, and the frame log the reader
 * writes. The KissReaderTest fixture keeps one KissLogReader and one DecodedFrames across Load
 * calls, so a later Load sees the time an earlier one left. record(n) counts from 1, as every test
 * here uses it.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "decoder/frame_decoder.h"
#include "examples/beacon_builder.h"
#include "examples/sample_data.h"
#include "sources/kiss_file_reader.h"
#include "sources/kiss_framing.h"
#include "sources/open_files.h"
#include "tests/support/decoded_frames.h"
#include "tests/support/marked_beacon.h"
#include "tests/support/temp_dir.h"
#include "timebase/timestamp_text.h"

namespace orva {
namespace {

using samples::BeaconBuilder;

std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    // Each value is cast to char, so byte values above 0x7F fit in the string.
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

std::string Unescaped(const std::string& frame)
{
    std::string out;
    UnescapeKiss(frame, out);
    return out;
}

std::string Beacon(int mark) { return test::MarkedBeacon(mark); }

class KissReaderTest : public ::testing::Test {
protected:
    void Load(const std::string& content)
    {
        MemoryBytes bytes(content);
        reader.Read(bytes, decoded);
    }
    std::int32_t count() const { return static_cast<std::int32_t>(decoded.records.size()); }
    const TelemetryRecord& record(int n) const { return decoded.record(static_cast<std::size_t>(n)); }

    KissLogReader reader;
    test::DecodedFrames decoded;
};

TEST(KissFraming, UnescapeRunsTwoPassesInOrder)
{
    EXPECT_EQ(Unescaped(Bytes({0xDB, 0xDC})), Bytes({0xC0}));
    EXPECT_EQ(Unescaped(Bytes({0xDB, 0xDD})), Bytes({0xDB}));
    // If DB DD were replaced first, its DB would pair with the following DC and give C0. The
    // expected DB DC shows the DB DC → C0 pass runs before the DB DD → DB pass. The next line
    // shows the other order of the same bytes.
    EXPECT_EQ(Unescaped(Bytes({0xDB, 0xDD, 0xDC})), Bytes({0xDB, 0xDC}));
    EXPECT_EQ(Unescaped(Bytes({0xDB, 0xDD, 0xDB, 0xDC})), Bytes({0xDB, 0xC0}));
    // An escape byte followed by anything but DC or DD, or standing last, is kept as it is.
    EXPECT_EQ(Unescaped(Bytes({0xDB, 0x41})), Bytes({0xDB, 0x41}));  // stray escape stays
    EXPECT_EQ(Unescaped(Bytes({0x41, 0xDB})), Bytes({0x41, 0xDB}));
    // Escaping and then unescaping gives back every byte, the FEND and escape bytes included.
    EXPECT_EQ(Unescaped(EscapeKiss(Bytes({0xC0, 0xDB, 0xDC, 0xDD, 0x00}))), Bytes({0xC0, 0xDB, 0xDC, 0xDD, 0x00}));
}

TEST_F(KissReaderTest, LogWrittenByTheLiveClientGivesOneRecordPerFrame)
{
    std::string log;
    for (int i = 0; i < 3; ++i) {
        log += KissTimestampFrame("2022-08-18 12:30:4" + std::to_string(i) + ".250 UTC");
        log += KissDataFrame(Beacon(i));
    }
    Load(log);
    ASSERT_EQ(count(), 3);
    // Three timestamp frames and three data frames give a count of 12, four per pair. The
    // 50-beacon sample below gives 200 the same way.
    EXPECT_EQ(decoded.frameLog[0], "kiss frames: 12");
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(record(i).rxTimestamp, "2022-08-18 12:30:4" + std::to_string(i - 1) + ".250 UTC");
        EXPECT_EQ(record(i).values[0], i - 1);
    }
    // timestamp, " | ", and 272 bytes each written "XX ".
    const std::string& line = decoded.frameLog[1];
    // 30 characters: the 27-character timestamp plus " | ".
    EXPECT_EQ(line.substr(0, 30), "2022-08-18 12:30:40.250 UTC | ");
    EXPECT_EQ(line.size(), 30u + 816u);
    // Payload byte 51 (1-based) holds the first value; for the first record it is mark 0, written
    // "00 ".
    EXPECT_EQ(line.substr(30 + 50 * 3, 3), "00 ");
    EXPECT_EQ(line.back(), ' ');
}

TEST_F(KissReaderTest, EscapedPayloadBytesAreRestoredBeforeDecoding)
{
    BeaconBuilder b;
    // Payload positions 51 and 52 become values[0] and values[1], and 272 is the last payload
    // byte. The three bytes C0, DB and C0 each take two bytes once escaped, so the frame is two
    // FENDs plus the command byte and 272 payload bytes plus 3.
    b.U8(51, 0xC0).U8(52, 0xDB).U8(272, 0xC0);
    const std::string frame = KissDataFrame(b.payload());
    ASSERT_EQ(frame.size(), 2u + 273u + 3u);  // three bytes escaped
    Load(frame);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(record(1).values[0], 0xC0);
    EXPECT_EQ(record(1).values[1], 0xDB);
    // No timestamp frame came first, so the line starts with just the 3-character separator, and
    // payload byte 51 is at 3 + 50 × 3.
    EXPECT_EQ(decoded.frameLog[1].substr(3 + 50 * 3, 6), "C0 DB ");
    EXPECT_EQ(decoded.frameLog[1].substr(decoded.frameLog[1].size() - 3), "C0 ");  // payload byte 272
}

TEST_F(KissReaderTest, OnlyPiecesOf273BytesWithADataCommandAreDecoded)
{
    const std::string payload = Beacon(7);
    std::string log;
    // Of the five pieces, only the first is decoded: command 0x05 is taken, 0x09 is read as a
    // timestamp, and 272 or 274 bytes after the command, or a 40000-byte run, are not a beacon.
    log += std::string(1, kFend) + EscapeKiss(Bytes({0x05}) + payload) + kFend;  // other command: decoded
    log += std::string(1, kFend) + EscapeKiss(Bytes({0x09}) + payload) + kFend;  // timestamp command: not
    log += std::string(1, kFend) + EscapeKiss(Bytes({0x00}) + payload.substr(1)) + kFend;  // 272 bytes
    log += std::string(1, kFend) + EscapeKiss(Bytes({0x00}) + payload + "x") + kFend;  // 274 bytes
    log += std::string(1, kFend) + std::string(40000, 'a') + kFend;  // very long piece
    Load(log);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(record(1).values[0], 7);
}

TEST_F(KissReaderTest, BytesOutsideTheOuterFendsAreIgnored)
{
    const std::string whole = KissDataFrame(Beacon(1));
    // A complete frame missing only its first or last FEND.
    Load(whole.substr(1) + KissDataFrame(Beacon(2)) + whole.substr(0, whole.size() - 1));
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(record(1).values[0], 2);
}

TEST_F(KissReaderTest, TimestampFrameForms)
{
    struct Case {
        std::string frame;
        std::string expected;
    };
    const std::string kBefore = "2000-01-01 00:00:00.000 UTC";
    const std::vector<Case> cases = {
        // 8-byte form: 1,660,825,845,250 ms, the milliseconds kept.
        {KissMillisecondFrame(1660825845250ull), "2022-08-18 12:30:45.250"},
        {KissMillisecondFrame(0), "1970-01-01 00:00:00.000"},
        {KissMillisecondFrame(1797119999600ull), "2026-12-12 23:59:59.600"},  // not the next day
        {KissMillisecondFrame(0xFFFFFFFFFFFFFFFFull), ""},
        // Text form: the 27 characters ending with the first "UTC".
        {KissTimestampFrame("2022-08-18 12:30:45.250 UTC"), "2022-08-18 12:30:45.250 UTC"},
        {KissTimestampFrame("xx2022-08-18 12:30:45.250 UTC and UTC"), "2022-08-18 12:30:45.250 UTC"},
        // "UTC" at position 25 of the frame is just far enough.
        {KissTimestampFrame("022-08-18 12:30:45.250 UTC"), Bytes({0x09}) + "022-08-18 12:30:45.250 UTC"},
        // Too early (position 24) or missing: the time stays.
        {KissTimestampFrame("22-08-18 12:30:45.250 UTC"), kBefore},
        {KissTimestampFrame("2022-08-18 12:30:45.250 utc"), kBefore},
        {KissTimestampFrame(""), kBefore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The time an earlier file of the same reader left.
        KissLogReader fresh;
        test::DecodedFrames frames;
        const std::string earlierFile = KissTimestampFrame(kBefore);
        MemoryBytes earlier(earlierFile);
        fresh.Read(earlier, frames);
        const std::string file = c.frame + KissDataFrame(Beacon(1));
        MemoryBytes bytes(file);
        fresh.Read(bytes, frames);
        ASSERT_EQ(frames.records.size(), 1u);
        EXPECT_EQ(frames.record(1).rxTimestamp, c.expected);
    }
}

TEST_F(KissReaderTest, FramesBeforeTheFirstTimestampCarryThePreviousFilesTime)
{
    Load(KissTimestampFrame("2022-08-18 12:30:45.250 UTC") + KissDataFrame(Beacon(1)));
    // The second file has no timestamp frame, so its beacon takes the last time the first file
    // set.
    Load(KissDataFrame(Beacon(2)));
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(record(2).rxTimestamp, "2022-08-18 12:30:45.250 UTC");
}

TEST_F(KissReaderTest, EmptyAndMissingFilesGiveNoRecordsButFinish)
{
    // Counts what the reader reports for an empty file, a missing file and a folder. Each one
    // still gets FileFinished and a "kiss frames: 0" line. The last two count as unreadable, and
    // failure keeps only the last reason given.
    struct Finishing final : FrameObserver {
        int finished = 0;
        int beacons = 0;
        std::string failure;
        std::vector<std::string> frameLog;
        void Beacon(std::string_view, BeaconBytes, HeardBy) override { ++beacons; }
        bool WantsFrameLog() const override { return true; }
        void FrameLog(std::string_view line) override { frameLog.emplace_back(line); }
        void ReadFailed(const Status& failed) override { failure = failed.reason(); }
        void FileFinished(const std::string&) override { ++finished; }
    } finishing;
    FileReading reading(finishing);
    test::TempDir dir;
    reading.Read(dir.Write("empty.kss", ""), SourceKind::Kiss);
    reading.Read(dir.File("missing.kss"), SourceKind::Kiss);
    reading.Read(dir.path(), SourceKind::Kiss);
    EXPECT_EQ(finishing.beacons, 0);
    EXPECT_EQ(finishing.finished, 3);
    EXPECT_EQ(finishing.failure, "is a directory");
    EXPECT_EQ(reading.counts().files, 3);
    EXPECT_EQ(reading.counts().unreadable, 2);
    EXPECT_EQ(finishing.frameLog, (std::vector<std::string>{"kiss frames: 0", "kiss frames: 0", "kiss frames: 0"}));
}

TEST_F(KissReaderTest, ATimestampFrameOfTheTimeNowIsThirtyBytesAndReadsBack)
{
    // 12:30 plus 45250 ms is 12:30:45.250. The frame is a FEND, the 0x09 command, 27 characters
    // and a FEND: 30 bytes.
    const FixedClock clock(std::chrono::sys_days{std::chrono::year{2022} / 8 / 18} + std::chrono::hours{12}
                           + std::chrono::minutes{30} + std::chrono::milliseconds{45250});
    std::ostringstream file;
    file << KissTimestampFrame(TimestampNow(clock) + " UTC");
    EXPECT_EQ(file.str(), Bytes({0xC0, 0x09}) + "2022-08-18 12:30:45.250 UTC" + Bytes({0xC0}));

    // What the writer writes, the reader reads back.
    Load(file.str() + KissDataFrame(Beacon(4)));
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(record(1).rxTimestamp, "2022-08-18 12:30:45.250 UTC");
}

TEST_F(KissReaderTest, SampleLogRoundTrips)
{
    samples::SampleShape shape;
    shape.frames = 50;
    // 50 frames give 50 records; the frame count of 200 is four per frame, as in the three-frame
    // log above.
    Load(samples::SampleKissLog(shape));
    EXPECT_EQ(count(), 50);
    EXPECT_EQ(decoded.frameLog[0], "kiss frames: 200");
}

}  // namespace
}  // namespace orva
