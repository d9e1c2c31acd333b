#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "export/day_log.h"
#include "sources/kiss_file_reader.h"
#include "sources/kiss_framing.h"
#include "tests/support/marked_beacon.h"
#include "tests/support/decoded_frames.h"
#include "tests/support/temp_dir.h"

namespace orva {
namespace {

using namespace std::chrono;

std::string Beacon(int mark) { return test::MarkedBeacon(mark); }

class DayLogTest : public ::testing::Test {
protected:
    FixedClock clock{sys_days{year{2022} / 8 / 18} + hours{23} + minutes{59} + seconds{59} + milliseconds{750}};
};

TEST_F(DayLogTest, DayLogGetsATimestampAndTheFrameAsReceived)
{
    test::TempDir dir;
    const std::string raw = KissDataFrame(Beacon(3));
    EXPECT_EQ(DayLogPath(dir.path(), clock), dir.path() + "/2022-08-18_orva.kss");
    ASSERT_TRUE(AppendToDayLog(DayLogPath(dir.path(), clock), raw, clock).ok());
    clock.Set(clock.Now() + milliseconds{500});  // past midnight UTC: the next day's file
    const std::string tomorrow = DayLogPath(dir.path(), clock);
    EXPECT_EQ(tomorrow, dir.path() + "/2022-08-19_orva.kss");
    ASSERT_TRUE(AppendToDayLog(tomorrow, raw, clock).ok());
    ASSERT_TRUE(AppendToDayLog(tomorrow, raw, clock).ok());
    const std::string stamped = KissTimestampFrame("2022-08-19 00:00:00.250 UTC") + raw;
    EXPECT_EQ(test::ReadFile(tomorrow), stamped + stamped);

    EXPECT_EQ(test::ReadFile(dir.File("2022-08-18_orva.kss")), KissTimestampFrame("2022-08-18 23:59:59.750 UTC") + raw);
    const test::DecodedFrames read = test::DecodeKissLog(test::ReadFile(tomorrow));
    ASSERT_EQ(read.records.size(), 2u);
    EXPECT_EQ(read.record(2).rxTimestamp, "2022-08-19 00:00:00.250 UTC");

    EXPECT_FALSE(AppendToDayLog(dir.File("missing/x.kss"), raw, clock).ok());
}

TEST_F(DayLogTest, EveryBeaconReadsBackAsABeaconWhateverItsCommandByte)
{
    // The reader takes every 0x09 frame for a timestamp, so a beacon that
    // came with 0x09 goes in with 0x00; any other byte goes in as received.
    const char commands[] = {'\x00', '\x05', kTimestampCommand, '\x10', '\xC0', '\xFF'};
    test::TempDir dir;
    const std::string path = dir.File("day.kss");
    std::string expected;
    for (std::size_t i = 0; i < std::size(commands); ++i) {
        const std::string raw = KissDataFrame(Beacon(static_cast<int>(i)), commands[i]);
        ASSERT_TRUE(AppendToDayLog(path, raw, clock).ok());
        const char written = commands[i] == kTimestampCommand ? '\x00' : commands[i];
        expected += KissTimestampFrame("2022-08-18 23:59:59.750 UTC")
            + KissDataFrame(Beacon(static_cast<int>(i)), written);
    }
    EXPECT_EQ(test::ReadFile(path), expected);

    const test::DecodedFrames reread = test::DecodeKissLog(test::ReadFile(path));
    ASSERT_EQ(reread.records.size(), std::size(commands));
    for (std::size_t n = 1; n <= reread.records.size(); ++n)
        EXPECT_EQ(reread.record(n).values[0], static_cast<double>(n - 1));
}

TEST_F(DayLogTest, ADayLogThatIsNotARegularFileIsRefused)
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
        const Status appended = AppendToDayLog(path, KissDataFrame(Beacon(1)), clock);
        EXPECT_FALSE(appended.ok()) << path;
        EXPECT_EQ(appended.reason(), "not a regular file") << path;
        EXPECT_EQ(appended.subject(), path);
    }
    char byte;
    EXPECT_LE(::read(reader, &byte, 1), 0);  // nothing went into the FIFO
    ::close(reader);
}

}  // namespace
}  // namespace orva
