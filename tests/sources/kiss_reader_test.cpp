#include <gtest/gtest.h>

#include <sstream>

#include "decoder/frame_decoder.h"
#include "examples/beacon_builder.h"
#include "examples/sample_data.h"
#include "sources/kiss_file_reader.h"
#include "sources/kiss_framing.h"
#include "tests/support/marked_beacon.h"
#include "tests/support/temp_dir.h"
#include "timebase/timestamp_text.h"

namespace orva {
namespace {

using samples::BeaconBuilder;

std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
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
    void Load(const std::string& content) { LoadKissBytes(content, run); }
    std::int32_t count() const { return session.store.recordCount(); }
    const TelemetryRecord& record(int n) const { return session.store.slot(n); }

    DecoderSession session;
    test::RecordingSink sink;
    LoadObserver observer;
    LoadRun run{session, sink, observer, {}, {}};
};

TEST(KissFraming, UnescapeRunsTwoPassesInOrder)
{
    EXPECT_EQ(Unescaped(Bytes({0xDB, 0xDC})), Bytes({0xC0}));
    EXPECT_EQ(Unescaped(Bytes({0xDB, 0xDD})), Bytes({0xDB}));
    EXPECT_EQ(Unescaped(Bytes({0xDB, 0xDD, 0xDC})), Bytes({0xDB, 0xDC}));
    EXPECT_EQ(Unescaped(Bytes({0xDB, 0xDD, 0xDB, 0xDC})), Bytes({0xDB, 0xC0}));
    EXPECT_EQ(Unescaped(Bytes({0xDB, 0x41})), Bytes({0xDB, 0x41}));  // stray escape stays
    EXPECT_EQ(Unescaped(Bytes({0x41, 0xDB})), Bytes({0x41, 0xDB}));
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
    EXPECT_EQ(sink.lines[0], "kiss frames: 12");
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(record(i).rxTimestamp, "2022-08-18 12:30:4" + std::to_string(i - 1) + ".250 UTC");
        EXPECT_EQ(record(i).values[0], i - 1);
    }
    // timestamp, " | ", and 272 bytes each written "XX ".
    const std::string& line = sink.lines[1];
    EXPECT_EQ(line.substr(0, 30), "2022-08-18 12:30:40.250 UTC | ");
    EXPECT_EQ(line.size(), 30u + 816u);
    EXPECT_EQ(line.substr(30 + 50 * 3, 3), "00 ");
    EXPECT_EQ(line.back(), ' ');
    EXPECT_EQ(sink.browserMaximum, 3);
}

TEST_F(KissReaderTest, EscapedPayloadBytesAreRestoredBeforeDecoding)
{
    BeaconBuilder b;
    b.U8(51, 0xC0).U8(52, 0xDB).U8(272, 0xC0);
    const std::string frame = KissDataFrame(b.payload());
    ASSERT_EQ(frame.size(), 2u + 273u + 3u);  // three bytes escaped
    Load(frame);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(record(1).values[0], 0xC0);
    EXPECT_EQ(record(1).values[1], 0xDB);
    EXPECT_EQ(session.frameBuffer.bytes[272], 0xC0);
    EXPECT_EQ(sink.lines[1].substr(3 + 50 * 3, 6), "C0 DB ");
}

TEST_F(KissReaderTest, OnlyPiecesOf273BytesWithADataCommandAreDecoded)
{
    const std::string payload = Beacon(7);
    std::string log;
    log += std::string(1, kFend) + EscapeKiss(Bytes({0x05}) + payload) + kFend;  // other command: decoded
    log += std::string(1, kFend) + EscapeKiss(Bytes({0x09}) + payload) + kFend;  // timestamp command: not
    log += std::string(1, kFend) + EscapeKiss(Bytes({0x00}) + payload.substr(1)) + kFend;  // 272 bytes
    log += std::string(1, kFend) + EscapeKiss(Bytes({0x00}) + payload + "x") + kFend;  // 274 bytes
    log += std::string(1, kFend) + std::string(40000, 'a') + kFend;  // very long piece
    Load(log);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(record(1).values[0], 7);
    EXPECT_EQ(session.frameBuffer.bytes[0], 0x61);  // the long piece still fills the buffer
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
        {KissTimestampFrame("22-08-18 12:30:45.250 UTC"), "before"},
        {KissTimestampFrame("2022-08-18 12:30:45.250 utc"), "before"},
        {KissTimestampFrame(""), "before"},
    };
    for (const Case& c : cases) {
        session.store.ResetCount();
        run.kissTimestamp = "before";
        Load(c.frame + KissDataFrame(Beacon(1)));
        ASSERT_EQ(count(), 1);
        EXPECT_EQ(record(1).rxTimestamp, c.expected);
    }
}

