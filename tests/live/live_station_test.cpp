/*
 * Runs LiveStation against a KISS server played by a QTcpServer on loopback, with a temporary log
 * folder and a fixed clock, and checks what it logs, hands on, forwards and says. The fixture's
 * Make() builds a station and collects its Said lines, received beacons and alarm texts into
 * members. Station() also calls Start(), after which Accept() yields the server's side of the
 * connection for the test to write frames to, close or reset. Receiver-role tests start with
 * Start(), which refuses a held or unusable folder up front; WindowStationTest uses the Window
 * role, connects with Connect() and takes the folder only when a beacon arrives. HttpTestServer
 * stands in for forwarding targets and the alarm notifier.
 */
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <regex>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

#include "examples/beacon_builder.h"
#include "export/day_log.h"
#include "live/live_station.h"
#include "sources/kiss_file_reader.h"
#include "sources/kiss_framing.h"
#include "station/log_folder_lock.h"
#include "station/outbox.h"
#include "tests/support/decoded_frames.h"
#include "tests/support/gtest_qtry.h"
#include "tests/support/http_test_server.h"
#include "tests/support/marked_beacon.h"
#include "tests/support/sids_form.h"
#include "tests/support/logged_marks.h"
#include "tests/support/temp_dir.h"

namespace orva::test {
namespace {

using namespace std::chrono;

// Passes the size explicitly so zero bytes inside a KISS frame are kept instead of ending the
// data.
QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    // Every recorded Said message ends with a newline, so each element here is one message.
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

bool Says(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// A beacon whose Bus Voltage (payload bytes 151-152, 0.008862 V a step)
// reads `raw`; every other value is 0.
std::string BusBeacon(unsigned raw)
{
    samples::BeaconBuilder b;
    // Writes the raw 16-bit reading at payload offset 151; every other byte the builder holds
    // stays zero.
    b.U16(151, raw);
    return b.payload();
}

constexpr unsigned kBusNormal = 900;  // 7.9758 V
constexpr unsigned kBusYellowLow = 800;  // 7.0896 V
constexpr unsigned kBusRedLow = 780;  // 6.9124 V
constexpr unsigned kBusLower = 700;  // 6.2034 V

Limits BusLimits()
{
    Limits limits;
    // Only this one field gets limits. The alarm texts below show 7.0 as its red low bound and 7.4
    // as its yellow low bound, which puts 780 in red, 800 in yellow and 900 within limits.
    limits.fields[11] = {7.0, 7.4, 8.4, 8.6};
    return limits;
}

// A clock that has moved on by a millisecond each time it is read, as a
// station's clock does between two readings while it is busy.
class TickingClock final : public Clock {
public:
    explicit TickingClock(system_clock::time_point start) : now_(start) {}
    // now_ is mutable so the const Now() can advance it; the very first read already returns start
    // + 1 ms.
    system_clock::time_point Now() const override { return now_ += milliseconds{1}; }

private:
    mutable system_clock::time_point now_;
};

// reconnectSeconds 0 means no retries: the tests below show the first loss of the connection then
// ends the run.
LiveSettings Settings(int port, const std::string& logDir, int reconnectSeconds)
{
    LiveSettings settings;
    settings.host = "127.0.0.1";
    settings.port = port;
    settings.logDir = logDir;
    settings.reconnectSeconds = reconnectSeconds;
    return settings;
}

// Ends a server's side of a connection with a reset (RST) instead of a FIN.
void Reset(QTcpSocket* peer)
{
    // Linger on with a zero timeout makes the kernel discard unsent data and send a reset when the
    // socket closes; abort() then closes it.
    const linger abrupt{1, 0};
    ::setsockopt(static_cast<int>(peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
    peer->abort();
}

// A live station as orva-decode --connect runs it, against a KISS server
// of the test's; what it says, the beacons it hands on and its alarms are
// collected.
class LiveStationTest : public ::testing::Test {
protected:
    // Listening without a port lets the system pick a free loopback port, which each station is
    // given through serverPort().
    LiveStationTest() { EXPECT_TRUE(server.listen(QHostAddress::LocalHost)); }

    std::unique_ptr<LiveStation> Make(const LiveSettings& settings, OutboxSender::Waits waits = {},
                                      const Clock* stationClock = nullptr,
                                      LiveStation::Role role = LiveStation::Role::Receiver)
    {
        // A station without a clock of its own uses the fixture's FixedClock, so every frame gets
        // the same receive time unless a test moves it.
        auto station = std::make_unique<LiveStation>(role, settings, stationClock ? *stationClock : clock, waits);
        QObject::connect(station.get(), &LiveStation::Said,
                         [this](bool, const QString& text, const QString&) { said += text.toStdString() + "\n"; });
        QObject::connect(station.get(), &LiveStation::BeaconReceived,
                         [this](const LiveBeacon& beacon) { beacons.push_back(beacon); });
        QObject::connect(station.get(), &LiveStation::AlarmRaised,
                         [this](const AlarmEvent& event) { alarms.push_back(event.text); });
        return station;
    }
    std::unique_ptr<LiveStation> Station(int reconnectSeconds)
    {
        auto station = Make(Settings(server.serverPort(), dir.path(), reconnectSeconds));
        const Status started = station->Start();
        EXPECT_TRUE(started.ok()) << Describe(started);
        return station;
    }
    QTcpSocket* Accept()
    {
        // Waits up to 3 s for the station's connection; the socket returned is a child of server
        // and goes with it.
        EXPECT_TRUE(server.waitForNewConnection(3000));
        return server.nextPendingConnection();
    }
    // Names the day log after the fixed clock's day; tests that move the clock past midnight read
    // the next day's file directly.
    std::string DayLog() const { return ReadFile(dir.File("2026-12-12_orva.kss")); }

    QTcpServer server;
    TempDir dir;
    std::string said;  // one line per message
    std::vector<LiveBeacon> beacons;
    std::vector<std::string> alarms;
    // The receive time every frame gets by default; the expected timestamps and alarm prefixes
    // below are written from it.
    FixedClock clock{sys_days{year{2026} / 12 / 12} + hours{9} + minutes{52} + seconds{5} + milliseconds{123}};
};

TEST_F(LiveStationTest, FramesSplitOrJoinedAreLoggedAndHandedOnDecodedOnce)
{
    auto station = Station(10);
    QTcpSocket* peer = Accept();
    const std::string first = KissDataFrame(MarkedBeacon(0));
    // Fifty bytes at a time with 5 ms pauses make the station see one frame split over reads, then
    // three frames joined in one write; each must be logged and decoded exactly once.
    for (std::size_t at = 0; at < first.size(); at += 50) {  // one frame over six reads
        peer->write(Bytes(first.substr(at, 50)));
        peer->flush();
        QTest::qWait(5);
    }
    peer->write(
        Bytes(KissDataFrame(MarkedBeacon(1)) + KissDataFrame(MarkedBeacon(2)) + KissDataFrame(MarkedBeacon(3))));
    QTRY_COMPARE(station->frames(), 4);
    EXPECT_EQ(MarksIn(DayLog()), Counting(0, 3));
    ASSERT_EQ(beacons.size(), 4u);
    for (int m = 0; m < 4; ++m) {
        const LiveBeacon& beacon = beacons[static_cast<std::size_t>(m)];
        EXPECT_EQ(static_cast<int>(beacon.record.values[0]), m);
        // number counts frames from 1, so mark m is the station's frame m + 1.
        EXPECT_EQ(beacon.number, m + 1);
        EXPECT_EQ(beacon.record.rxTimestamp, "2026-12-12 09:52:05.123");
        EXPECT_EQ(beacon.hexDump, QByteArray::fromStdString(MarkedBeacon(m)).toHex().toUpper().toStdString());
        EXPECT_EQ(beacon.logPath, dir.File("2026-12-12_orva.kss"));
    }
    EXPECT_TRUE(Says(said, "connected to 127.0.0.1:")) << said;
}

TEST_F(LiveStationTest, OurCallsignHeardEachLiveBeacon)
{
    LiveSettings settings = Settings(server.serverPort(), dir.path(), 10);
    settings.station = "DL1ABC-JO62";
    auto station = Make(settings);
    ASSERT_TRUE(station->Start().ok());
    QTcpSocket* peer = Accept();
    peer->write(Bytes(KissDataFrame(MarkedBeacon(0))));
    QTRY_COMPARE(station->frames(), 1);
    ASSERT_EQ(beacons.size(), 1u);
    // heardBy holds just the configured station tag.
    EXPECT_EQ(beacons[0].record.heardBy, std::vector<std::string>{"DL1ABC-JO62"});
}

TEST_F(LiveStationTest, AServerThatRestartsLosesNoFrame)
{
    // With a 1 s retry the station reconnects after the server closes, and the frames of both
    // connections land in one day log, in order.
    auto station = Station(1);
    QTcpSocket* peer = Accept();
    for (int m = 0; m < 3; ++m)
        peer->write(Bytes(KissDataFrame(MarkedBeacon(m))));
    peer->disconnectFromHost();
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), 5000);  // it came back
    peer = server.nextPendingConnection();
    for (int m = 3; m < 6; ++m)
        peer->write(Bytes(KissDataFrame(MarkedBeacon(m))));
    QTRY_COMPARE(station->frames(), 6);
    EXPECT_EQ(MarksIn(DayLog()), Counting(0, 5));
    EXPECT_NE(said.find("retrying in 1 s"), std::string::npos) << said;
}

TEST_F(LiveStationTest, TheFirstReconnectComesAfterASecondWhateverTheLongestWait)
{
    // The longest wait is 10 s, yet the first retry is announced as 1 s, and the station is back
    // within the 3 s wait below.
    auto station = Station(10);
    QTcpSocket* peer = Accept();
    peer->write(Bytes(KissDataFrame(MarkedBeacon(1))));
    QTRY_COMPARE(station->frames(), 1);
    peer->disconnectFromHost();
    QTRY_VERIFY(Says(said, "retrying in "));
    EXPECT_TRUE(Says(said, "retrying in 1 s")) << said;
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), 3000);  // back well before 10 s
}

// The client's end of the one TCP connection to `port` in this process.
int ClientSocketTo(quint16 port)
{
    // Scans descriptors 0 to 1023 for a socket whose peer port is the given one, and returns the
    // first match or -1.
    for (int fd = 0; fd < 1024; ++fd) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && peer.sin_family == AF_INET
            && ntohs(peer.sin_port) == port)
            return fd;
    }
    return -1;
}

