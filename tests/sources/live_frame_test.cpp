#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "examples/beacon_builder.h"
#include "sources/kiss_file_reader.h"
#include "sources/kiss_framing.h"
#include "sources/kiss_stream_deframer.h"
#include "sources/live_frame.h"
#include "tests/support/marked_beacon.h"
#include "tests/support/temp_dir.h"
#include "timebase/timestamp_text.h"

namespace orva {
namespace {

using namespace std::chrono;

std::string Beacon(int mark) { return test::MarkedBeacon(mark); }

struct Received {
    std::string raw;
    std::string unescaped;
};

class DeframerTest : public ::testing::Test {
protected:
    KissStreamDeframer deframer{[this](std::string_view raw, std::string_view unescaped) {
        frames.push_back({std::string(raw), std::string(unescaped)});
    }};
    std::vector<Received> frames;
};

TEST_F(DeframerTest, FramesComeOutWhateverTheReadsLookLike)
{
    const std::string one = KissDataFrame(Beacon(1)), two = KissDataFrame(Beacon(2)), three = KissDataFrame(Beacon(3));
    const std::string stream = one + two + three;

    deframer.Feed(stream);  // three frames in one read
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1].raw, two);
    EXPECT_EQ(frames[1].unescaped, std::string(1, '\0') + Beacon(2));

    frames.clear();
    for (char byte : stream)  // one byte per read
        deframer.Feed(std::string_view(&byte, 1));
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[2].raw, three);

    frames.clear();
    deframer.Feed(stream.substr(0, 100));
    deframer.Feed(stream.substr(100, 500));
    deframer.Feed(stream.substr(600));
    EXPECT_EQ(frames.size(), 3u);
}

TEST_F(DeframerTest, SharedFendsEscapesAndJunk)
{
    std::string payload = Beacon(4);
    payload[10] = static_cast<char>(0xC0);
    payload[11] = static_cast<char>(0xDB);
    const std::string escaped = EscapeKiss(std::string(1, '\0') + payload);
    // One FEND between two frames, empty frames, a short frame of junk.
    deframer.Feed(std::string(1, kFend) + escaped + kFend + escaped + kFend + kFend + kFend + "junk" + kFend);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].raw, kFend + escaped + kFend);
    EXPECT_EQ(frames[1].raw, kFend + escaped + kFend);
    EXPECT_EQ(frames[0].unescaped, std::string(1, '\0') + payload);
    EXPECT_TRUE(IsBeaconFrame(frames[0].unescaped));
    EXPECT_EQ(frames[2].unescaped, "junk");
    EXPECT_FALSE(IsBeaconFrame(frames[2].unescaped));
}

TEST_F(DeframerTest, BytesBeforeTheFirstFendFormAFrame)
{
    const std::string body = std::string(1, '\0') + Beacon(5);
    deframer.Feed(body + kFend);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].raw, body + kFend);
    EXPECT_EQ(frames[0].unescaped, body);
}

TEST_F(DeframerTest, EndlessBytesWithoutFendAreBoundedAndTheStreamRecovers)
{
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 100; ++i) {  // 100 MB
        deframer.Feed(block);
        ASSERT_LE(deframer.pendingBytes(), KissStreamDeframer::kMaxFrameBytes);
    }
    EXPECT_TRUE(frames.empty());
    EXPECT_GE(deframer.droppedBytes(), 100u * (1 << 20) - KissStreamDeframer::kMaxFrameBytes);

    deframer.Feed(KissDataFrame(Beacon(6)));
    ASSERT_EQ(frames.size(), 1u);  // the overlong frame ends at the FEND; the next is whole
    EXPECT_EQ(frames[0].unescaped.substr(51, 1), std::string(1, 6));
}

class LiveFrameTest : public ::testing::Test {
protected:
    DecoderSession session;
    test::RecordingSink sink;
    FixedClock clock{sys_days{year{2022} / 8 / 18} + hours{23} + minutes{59} + seconds{59} + milliseconds{750}};
};

TEST_F(LiveFrameTest, DecodesWithTheTimeNowAndA544DigitDump)
{
    const std::string frame = std::string(1, '\x05') + Beacon(2);
    ASSERT_EQ(DecodeLiveFrame(frame, session, sink, clock), DecodeResult::Decoded);
    ASSERT_EQ(session.store.recordCount(), 1);
    EXPECT_EQ(session.store.slot(1).rxTimestamp, "2022-08-18 23:59:59.750");
    EXPECT_EQ(session.store.slot(1).values[0], 2);
    EXPECT_EQ(session.currentHexDump.size(), 544u);
    EXPECT_EQ(sink.lines[0], "2022-08-18 23:59:59.750 | " + session.currentHexDump);
    EXPECT_EQ(session.currentHexDump.substr(98, 4), "0002");  // payload bytes 50 and 51
}

