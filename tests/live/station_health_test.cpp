/*
 * Runs a receiving LiveStation against a QTcpServer that stands in for its KISS source and checks
 * what Health() reports: the connection state, reconnects, frames received, logged and not logged,
 * the last frame's time and record, and the alarm state announced. The fixture listens first.
 * Station() then points a new station at the listening port, and Accept() runs the event loop
 * until the station has dialled in. Frames are written by the accepted peer and counted by the
 * station asynchronously, so checks wait with QTRY macros.
 */
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include "examples/beacon_builder.h"
#include "live/live_station.h"
#include "sources/kiss_framing.h"
#include "tests/support/gtest_qtry.h"
#include "tests/support/marked_beacon.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_dir.h"

namespace orva::test {
namespace {

using namespace std::chrono;

// Built with an explicit size, so the zero bytes that KISS frames and beacon payloads contain are
// kept rather than ending the copy.
QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

// A beacon whose Bus Voltage (payload bytes 151-152, 0.008862 V a step)
// reads `raw`.
std::string BusBeacon(unsigned raw)
{
    // Every other payload byte stays as the builder leaves it; BusBeacon(700) reads 700 × 0.008862
    // = 6.2034 V, below every bound set in Station().
    samples::BeaconBuilder b;
    b.U16(151, raw);
    return b.payload();
}

// Index of the bus voltage into Limits::fields and into the health's announced states.
constexpr std::size_t kBusVoltage = 11;

class StationHealthTest : public ::testing::Test {
protected:
    // Port 0 by default: the system picks a free port, which Station() reads back with
    // serverPort().
    StationHealthTest() { EXPECT_TRUE(server.listen(QHostAddress::LocalHost)); }

    // persist is how many records in a row must agree before an alarm state is announced; an empty
    // logDir means the fixture's temporary folder.
    std::unique_ptr<LiveStation> Station(int persist = 1, std::string logDir = {})
    {
        LiveSettings settings;
        settings.host = "127.0.0.1";
        settings.port = server.serverPort();
        settings.logDir = logDir.empty() ? dir.path() : logDir;
        // A one-second reconnect keeps the second connection well within Accept's five-second
        // wait.
        settings.reconnectSeconds = 1;
        settings.alarms.persist = persist;
        auto station = std::make_unique<LiveStation>(LiveStation::Role::Receiver, settings, clock);
        Limits limits;
        // Four ascending bounds; 6.2 V from BusBeacon(700) lies below all of them.
        limits.fields[kBusVoltage] = {7.0, 7.4, 8.4, 8.6};
        station->WatchLimits(limits);
        EXPECT_TRUE(station->Start().ok());
        return station;
    }
    QTcpSocket* Accept()
    {
        // The event loop runs meanwhile: a reconnect is the station's timer.
        EXPECT_TRUE(QTest::qWaitFor([this] { return server.hasPendingConnections(); }, 5000));
        // The socket belongs to the server, which deletes it with itself at the end of the test.
        return server.nextPendingConnection();
    }

    QTcpServer server;
    TempDir dir;
    // The station stamps frames from this clock, so the expected lastFrameTime is this instant
    // truncated to milliseconds.
    FixedClock clock{sys_days{year{2026} / 12 / 12} + hours{9} + minutes{52} + seconds{5} + milliseconds{123}};
};

TEST_F(StationHealthTest, CountsConnectionsFramesAndTheLatestRecord)
{
    auto station = Station();
    // Before the station has connected, nothing has been counted and no frame time exists.
    EXPECT_FALSE(station->Health().connected);
    EXPECT_FALSE(station->Health().lastFrameTime);
    QTcpSocket* peer = Accept();
    QTRY_VERIFY(station->Health().connected);
    peer->write(Bytes(KissDataFrame(MarkedBeacon(1)) + KissDataFrame(MarkedBeacon(2))));
    QTRY_COMPARE(station->Health().framesReceived, 2);
    peer->disconnectFromHost();
    QTRY_VERIFY(!station->Health().connected);
    // A dropped connection alone is not a reconnect; the count rises only when a later connection
    // is made.
    EXPECT_EQ(station->Health().reconnects, 0);

    peer = Accept();
    QTRY_VERIFY(station->Health().connected);
    peer->write(Bytes(KissDataFrame(MarkedBeacon(3))));
    QTRY_COMPARE(station->Health().framesReceived, 3);
    const StationHealth health = station->Health();
    // The second connection, made after the station's reconnect timer, counts as one reconnect.
    EXPECT_EQ(health.reconnects, 1);
    // Frames from both connections are logged: three in all and none refused.
    EXPECT_EQ(health.framesLogged, 3);
    EXPECT_EQ(health.framesNotLogged, 0);
    ASSERT_TRUE(health.lastFrameTime);
    EXPECT_EQ(*health.lastFrameTime, floor<milliseconds>(clock.Now()));
    ASSERT_TRUE(health.lastRecord);
    // The mark that MarkedBeacon(3) carries reads back as the first value of the latest record.
    EXPECT_EQ(health.lastRecord->values[0], 3);
    EXPECT_TRUE(health.outboxes.empty());
}

TEST_F(StationHealthTest, FramesThatCouldNotBeLoggedAreCountedApart)
{
    // The small disk can be mounted only as root; without that, the test is skipped rather than
    // failed.
    SmallDisk disk(256);
    if (!disk.mounted())
        GTEST_SKIP() << "a small disk of its own needs root";
    auto station = Station(1, disk.path());
    QTcpSocket* peer = Accept();
    // The disk is filled only after the station has started, so that it is the frame's write that
    // finds no room.
    disk.FillRoom();
    peer->write(Bytes(KissDataFrame(MarkedBeacon(1))));
    QTRY_COMPARE(station->Health().framesReceived, 1);
    // The frame still counts as received, but counts as not logged instead of logged.
    EXPECT_EQ(station->Health().framesLogged, 0);
    EXPECT_EQ(station->Health().framesNotLogged, 1);
}

TEST_F(StationHealthTest, TheAlarmStateIsTheAnnouncedOneAfterItsRecordsInARow)
{
    // With persist 2, an alarm state is announced only on the second record in a row to show it.
    auto station = Station(2);
    QTcpSocket* peer = Accept();
    // The limits given to WatchLimits appear in the health report.
    EXPECT_TRUE(station->Health().limits.fields[kBusVoltage].any());
    peer->write(Bytes(KissDataFrame(BusBeacon(700))));
    QTRY_COMPARE(station->Health().framesReceived, 1);
    // One red-low record is not yet enough: the announced state is still Normal.
    EXPECT_EQ(station->Health().announced[kBusVoltage], AlarmState::Normal);
    peer->write(Bytes(KissDataFrame(BusBeacon(700))));
    QTRY_COMPARE(station->Health().framesReceived, 2);
    // The second red-low record in a row changes the announced state.
    EXPECT_EQ(station->Health().announced[kBusVoltage], AlarmState::RedLow);
}

}  // namespace
}  // namespace orva::test