TEST_F(LiveStationTest, ASilentlyDeadServerIsNoticedWithinAboutAMinute)
{
    auto station = Station(10);
    Accept();
    QTRY_VERIFY(Says(said, "connected to"));
    // Reads the keep-alive options straight off the station's socket, since LiveStation does not
    // expose them.
    const int fd = ClientSocketTo(server.serverPort());
    ASSERT_GE(fd, 0);
    int keepAlive = 0, idle = 0, interval = 0, probes = 0;
    socklen_t size = sizeof(int);
    ASSERT_EQ(::getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &keepAlive, &size), 0);
    ASSERT_EQ(::getsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, &size), 0);
    ASSERT_EQ(::getsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, &size), 0);
    ASSERT_EQ(::getsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, &size), 0);
    EXPECT_EQ(keepAlive, 1);
    // Silence, then every probe unanswered: the time until the kernel gives up.
    EXPECT_LE(idle + interval * probes, 75) << idle << " + " << interval << " x " << probes;
    // Zero idle would start probing at once, so it must be a positive wait. For example, 30 s idle
    // plus 5 probes 6 s apart makes 60 s, within the 75 s bound above.
    EXPECT_GT(idle, 0);
}

TEST_F(LiveStationTest, WithoutRetriesALossEndsTheRun)
{
    // A server that closes in good order after sending: a good end.
    auto station = Station(0);
    QSignalSpy finished(station.get(), &LiveStation::Finished);
    QTcpSocket* peer = Accept();
    peer->write(Bytes(KissDataFrame(MarkedBeacon(7))));
    peer->disconnectFromHost();
    QTRY_COMPARE(finished.size(), 1);
    // Finished carries the exit status: 0 when the server closed in good order.
    EXPECT_EQ(finished[0][0].toInt(), 0);
    EXPECT_EQ(MarksIn(DayLog()), std::vector<int>{7});
    station.reset();  // the folder has one live writer

    // No server at all: a failure, said on standard error.
    const quint16 port = server.serverPort();
    // Closing the server frees its port, so the second station's connect is refused, and with no
    // retries that ends the run with status 1.
    server.close();
    const LiveSettings settings = Settings(port, dir.path(), 0);
    auto unreachable = Make(settings);
    QSignalSpy failed(unreachable.get(), &LiveStation::Finished);
    ASSERT_TRUE(unreachable->Start().ok());
    QTRY_COMPARE(failed.size(), 1);
    EXPECT_EQ(failed[0][0].toInt(), 1);
    EXPECT_NE(said.find("refused"), std::string::npos) << said;
}