TEST_F(LiveFrameTest, DayLogGetsATimestampAndTheFrameAsReceived)
{
    test::TempDir dir;
    const std::string raw = KissDataFrame(Beacon(3));
    EXPECT_EQ(DayLogPath(dir.path(), clock), dir.path() + "/2022-08-18_orva.kss");
    ASSERT_TRUE(AppendToDayLog(DayLogPath(dir.path(), clock), raw, session, clock).ok());
    clock.Set(clock.Now() + milliseconds{500});  // past midnight UTC: the next day's file
    const std::string tomorrow = DayLogPath(dir.path(), clock);
    EXPECT_EQ(tomorrow, dir.path() + "/2022-08-19_orva.kss");
    ASSERT_TRUE(AppendToDayLog(tomorrow, raw, session, clock).ok());
    ASSERT_TRUE(AppendToDayLog(tomorrow, raw, session, clock).ok());
    EXPECT_EQ(session.currentTimestamp, "2022-08-19 00:00:00.250 UTC");

    EXPECT_EQ(test::ReadFile(dir.File("2022-08-18_orva.kss")), KissTimestampFrame("2022-08-18 23:59:59.750 UTC") + raw);
    LoadObserver observer;
    LoadRun run{session, sink, observer, {}, {}};
    LoadKissFile(tomorrow, run);
    ASSERT_EQ(session.store.recordCount(), 2);
    EXPECT_EQ(session.store.slot(2).rxTimestamp, "2022-08-19 00:00:00.250 UTC");

    EXPECT_FALSE(AppendToDayLog(dir.File("missing/x.kss"), raw, session, clock).ok());
}

TEST_F(LiveFrameTest, EveryBeaconReadsBackAsABeaconWhateverItsCommandByte)
{
    // The reader takes every 0x09 frame for a timestamp, so a beacon that
    // came with 0x09 goes in with 0x00; any other byte goes in as received.
    const char commands[] = {'\x00', '\x05', kTimestampCommand, '\x10', '\xC0', '\xFF'};
    test::TempDir dir;
    const std::string path = dir.File("day.kss");
    std::string expected;
    for (std::size_t i = 0; i < std::size(commands); ++i) {
        const std::string raw = KissDataFrame(Beacon(static_cast<int>(i)), commands[i]);
        ASSERT_TRUE(AppendToDayLog(path, raw, session, clock).ok());
        const char written = commands[i] == kTimestampCommand ? '\x00' : commands[i];
        expected += KissTimestampFrame(session.currentTimestamp) + KissDataFrame(Beacon(static_cast<int>(i)), written);
    }
    EXPECT_EQ(test::ReadFile(path), expected);

    DecoderSession reread;
    LoadObserver observer;
    LoadRun run{reread, sink, observer, {}, {}};
    LoadKissFile(path, run);
    ASSERT_EQ(reread.store.recordCount(), static_cast<int>(std::size(commands)));
    for (int n = 1; n <= reread.store.recordCount(); ++n)
        EXPECT_EQ(reread.store.slot(n).values[0], n - 1);
}

TEST_F(LiveFrameTest, ADayLogThatIsNotARegularFileIsRefused)
{
    // Writing would lose the frame (a device) or block reception (a FIFO
    // whose reader stalls); neither may pass for a log.
    test::TempDir dir;
    const std::string fifo = dir.File("fifo.kss");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // so that opening it to write cannot block
    ASSERT_GE(reader, 0);
    const std::string device = dir.File("null.kss");
    std::filesystem::create_symlink("/dev/null", device);

    for (const std::string& path : {fifo, device}) {
        const AppendResult appended = AppendToDayLog(path, KissDataFrame(Beacon(1)), session, clock);
        EXPECT_FALSE(appended.ok()) << path;
        EXPECT_EQ(appended.error, "not a regular file") << path;
    }
    char byte;
    EXPECT_LE(::read(reader, &byte, 1), 0);  // nothing went into the FIFO
    ::close(reader);
}

TEST_F(LiveFrameTest, AFullStoreRefusesTheFrame)
{
    for (int i = 0; i < RecordStore::kCapacity; ++i)
        session.store.AppendSlot();
    EXPECT_EQ(DecodeLiveFrame(std::string(1, '\0') + Beacon(1), session, sink, clock), DecodeResult::StoreFull);
    EXPECT_TRUE(sink.lines.empty());
}

}  // namespace
}  // namespace orva
