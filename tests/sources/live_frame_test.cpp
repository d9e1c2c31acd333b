/*
 * Checks that KissStreamDeframer turns a byte stream into frames however the stream is cut into
 * reads, and that BeaconHexDump renders a beacon payload as hex. The fixture's deframer reports
 * each frame through a callback that appends to `frames`. Each entry keeps both the raw bytes,
 * FENDs included, and the unescaped body. Tests feed bytes and then inspect that vector, so it is
 * cleared between the phases of one test.
 */
#include <gtest/gtest.h>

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
    // The unescaped body keeps the zero byte that KissDataFrame puts before the beacon.
    EXPECT_EQ(frames[1].unescaped, std::string(1, '\0') + Beacon(2));

    frames.clear();
    // Feeding one byte per call means every FEND and every escape is split from its neighbours.
    for (char byte : stream)  // one byte per read
        deframer.Feed(std::string_view(&byte, 1));
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[2].raw, three);

    frames.clear();
    // Cuts at bytes 100 and 600 land at arbitrary points, so partial frames must carry over
    // between Feed calls.
    deframer.Feed(stream.substr(0, 100));
    deframer.Feed(stream.substr(100, 500));
    deframer.Feed(stream.substr(600));
    EXPECT_EQ(frames.size(), 3u);
}

TEST_F(DeframerTest, SharedFendsEscapesAndJunk)
{
    std::string payload = Beacon(4);
    // Two payload bytes are forced to 0xC0 and 0xDB, and the unescaped result must still equal the
    // plain body byte for byte.
    payload[10] = static_cast<char>(0xC0);
    payload[11] = static_cast<char>(0xDB);
    const std::string escaped = EscapeKiss(std::string(1, '\0') + payload);
    // One FEND between two frames, empty frames, a short frame of junk.
    deframer.Feed(std::string(1, kFend) + escaped + kFend + escaped + kFend + kFend + kFend + "junk" + kFend);
    // Three frames, not more: back-to-back FENDs produce nothing, and the shared FEND appears in
    // the raw text of both neighbours.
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
    // With no opening FEND, everything before the first FEND is a frame body, and raw then starts
    // with the body itself.
    deframer.Feed(body + kFend);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].raw, body + kFend);
    EXPECT_EQ(frames[0].unescaped, body);
}

TEST_F(DeframerTest, EndlessBytesWithoutFendAreBoundedAndTheStreamRecovers)
{
    // A 1 MiB block without a FEND is fed 100 times, and after each feed the buffered bytes must
    // stay within kMaxFrameBytes, so the excess is discarded rather than kept.
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 100; ++i) {  // 100 MB
        deframer.Feed(block);
        ASSERT_LE(deframer.pendingBytes(), KissStreamDeframer::kMaxFrameBytes);
    }
    EXPECT_TRUE(frames.empty());
    // At most kMaxFrameBytes of the 100 MiB may still be pending, so nearly all of it must be
    // counted as dropped.
    EXPECT_GE(deframer.droppedBytes(), 100u * (1 << 20) - KissStreamDeframer::kMaxFrameBytes);

    deframer.Feed(KissDataFrame(Beacon(6)));
    ASSERT_EQ(frames.size(), 1u);  // the overlong frame ends at the FEND; the next is whole
    // The overlong run ends at this frame's opening FEND without being reported. Index 51 of the
    // body, which begins with a zero byte, must hold this beacon's mark 6.
    EXPECT_EQ(frames[0].unescaped.substr(51, 1), std::string(1, 6));
}

TEST(LiveFrame, TheFrameLogDumpIs544DigitsInPayloadOrder)
{
    const std::string frame = std::string(1, '\x05') + Beacon(2);
    const std::string dump = BeaconHexDump(BeaconPayload(frame));
    // Two hex digits per byte, so the dump covers 272 payload bytes.
    EXPECT_EQ(dump.size(), 544u);
    // Digit 98 starts the byte after 49 others, so the comment counts bytes from one; the mark 2
    // shows in the second of the two.
    EXPECT_EQ(dump.substr(98, 4), "0002");  // payload bytes 50 and 51
    // Only upper-case hex digits, with no separators or blanks.
    EXPECT_EQ(dump.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

}  // namespace
}  // namespace orva