TEST_F(LiveStationTest, AResetEndsTheRunAsAFailure)
{
    struct Case {
        bool reset;
        int status;
        const char* said;
    };
    // An orderly close ends a no-retry run with status 0 and a reset with status 1; each case gets
    // a fresh station and clears said first.
    for (const Case& c :
         {Case{false, 0, "The remote host closed the connection"}, Case{true, 1, "The server reset the connection"}}) {
        said.clear();
        auto station = Station(0);
        QSignalSpy finished(station.get(), &LiveStation::Finished);
        QTcpSocket* peer = Accept();
        peer->write(Bytes(KissDataFrame(MarkedBeacon(1))));
        QTRY_COMPARE(station->frames(), 1);
        if (c.reset)
            Reset(peer);
        else
            peer->disconnectFromHost();
        QTRY_COMPARE(finished.size(), 1);
        EXPECT_EQ(finished[0][0].toInt(), c.status) << c.reset;
        EXPECT_TRUE(Says(said, c.said)) << said;
    }
}

TEST_F(LiveStationTest, FramesThatCouldNotBeLoggedFailTheRunAndAreCounted)
{
    struct Case {
        const char* name;
        std::function<std::string(const TempDir&)> folder;  // prepares the log folder
        int status;
        const char* says;  // the failure's line, after the folder; once only
    };
    // A day log that is a symlink to /dev/null is not a regular file, so every write fails; frames
    // are still counted and the run ends with status 1.
    const Case cases[] = {
        {"a folder to write in", [](const TempDir& d) { return d.path(); }, 0, nullptr},
        {"the day's log a device",
         [](const TempDir& d) {
             std::filesystem::create_symlink("/dev/null", d.File("2026-12-12_orva.kss"));
             return d.path();
         },
         1, "/2026-12-12_orva.kss: could not be written: not a regular file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        said.clear();
        const std::string logDir = c.folder(folder);
        const LiveSettings settings = Settings(server.serverPort(), logDir, 10);
        auto station = Make(settings);
        QSignalSpy finished(station.get(), &LiveStation::Finished);
        ASSERT_TRUE(station->Start().ok());
        QTcpSocket* peer = Accept();
        for (int m = 0; m < 3; ++m)
            peer->write(Bytes(KissDataFrame(MarkedBeacon(m))));
        QTRY_COMPARE(station->frames(), 3);
        // Stop ends the run; its summary gives the frames received and how many of them could not
        // be logged.
        station->Stop();
        QTRY_COMPARE(finished.size(), 1);
        EXPECT_EQ(finished[0][0].toInt(), c.status);
        EXPECT_TRUE(Says(said, "stopped after 3 frames")) << said;
        EXPECT_EQ(Says(said, "3 of 3 frames could not be logged"), c.status != 0) << said;
        if (c.says) {
            // The failure line is the folder followed by the file's reason; it must appear exactly
            // once, however many frames failed.
            const std::string line = logDir + c.says;
            const auto at = said.find(line);
            EXPECT_NE(at, std::string::npos) << said;
            EXPECT_EQ(said.find(line, at + 1), std::string::npos) << said;
        }
    }
}

TEST_F(LiveStationTest, AFolderThatIsHeldOrCannotBeMadeIsRefusedBeforeReceptionStarts)
{
    // The lock is taken by this same process, so the refusal below names this process's id.
    LogFolderLock window;  // another program receiving into the folder
    ASSERT_TRUE(window.Take(dir.path()).ok());
    const std::string plain = dir.Write("plain", "a file");
    struct Case {
        std::string folder;
        std::string reason;
    };
    // A folder under a plain file cannot be made, and the reason is the system's error text.
    const Case cases[] = {
        {dir.path(), "in use by process " + std::to_string(::getpid()) + ", which logs live frames into it"},
        {plain + "/logs", "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        auto station = Make(Settings(server.serverPort(), c.folder, 10));
        const Status refused = station->Start();
        EXPECT_EQ(refused.reason(), c.reason);
        // The subject may be the folder or a file inside it, so only the parent paths are
        // compared.
        EXPECT_EQ(std::filesystem::path(refused.subject()).parent_path(),
                  std::filesystem::path(c.folder).parent_path());
        // No connection reaches the server: the folder is checked before reception starts.
        EXPECT_FALSE(server.waitForNewConnection(50));
    }
    // Nothing was written, not even an empty day log.
    EXPECT_FALSE(std::filesystem::exists(DayLogPath(dir.path(), clock)));

    // Once the holder is gone, the folder is free.
    window.Release();
    auto station = Station(10);
    Accept()->write(Bytes(KissDataFrame(MarkedBeacon(1))));
    QTRY_COMPARE(station->frames(), 1);
    EXPECT_EQ(MarksIn(DayLog()), std::vector<int>{1});
}

TEST_F(LiveStationTest, AnOutboxThatCannotBeUsedLeavesTheLogAloneAndEachFrameIsCountedOnce)
{
    LiveSettings settings = Settings(server.serverPort(), dir.path(), 10);
    settings.sids = SidsStation{"http://127.0.0.1:9/x", 99999, "N0CALL", 1, 2};
    settings.influx = InfluxTarget{"http://127.0.0.1:9/write?db=orva", ""};
    // A plain file named outbox stands where the outbox folder must go, so no outbox can be
    // opened.
    dir.Write("outbox", "a file where the outbox folder goes");
    OutboxSender::Waits waits;
    // Short retry and report waits, so recovery and the size report show up within the test's
    // waits.
    waits.first = waits.longest = milliseconds{20};
    waits.sizeReport = milliseconds{50};
    auto station = Make(settings, waits);
    QSignalSpy finished(station.get(), &LiveStation::Finished);
    // The run goes on even though the outbox cannot be used, because frames are still logged.
    ASSERT_TRUE(station->Open().ok());
    ASSERT_TRUE(station->Start().ok());
    QTcpSocket* peer = Accept();
    for (int m = 0; m < 3; ++m)
        peer->write(Bytes(KissDataFrame(MarkedBeacon(m))));
    QTRY_COMPARE(station->frames(), 3);
    EXPECT_EQ(MarksIn(DayLog()), Counting(0, 2));
    // Said once as it happens, then in each report; not once per retry.
    const std::string once = "the outbox cannot be used: ";
    const std::string waiting = "; frames are still logged, forwarding to sids waits";
    QTRY_VERIFY(Says(said, "; forwarding to influx waits\n"));
    std::size_t saidOnce = 0;
    // Counts the lines that say the outbox cannot be used together with the waiting note; exactly
    // one may, however often the station retried.
    for (const std::string& line : Lines(said))
        saidOnce += Says(line, once) && Says(line, waiting);
    EXPECT_EQ(saidOnce, 1u) << said;

    // The folder made usable, forwarding goes on with the next frame.
    std::filesystem::remove(dir.File("outbox"));
    // With the blocking file gone, each outbox can be used again on its next retry and says so.
    QTRY_VERIFY(Says(said, "outbox sids can be used again; forwarding goes on"));
    QTRY_VERIFY(Says(said, "outbox influx can be used again; forwarding goes on"));
    peer->write(Bytes(KissDataFrame(MarkedBeacon(3))));
    QTRY_COMPARE(station->frames(), 4);
    station->Stop();
    QTRY_COMPARE(finished.size(), 1);
    // Status 1 because frames could not be put in the outbox: three of four, since the fourth came
    // after recovery, and its item is left waiting for the next run.
    EXPECT_EQ(finished[0][0].toInt(), 1);
    EXPECT_TRUE(Says(said, "3 of 4 frames could not be put in the outbox\n")) << said;
    EXPECT_TRUE(Says(said, "1 item waits in the outbox sids for the next run")) << said;
}

TEST_F(LiveStationTest, WithoutRetriesTheRunEndsOnlyOnceTheServerAnsweredWhatWasSent)
{
    HttpTestServer sids([](const HttpTestServer::Request&) { return HttpTestServer::Answer{200, {}}; });
    LiveSettings settings = Settings(server.serverPort(), dir.path(), 0);
    settings.sids = SidsStation{"http://127.0.0.1:" + std::to_string(sids.port()) + "/x", 99999, "N0CALL", 1, 2};
    auto station = Make(settings);
    QSignalSpy finished(station.get(), &LiveStation::Finished);
    ASSERT_TRUE(station->Start().ok());
    QTcpSocket* peer = Accept();
    peer->write(Bytes(KissDataFrame(MarkedBeacon(5))));
    // The server closes right after the frame, yet the run ends only once the sids server has
    // answered; status 0 and an empty outbox show nothing is left to resend.
    peer->disconnectFromHost();
    QTRY_COMPARE(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toInt(), 0) << said;
    station.reset();
    ASSERT_EQ(sids.requests().size(), 1u);
    // Reopening the outbox after the station is gone reads what it left on disk.
    auto opened = Outbox::Open(dir.path(), "sids", settings.outboxLimitBytes);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened.value()->heldItems(), 0u);  // the next run sends nothing twice
}

TEST_F(LiveStationTest, EveryBeaconReadsBackWithThePrintedTime)
{
    // 0x09 is the command byte of a timestamp frame: such beacons must still
    // read back as beacons.
    const char commands[] = {'\x00', kTimestampCommand, '\x05', kTimestampCommand, '\x7F', '\xFF'};
    const int count = static_cast<int>(std::size(commands));
    // The ticking clock advances on every read, so reading it twice for one frame would show up as
    // a mismatch between the handed-on time and the logged time.
    TickingClock ticking(clock.Now());
    const LiveSettings settings = Settings(server.serverPort(), dir.path(), 10);
    auto station = Make(settings, {}, &ticking);
    ASSERT_TRUE(station->Start().ok());
    QTcpSocket* peer = Accept();
    for (int m = 0; m < count; ++m)
        peer->write(Bytes(KissDataFrame(MarkedBeacon(m), commands[m])));
    QTRY_COMPARE(station->frames(), count);

    const std::vector<Logged> logged = LoggedIn(DayLog());
    ASSERT_EQ(logged.size(), static_cast<std::size_t>(count));
    ASSERT_EQ(beacons.size(), logged.size());
    for (int m = 0; m < count; ++m) {
        const Logged& beacon = logged[static_cast<std::size_t>(m)];
        EXPECT_EQ(beacon.mark, m);
        // "2026-12-12 09:52:05.124 UTC": the time handed on is the logged one.
        EXPECT_EQ(beacons[static_cast<std::size_t>(m)].record.rxTimestamp + " UTC", beacon.stamp);
    }
}

TEST_F(LiveStationTest, AnOutboxBeyondItsLimitDropsTheOldestAndWhatWaitsIsReported)
{
    QTcpServer down;  // a port nobody listens on once it closes: the SiDS server is away
    ASSERT_TRUE(down.listen(QHostAddress::LocalHost));
    const quint16 downPort = down.serverPort();
    // Closing right after listening leaves a port known to be unused, so connects to it are
    // refused.
    down.close();

    LiveSettings settings = Settings(server.serverPort(), dir.path(), 10);
    settings.sids = SidsStation{"http://127.0.0.1:" + std::to_string(downPort) + "/x", 99999, "N0CALL", 1, 2};
    constexpr std::uint64_t kItemBytes = 25 + 2 * 272 + 1;  // time, space, hex, line break
    // Room for exactly two items of 570 bytes (25 + 544 + 1), 1140 bytes in all, which the message
    // shows as 0 MB; four frames force two drops of the oldest.
    settings.outboxLimitBytes = 2 * kItemBytes;
    OutboxSender::Waits waits;
    waits.first = waits.longest = milliseconds{50};
    waits.sizeReport = milliseconds{100};
    auto station = Make(settings, waits);
    ASSERT_TRUE(station->Open().ok());
    ASSERT_TRUE(station->Start().ok());
    QTcpSocket* peer = Accept();
    for (int m = 0; m < 4; ++m)
        peer->write(Bytes(KissDataFrame(MarkedBeacon(m))));
    QTRY_COMPARE(station->frames(), 4);
    // Said once a minute at most: at the limit every frame drops an item.
    const std::string drops = "outbox sids over its limit of 0 MB: dropped the oldest items, ";
    // Only the first drop is said during the run; the second is counted and appears later in the
    // end-of-run total.
    EXPECT_TRUE(Says(said, drops + "1 so far\n")) << said;
    EXPECT_FALSE(Says(said, drops + "2 so far\n")) << said;
    QTRY_VERIFY(Says(said, "outbox sids: 2 items, " + std::to_string(2 * kItemBytes) + " bytes wait for the server"));
    // The size report runs on its own timer, so under a slow build it may be
    // printed before the first refused connection is.
    QTRY_VERIFY(Says(said, "Connection refused"));
    QSignalSpy finished(station.get(), &LiveStation::Finished);
    station->Stop();
    QTRY_COMPARE(finished.size(), 1);
    EXPECT_TRUE(Says(said, drops + "2 so far\n")) << said;  // the run's total, at its end
    station.reset();

    // The two newest wait for the next run.
    auto opened = Outbox::Open(dir.path(), "sids", settings.outboxLimitBytes);
    ASSERT_TRUE(opened.ok());
    std::vector<std::string> waiting;
    // Front and MarkSent empty the outbox in order; the text after its first 25 characters, the
    // time and a space, is the beacon's hex.
    while (const auto item = opened.value()->Front()) {
        waiting.push_back(item->text.substr(25));
        ASSERT_TRUE(opened.value()->MarkSent(*item).ok());
    }
    const std::string hex2 = QByteArray::fromStdString(MarkedBeacon(2)).toHex().toUpper().toStdString();
    const std::string hex3 = QByteArray::fromStdString(MarkedBeacon(3)).toHex().toUpper().toStdString();
    EXPECT_EQ(waiting, (std::vector<std::string>{hex2, hex3}));
}

TEST_F(LiveStationTest, RecordsCrossingALimitRaiseAnAlarmForEachLastingChange)
{
    struct Case {
        const char* name;
        int persist;
        std::vector<unsigned> readings;
        std::vector<std::string> alarms;
    };
    // Every record has the fixed clock's time, so all the alarms share this prefix.
    const std::string at = "ALARM 2026-12-12T09:52:05.123Z Bus Voltage ";
    // With persist 1 every change of state raises an alarm: yellow, red, then 700 stays red with
    // no alarm, back to yellow, then normal, with the repeated normal no change. With persist 3 a
    // state must last three records: red never does in the second case, while the third reaches
    // red on its third red record, reporting that record's 6.2034 V.
    const std::vector<Case> cases = {
        {"into red and back",
         1,
         {kBusNormal, kBusYellowLow, kBusRedLow, kBusLower, kBusYellowLow, kBusNormal, kBusNormal},
         {at + "7.0896 V YELLOW_LOW (yellow low 7.4)", at + "6.9124 V RED_LOW (red low 7)",
          at + "7.0896 V YELLOW_LOW (yellow low 7.4)", at + "7.9758 V NORMAL (within limits)"}},
        {"a flicker does not last three records",
         3,
         {kBusNormal, kBusRedLow, kBusNormal, kBusRedLow, kBusRedLow, kBusYellowLow, kBusNormal},
         {}},
        {"three records in red, three back",
         3,
         {kBusRedLow, kBusRedLow, kBusLower, kBusNormal, kBusNormal, kBusNormal},
         {at + "6.2034 V RED_LOW (red low 7)", at + "7.9758 V NORMAL (within limits)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveSettings settings = Settings(server.serverPort(), dir.path(), 10);
        settings.alarms.persist = c.persist;
        auto station = Make(settings);
        // Limits are set before Start, so the first record is already judged.
        station->WatchLimits(BusLimits());
        alarms.clear();
        ASSERT_TRUE(station->Start().ok());
        QTcpSocket* peer = Accept();
        for (const unsigned reading : c.readings)
            peer->write(Bytes(KissDataFrame(BusBeacon(reading))));
        QTRY_COMPARE(station->frames(), static_cast<std::int64_t>(c.readings.size()));
        EXPECT_EQ(alarms, c.alarms);
        // Each case's station is stopped and destroyed before the next one starts on the same
        // folder.
        station->Stop();
    }
}

// The waits of forwarding, given to the station: an answer within 0.5 s,
// retries from 50 ms. A server that fails, in turn with 503 and with
// requests it never answers, gets every beacon in order once it is back,
// and a beacon it refuses for good is set aside.
TEST_F(LiveStationTest, EveryAcceptedBeaconArrivesInOrderThroughFailuresAndARefusal)
{
    // The body the server returns with the 400 for mark 7; it is stored with the refused item.
    constexpr const char* kRefusal = "{\"frame\": [\"not a frame of this satellite\"]}";
    HttpTestServer http([](const HttpTestServer::Request&) { return HttpTestServer::Answer{201, "{}"}; });
    ASSERT_TRUE(http.listening());
    LiveSettings settings = Settings(server.serverPort(), dir.path(), 10);
    settings.sids = SidsStation{"http://127.0.0.1:" + std::to_string(http.port()) + "/api/telemetry/", 99999,
                                "DL1ABC/p", 49.731451, -8.95564};
    OutboxSender::Waits waits;
    waits.answer = milliseconds{500};
    waits.first = milliseconds{50};
    waits.longest = milliseconds{200};
    auto station = Make(settings, waits);
    ASSERT_TRUE(station->Start().ok());
    QTcpSocket* peer = Accept();
    const auto send = [&](int from, int to) {
        for (int mark = from; mark <= to; ++mark)
            peer->write(Bytes(KissDataFrame(MarkedBeacon(mark))));
    };
    send(0, 4);
    QTRY_COMPARE(AcceptedMarks(http).size(), 5u);

    // Odd requests get 503 and even ones no answer at all, so both kinds of failure occur, and the
    // station must keep retrying through them.
    int failing = 0;
    http.SetAnswer([&](const HttpTestServer::Request&) -> std::optional<HttpTestServer::Answer> {
        if (++failing % 2 == 0)
            return std::nullopt;
        return HttpTestServer::Answer{503, "busy"};
    });
    send(5, 9);
    // Four failures means at least two of each kind.
    QTRY_VERIFY_WITH_TIMEOUT(failing >= 4, 10000);
    EXPECT_TRUE(Says(said, "HTTP 503")) << said;
    QTRY_VERIFY(Says(said, "no answer within 500 ms"));

    http.SetAnswer([&](const HttpTestServer::Request& request) {
        if (MarkOf(request) == 7)
            return HttpTestServer::Answer{400, QByteArray(kRefusal)};
        return HttpTestServer::Answer{201, "{}"};
    });
    // Once mark 9 is accepted the order must run 0 to 9 without 7: the refused item is set aside,
    // not retried, so it does not hold up the rest.
    QTRY_VERIFY_WITH_TIMEOUT(!AcceptedMarks(http).empty() && AcceptedMarks(http).back() == 9, 10000);
    EXPECT_EQ(AcceptedMarks(http), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 8, 9}));
    EXPECT_TRUE(Says(said, "sids: the server accepts again")) << said;
    EXPECT_TRUE(Says(said, "sids: the server refused an item")) << said;
    const std::string rejected = ReadFile(dir.File("outbox/sids.rejected"));
    // Each rejected line holds the status, the beacon's time and hex, and the server's body,
    // separated by tabs.
    EXPECT_TRUE(Says(rejected, "\t400\t2026-12-12T09:52:05.123Z " + Hex(MarkedBeacon(7)) + "\t" + kRefusal))
        << rejected;
    // Nothing is left unforwarded: every beacon was either accepted or set aside.
    EXPECT_EQ(station->unforwarded(), 0);
}

TEST_F(LiveStationTest, SilentOnceWhenNoFrameComesHeardAtTheNextFrame)
{
    SystemClock systemClock;  // the silence is the timer's and the clock's
    LiveSettings settings = Settings(server.serverPort(), dir.path(), 10);
    // A 200 ms silence on the real clock, so the first alarm comes about 200 ms after connecting
    // with no frame.
    settings.alarms.silence = milliseconds{200};
    auto station = Make(settings, {}, &systemClock);
    ASSERT_TRUE(station->Start().ok());
    QTcpSocket* peer = Accept();
    QTRY_COMPARE(alarms.size(), 1u);
    QTest::qWait(500);  // longer than the silence again: still said once
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_TRUE(std::regex_match(alarms[0], std::regex(R"(ALARM \S+Z SILENT \(no frame since \S+Z\))"))) << alarms[0];

    peer->write(Bytes(KissDataFrame(MarkedBeacon(1))));
    QTRY_COMPARE(alarms.size(), 2u);
    EXPECT_TRUE(std::regex_match(alarms[1], std::regex(R"(ALARM \S+Z HEARD \(.*\))"))) << alarms[1];
}

TEST_F(LiveStationTest, AlarmsReachANotifierWithTheirPriority)
{
    HttpTestServer notifier([](const HttpTestServer::Request&) { return HttpTestServer::Answer{200, "{}"}; });
    ASSERT_TRUE(notifier.listening());
    LiveSettings settings = Settings(server.serverPort(), dir.path(), 10);
    settings.alarms.notifyUrl = "http://127.0.0.1:" + std::to_string(notifier.port()) + "/orva";
    OutboxSender::Waits waits;
    // A short gather wait, so the alarms reach the notifier soon after they are raised.
    waits.gather = milliseconds{10};
    auto station = Make(settings, waits);
    station->WatchLimits(BusLimits());
    ASSERT_TRUE(station->Start().ok());
    QTcpSocket* peer = Accept();
    // The first normal reading raises nothing, so three requests come: yellow, red and normal,
    // with priorities 4, 5 and 3.
    for (const unsigned reading : {kBusNormal, kBusYellowLow, kBusRedLow, kBusNormal})
        peer->write(Bytes(KissDataFrame(BusBeacon(reading))));
    QTRY_COMPARE(notifier.requests().size(), std::size_t{3});

    const struct {
        const char* priority;
        const char* state;
    } expected[] = {{"4", "YELLOW_LOW"}, {"5", "RED_LOW"}, {"3", "NORMAL"}};
    for (std::size_t i = 0; i < 3; ++i) {
        const HttpTestServer::Request& request = notifier.requests()[i];
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, "/orva");
        EXPECT_EQ(request.Header("priority"), expected[i].priority) << i;
        EXPECT_EQ(request.Header("title"), QByteArray("ORVA-KX Bus Voltage ") + expected[i].state) << i;
        EXPECT_EQ(request.Header("tags"), QByteArray("orva-kx,") + QByteArray(expected[i].state).toLower()) << i;
        EXPECT_TRUE(request.body.startsWith("ALARM ") && request.body.contains(expected[i].state)) << i;
    }
}