TEST_F(KissReaderTest, FramesBeforeTheFirstTimestampCarryThePreviousFilesTime)
{
    Load(KissTimestampFrame("2022-08-18 12:30:45.250 UTC") + KissDataFrame(Beacon(1)));
    Load(KissDataFrame(Beacon(2)));
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(record(2).rxTimestamp, "2022-08-18 12:30:45.250 UTC");
}

TEST_F(KissReaderTest, LiveFramesBetweenFileFramesDoNotRestampTheFile)
{
    // A live frame decoded during a yield sets the session's timestamp;
    // the file's next frame must keep the file's own.
    struct LiveObserver final : LoadObserver {
        DecoderSession* session = nullptr;
        void Progress(std::int32_t value) override
        {
            if (value == 3)
                session->currentTimestamp = "2026-01-01 00:00:00.000";
        }
    } live;
    live.session = &session;
    LoadRun liveRun{session, sink, live, {}, {}};
    LoadKissBytes(KissTimestampFrame("2022-08-18 12:30:45.250 UTC") + KissDataFrame(Beacon(1))
                      + KissDataFrame(Beacon(2)),
                  liveRun);
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(record(2).rxTimestamp, "2022-08-18 12:30:45.250 UTC");
}

TEST_F(KissReaderTest, EmptyAndMissingFilesGiveNoRecordsButFinish)
{
    struct Finishing final : LoadObserver {
        int finished = 0;
        std::string failure;
        void ReadFailed(const Status& failed) override { failure = failed.reason(); }
        void FileFinished(const std::string&) override { ++finished; }
    } finishing;
    LoadRun fileRun{session, sink, finishing, {}, {}};
    test::TempDir dir;
    LoadKissFile(dir.Write("empty.kss", ""), fileRun);
    LoadKissFile(dir.File("missing.kss"), fileRun);
    LoadKissFile(dir.path(), fileRun);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(finishing.finished, 3);
    EXPECT_EQ(finishing.failure, "is a directory");
    EXPECT_EQ(fileRun.counts.unreadable, 2);
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"kiss frames: 0", "kiss frames: 0", "kiss frames: 0"}));
}

TEST_F(KissReaderTest, WriteTimestampFrameStampsTheSessionAndWritesThirtyBytes)
{
    const FixedClock clock(std::chrono::sys_days{std::chrono::year{2022} / 8 / 18} + std::chrono::hours{12}
                           + std::chrono::minutes{30} + std::chrono::milliseconds{45250});
    std::ostringstream file;
    WriteTimestampFrame(file, session, clock);
    EXPECT_EQ(session.currentTimestamp, "2022-08-18 12:30:45.250 UTC");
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
    Load(samples::SampleKissLog(shape));
    EXPECT_EQ(count(), 50);
    EXPECT_EQ(sink.lines[0], "kiss frames: 200");
}

// A batch run hands each record to its stream with the frame to decode the
// values from, and leaves the store alone: it is no one-record buffer.
TEST_F(KissReaderTest, AStreamedRunGetsTheWindowsRecordsAndLeavesTheStoreAlone)
{
    samples::SampleShape shape;
    shape.frames = 40;
    const std::string log = samples::SampleKissLog(shape);
    Load(log);
    ASSERT_EQ(count(), 40);

    struct Collect final : RecordStream {
        std::vector<TelemetryRecord> records;
        void Take(const TelemetryRecord& record, const FrameBuffer& frame) override
        {
            records.push_back(record);
            DecodeValues(frame, records.back().values);
        }
    } stream;
    DecoderSession batchSession;
    NullDecodeSink quiet;
    LoadRun batch{batchSession, quiet, observer, {}, {}, &stream};
    LoadKissBytes(log, batch);

    ASSERT_EQ(stream.records.size(), 40u);
    EXPECT_EQ(batch.counts.decoded, 40);
    for (int n = 1; n <= 40; ++n) {
        const TelemetryRecord& streamed = stream.records[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(streamed.rxTimestamp, record(n).rxTimestamp);
        EXPECT_EQ(streamed.linkHeader, record(n).linkHeader);
        EXPECT_EQ(streamed.values, record(n).values) << "record " << n;
    }
    EXPECT_EQ(batchSession.store.recordCount(), 0);
    EXPECT_EQ(batchSession.store.generation(), 0u);
    EXPECT_TRUE(batchSession.store.slot(1).rxTimestamp.empty());
}

}  // namespace
}  // namespace orva