// The station as the window runs it: the folder is taken with a beacon,
// not before.
class WindowStationTest : public LiveStationTest {
protected:
    // Connect() opens the connection without taking the folder; the server's side is kept in peer
    // for Send().
    std::unique_ptr<LiveStation> WindowStation(const LiveSettings& settings)
    {
        auto station = Make(settings, {}, nullptr, LiveStation::Role::Window);
        EXPECT_TRUE(station->Connect().ok());
        peer = Accept();
        return station;
    }
    std::unique_ptr<LiveStation> WindowStation() { return WindowStation(Settings(server.serverPort(), Folder(), 10)); }
    std::string Folder() const { return dir.path() + "/"; }  // as the window names it
    void Send(const std::string& bytes) { peer->write(Bytes(bytes)); }
    // The timestamp frame the window writes before each logged beacon, at the fixed clock's time.
    std::string Stamp() const { return KissTimestampFrame("2026-12-12 09:52:05.123 UTC"); }

    QTcpSocket* peer = nullptr;
};

TEST_F(WindowStationTest, OnlyBeaconsAreDecodedAndLoggedEscapedOnesAsReceived)
{
    const std::string folder = dir.File("data/orva-decoder/");
    auto station = WindowStation(Settings(server.serverPort(), folder, 10));
    EXPECT_FALSE(std::filesystem::exists(folder));  // made for the first beacon
    std::string payload = MarkedBeacon(2);
    payload[0] = static_cast<char>(0xC0);
    payload[1] = static_cast<char>(0xDB);
    const std::string escaped = KissDataFrame(payload);
    // 0xC0 and 0xDB are the two KISS special bytes, each escaped into two, so the 275-byte frame
    // grows to 277.
    ASSERT_EQ(escaped.size(), 277u);
    const std::string junk = std::string(1, kFend) + "garbage" + kFend;
    const std::string shortFrame = KissDataFrame(MarkedBeacon(9).substr(1));
    const std::string longFrame = KissDataFrame(MarkedBeacon(9) + "x");
    // Junk between delimiters, a frame one byte short and one a byte long are neither decoded nor
    // logged; only the escaped beacon and mark 1 are.
    Send(junk + escaped + shortFrame + longFrame + KissDataFrame(MarkedBeacon(1)));
    QTRY_COMPARE(station->frames(), 2);
    QTest::qWait(50);
    ASSERT_EQ(beacons.size(), 2u);
    EXPECT_EQ(beacons[0].record.linkHeader.substr(0, 2), std::string("`") + static_cast<char>(0x6E));
    // rawBytes is the size as received, escapes included.
    EXPECT_EQ(beacons[0].rawBytes, 277);
    EXPECT_EQ(beacons[1].record.values[0], 1);
    // The log keeps the escaped bytes as they came, each beacon after its own timestamp frame.
    EXPECT_EQ(ReadFile(folder + "2026-12-12_orva.kss"), Stamp() + escaped + Stamp() + KissDataFrame(MarkedBeacon(1)));
}

TEST_F(WindowStationTest, FramesAfterMidnightUtcGoToTheNewDaysLog)
{
    auto station = WindowStation();
    // One frame just before midnight UTC and one just after go to different day logs, chosen by
    // the clock's time at each frame.
    clock.Set(sys_days{year{2026} / 12 / 12} + hours{23} + minutes{59} + seconds{59} + milliseconds{900});
    Send(KissDataFrame(MarkedBeacon(1)));
    QTRY_COMPARE(station->frames(), 1);
    clock.Set(sys_days{year{2026} / 12 / 13} + milliseconds{100});
    Send(KissDataFrame(MarkedBeacon(2)));
    QTRY_COMPARE(station->frames(), 2);
    EXPECT_EQ(MarksIn(DayLog()), std::vector<int>{1});
    EXPECT_EQ(ReadFile(dir.File("2026-12-13_orva.kss")),
              KissTimestampFrame("2026-12-13 00:00:00.100 UTC") + KissDataFrame(MarkedBeacon(2)));
    EXPECT_EQ(beacons.back().logPath, Folder() + "2026-12-13_orva.kss");
}

TEST_F(WindowStationTest, AFolderThatCannotBeMadeIsSaidAndBeaconsAreStillHandedOn)
{
    dir.Write("file", "");  // no folder can be made under a file
    auto station = WindowStation(Settings(server.serverPort(), dir.File("file/missing/"), 10));
    Send(KissDataFrame(MarkedBeacon(1)));
    QTRY_COMPARE(beacons.size(), 1u);
    EXPECT_EQ(beacons[0].record.values[0], 1);
    // An empty logPath marks a beacon that was handed on but not logged.
    EXPECT_TRUE(beacons[0].logPath.empty());
    EXPECT_TRUE(Says(said, dir.File("file/missing/") + "2026-12-12_orva.kss could not be written: ")) << said;
}

TEST_F(WindowStationTest, WhileAReceiverHoldsTheFolderBeaconsAreOnlyHandedOnAndTheFolderIsTakenOverAfter)
{
    HttpTestServer sids([](const HttpTestServer::Request&) { return HttpTestServer::Answer{201, {}}; });
    ASSERT_TRUE(sids.listening());
    auto receiver = std::make_unique<LogFolderLock>();
    // Taking the lock in this process stands in for a receiver that holds the folder.
    ASSERT_TRUE(receiver->Take(Folder()).ok());
    LiveSettings settings = Settings(server.serverPort(), Folder(), 10);
    settings.sids = SidsStation{"http://127.0.0.1:" + std::to_string(sids.port()) + "/x", 99999, "N0CALL", 1, 2};
    auto station = WindowStation(settings);
    Send(KissDataFrame(MarkedBeacon(2)) + KissDataFrame(MarkedBeacon(3)));
    QTRY_COMPARE(beacons.size(), 2u);
    // Said once, not once per beacon.
    EXPECT_EQ(said,
              Folder() + ": in use by process " + std::to_string(::getpid())
                  + ", which logs live frames into it; live frames are shown here but neither logged"
                    " nor forwarded\n");
    EXPECT_TRUE(beacons[1].logPath.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.File("2026-12-12_orva.kss")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("outbox/sids.items")));

    // The receiver stops: the next beacon is logged and forwarded from here.
    receiver.reset();
    // With the lock released, this beacon takes the folder; only from here on are beacons logged
    // and forwarded, and marks 2 and 3 never are.
    Send(KissDataFrame(MarkedBeacon(4)));
    QTRY_COMPARE(sids.requests().size(), 1u);
    EXPECT_EQ(MarkOf(sids.requests()[0]), 4);
    EXPECT_EQ(DayLog(), Stamp() + KissDataFrame(MarkedBeacon(4)));
    EXPECT_TRUE(Says(said, "Took over " + Folder() + ": live frames are logged and forwarded from now on\n")) << said;
    // The lock now names this process as the holder.
    EXPECT_EQ(LogFolderLock::Holder(Folder()), std::optional<pid_t>(::getpid()));

    // Closed: the folder goes once what was on its way is answered.
    station->Disconnect();
    // Taking the lock succeeds only once the station has let the folder go, which it does after
    // answers to what was in flight, hence the polling.
    QTRY_VERIFY(LogFolderLock().Take(Folder()).ok());
}

TEST_F(WindowStationTest, TheSameSettingsAgainKeepTheSendersOthersReplaceThem)
{
    HttpTestServer sids([](const HttpTestServer::Request&) { return HttpTestServer::Answer{201, {}}; });
    ASSERT_TRUE(sids.listening());
    LiveSettings settings = Settings(server.serverPort(), Folder(), 10);
    settings.sids = SidsStation{"http://127.0.0.1:" + std::to_string(sids.port()) + "/x", 99999, "N0CALL", 1, 2};
    auto station = WindowStation(settings);
    Send(KissDataFrame(MarkedBeacon(2)));
    QTRY_COMPARE(sids.requests().size(), 1u);
    // Identical settings keep the existing sender, so mark 3 goes out after mark 2 with nothing
    // lost.
    station->Reconfigure(settings);
    Send(KissDataFrame(MarkedBeacon(3)));
    QTRY_COMPARE(sids.requests().size(), 2u);
    EXPECT_EQ(MarkOf(sids.requests()[1]), 3);

    // Other settings: the old senders go, new ones take over.
    settings.sids->url = "http://127.0.0.1:" + std::to_string(sids.port()) + "/other/";
    // A changed URL replaces the sender, and the next beacon goes to the new target.
    station->Reconfigure(settings);
    Send(KissDataFrame(MarkedBeacon(4)));
    QTRY_VERIFY(!sids.requests().empty() && MarkOf(sids.requests().back()) == 4);
    EXPECT_EQ(sids.requests().back().target, "/other/");
}

}  // namespace
}  // namespace orva::test
