/*
 * Runs the orva-decode binary with --serve as a child process and judges it only from outside. It
 * checks the port it says it serves on, the line it prints per beacon and what a receiver run
 * against it logs. It also checks how it ends on a signal or with a client that never reads, and
 * how it refuses bad arguments. Replay starts the process with standard output and error in files
 * of a TempDir and kills it if still running when destroyed. Port polls the error file for the
 * serving line, so tests call it before connecting. Recording makes beacons holding the two bytes
 * KISS escapes, so byte-for-byte checks cover the escaping.
 */
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <netinet/in.h>
#include <regex>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "app/replay_server.h"
#include "sources/kiss_framing.h"
#include "tests/support/decoded_frames.h"
#include "tests/support/gtest_qtry.h"
#include "tests/support/marked_beacon.h"
#include "tests/support/temp_dir.h"
#include "tests/support/timed_recordings.h"

namespace orva::test {
namespace {

bool Says(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// Only text followed by a newline is a line, so "a", newline, "b" gives one line and a line still
// being written is not counted.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

// Beacons `gapSeconds` apart from 10:00:00, each told apart by its mark and
// holding the two bytes KISS escapes.
std::vector<Timed> Recording(int count, int gapSeconds)
{
    std::vector<Timed> beacons;
    for (int i = 0; i < count; ++i) {
        // MarkedBeacon must be at least 62 bytes long, as bytes 60 and 61 are overwritten.
        std::string payload = MarkedBeacon(i);
        payload[60] = kFend;
        payload[61] = kFesc;
        // The time is counted in seconds from 10:00:00: with a gap of 10, beacon 7 is at second
        // 70, written 10:01:10.000.
        const int second = i * gapSeconds;
        char time[32];
        std::snprintf(time, sizeof time, "2026-12-12 %02d:%02d:%02d.000", 10 + second / 3600, second / 60 % 60,
                      second % 60);
        beacons.push_back({time, payload});
    }
    return beacons;
}

// orva-decode --serve on a free port of 127.0.0.1, standard output and
// error in files of `dir`.
class Replay {
public:
    // dir is kept by reference, so the TempDir must outlive the Replay; the process starts at
    // once, before Port is asked.
    Replay(const TempDir& dir, const QStringList& args) : dir_(dir)
    {
        process.setStandardOutputFile(QString::fromStdString(dir.File("replay.out")));
        process.setStandardErrorFile(QString::fromStdString(dir.File("replay.err")));
        process.start(ORVA_DECODE_PATH, args);
    }
    ~Replay()
    {
        // A test that stops early leaves no process running behind it.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    // The port it said it listens on; 0 when it did not say so in time.
    int Port()
    {
        // Group 1 is the port's digits; static, so the pattern is built once for all tests.
        static const std::regex kServing(R"(serving \d+ beacons on 127\.0\.0\.1:(\d+))");
        std::smatch found;
        // The wait's result is not used: it ends early if the process exits, and the search below
        // decides the answer, 0 on timeout or exit.
        static_cast<void>(QTest::qWaitFor(
            [&] {
                const std::string said = err();
                return std::regex_search(said, found, kServing) || process.state() == QProcess::NotRunning;
            },
            10000));
        const std::string said = err();
        return std::regex_search(said, found, kServing) ? std::stoi(found[1].str()) : 0;
    }
    std::string out() const { return ReadFile(dir_.File("replay.out")); }
    std::string err() const { return ReadFile(dir_.File("replay.err")); }

    QProcess process;

private:
    const TempDir& dir_;
};

// Every day's log in `folder`, oldest first, as one: a run may pass midnight.
std::string LogsIn(const std::string& folder)
{
    std::vector<std::string> names;
    // Only .kss files count; sorting is by the whole path string.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".kss")
            names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    std::string logs;
    for (const std::string& name : names)
        logs += ReadFile(name);
    return logs;
}

// The line printed for a beacon sent: the recorded time in one layout
// whatever the file's, else the file's text, and the count.
TEST(ReplayLine, TheRecordedTimeAndTheCount)
{
    struct Case {
        std::string receiveTime;
        std::int64_t number;
        std::string line;
    };
    // A parsed time is written with milliseconds and UTC, so 10:00:02 gains .000; a time that
    // cannot be parsed is printed as given, an empty one as "no time", and two spaces come before
    // the count.
    for (const Case& c : std::vector<Case>{{"2026-12-12 10:00:00.250 UTC", 3, "2026-12-12 10:00:00.250 UTC  #3"},
                                           {"2026-12-12 10:00:02", 1, "2026-12-12 10:00:02.000 UTC  #1"},
                                           {"soon", 12, "soon  #12"},
                                           {"", 4, "no time  #4"}}) {
        const ReplayBeacon beacon{c.receiveTime, ParseReceiveTime(c.receiveTime), MarkedBeacon(0)};
        EXPECT_EQ(ReplayLine(beacon, c.number), c.line);
    }
}

TEST(ReplayServer, EveryBeaconReachesTheReceiversDayLogInOrderByteForByte)
{
    TempDir dir;
    // Two files whose beacons interleave in time.
    std::vector<Timed> even, odd;
    // Even indices go to one file, odd to the other, so the server must merge the two by time to
    // send the beacons in their recorded order.
    const std::vector<Timed> all = Recording(60, 1);
    for (std::size_t i = 0; i < all.size(); ++i)
        (i % 2 == 0 ? even : odd).push_back(all[i]);
    const std::string evenLog = dir.Write("even.kss", KissLogOf(even));
    // One file is a KISS log, the other a SatNOGS export, and the file whose first beacon comes
    // later is named first on the command line.
    const std::string oddExport = dir.Write("odd.csv", SatnogsExportOf(odd));
    std::filesystem::create_directory(dir.File("logs"));

    // Port 0 lets the system pick a free port, read back by Port; with --speed 1000 the test
    // expects the whole run within its 30 s wait.
    Replay replay(dir,
                  {"--serve", "0", "--speed", "1000", QString::fromStdString(oddExport),
                   QString::fromStdString(evenLog)});
    const int port = replay.Port();
    ASSERT_NE(port, 0) << replay.err();
    QProcess receiver;
    receiver.setStandardOutputFile(QString::fromStdString(dir.File("receiver.out")));
    receiver.setStandardErrorFile(QString::fromStdString(dir.File("receiver.err")));
    // --reconnect 0 lets the receiver end once the server closes, which its waitForFinished below
    // needs.
    receiver.start(ORVA_DECODE_PATH,
                   {"--connect", QString("127.0.0.1:%1").arg(port), "--log-dir",
                    QString::fromStdString(dir.File("logs")), "--reconnect", "0"});

    // The replay ends after its last beacon, and the receiver with it.
    ASSERT_TRUE(replay.process.waitForFinished(30000)) << replay.err();
    EXPECT_EQ(replay.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(replay.process.exitCode(), 0) << replay.err();
    ASSERT_TRUE(receiver.waitForFinished(30000));
    EXPECT_EQ(receiver.exitCode(), 0) << ReadFile(dir.File("receiver.err"));

    // Logs of every day, decoded and compared payload by payload, including the FEND and FESC
    // bytes each beacon holds.
    const DecodedFrames logged = DecodeKissLog(LogsIn(dir.File("logs")));
    ASSERT_EQ(logged.beacons.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(std::string(logged.beacons[i].begin(), logged.beacons[i].end()), all[i].payload) << i;
    EXPECT_EQ(Lines(ReadFile(dir.File("receiver.out"))).size(), all.size());

    // A line per beacon: its recorded time and how many went so far.
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < all.size(); ++i)
        expected.push_back(all[i].time + " UTC  #" + std::to_string(i + 1));
    EXPECT_EQ(Lines(replay.out()), expected);
    EXPECT_FALSE(Says(replay.err(), "anyone")) << "nobody else can reach 127.0.0.1";
    EXPECT_TRUE(Says(replay.err(), "beacons sent: 60\n")) << replay.err();
}

class ReplayServerSignal : public ::testing::TestWithParam<int> {};

TEST_P(ReplayServerSignal, EndsItAtOnceAndCleanly)
{
    TempDir dir;
    // Ten seconds between beacons, in a loop: nothing but the signal ends it soon.
    const std::string log = dir.Write("pass.kss", KissLogOf(Recording(3, 10)));
    Replay replay(dir, {"--serve", "0", "--loop", QString::fromStdString(log)});
    const int port = replay.Port();
    ASSERT_NE(port, 0) << replay.err();
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    // bytesAvailable changes only as the event loop runs, which QTRY_VERIFY does; the test goes on
    // once at least the first beacon's whole KISS frame has come.
    QTRY_VERIFY(client.bytesAvailable() >= static_cast<qint64>(KissDataFrame(MarkedBeacon(0)).size()));
    QTRY_VERIFY(Lines(replay.out()).size() == 1);

    ::kill(static_cast<pid_t>(replay.process.processId()), GetParam());
    ASSERT_TRUE(replay.process.waitForFinished(5000)) << "still waiting for the next beacon";
    // A normal exit with status 0: the signal was handled and the run ended, not cut off by the
    // signal itself.
    EXPECT_EQ(replay.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(replay.process.exitCode(), 0) << replay.err();
    QTRY_COMPARE(client.state(), QAbstractSocket::UnconnectedState);
    // Still one line: the signal ended the run before a second beacon.
    EXPECT_EQ(Lines(replay.out()).size(), 1u);
    EXPECT_TRUE(Says(replay.err(), "beacons sent: 1\n")) << replay.err();
}

INSTANTIATE_TEST_SUITE_P(Signals, ReplayServerSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& param) {
                             // Gives each instance a readable name for its signal.
                             return std::string(param.param == SIGTERM ? "Sigterm" : "Sigint");
                         });

TEST(ReplayServer, EndsAfterTheLastBeaconWhileAClientSendsAndNeverReads)
{
    TempDir dir;
    const std::string log = dir.Write("pass.kss", KissLogOf(Recording(20, 1)));
    Replay replay(dir, {"--serve", "0", "--speed", "1000", QString::fromStdString(log)});
    const int port = replay.Port();
    ASSERT_NE(port, 0) << replay.err();

    // A plain socket, so the test controls exactly what is written and that nothing is ever read.
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // What clients send is read and thrown away, never answered.
    const std::string chatter(100000, 'x');
    std::size_t sent = 0;
    while (sent < chatter.size()) {
        // MSG_NOSIGNAL makes a closed connection an error return instead of a SIGPIPE that would
        // end the test process.
        const ssize_t n = ::send(client, chatter.data() + sent, chatter.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(sent, chatter.size());

    // The client is closed only after the wait, so the server has to end while the client is still
    // connected.
    const bool ended = replay.process.waitForFinished(15000);
    ::close(client);
    ASSERT_TRUE(ended) << replay.err();
    EXPECT_EQ(replay.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(replay.process.exitCode(), 0) << replay.err();
    EXPECT_EQ(Lines(replay.out()).size(), 20u);
}

TEST(ReplayServer, AHostGivenIsSaidToBeOpenToAnyoneWhoCanReachIt)
{
    TempDir dir;
    const std::string log = dir.Write("pass.kss", KissLogOf(Recording(1, 1)));
    Replay replay(dir, {"--serve", "127.0.0.1:0", QString::fromStdString(log)});
    const int port = replay.Port();
    ASSERT_NE(port, 0) << replay.err();
    EXPECT_TRUE(Says(replay.err(), "anyone who can reach 127.0.0.1:" + std::to_string(port) + " can connect"))
        << replay.err();
    // With no client it never ends by itself; terminate sends SIGTERM.
    replay.process.terminate();
    ASSERT_TRUE(replay.process.waitForFinished(5000));
    EXPECT_EQ(replay.process.exitCode(), 0);
    EXPECT_EQ(replay.out(), "") << "no client, no beacon";
}

struct RefusalCase {
    std::string name;
    std::vector<std::string> files;  // in the test's folder; "*" stands for the port taken
    std::string said;  // "*" stands for the folder
};

class ReplayServerRefuses : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ReplayServerRefuses, WithAMessageAndStatusOne)
{
    const RefusalCase& c = GetParam();
    TempDir dir;
    dir.Write("pass.kss", KissLogOf(Recording(2, 1)));
    dir.Write("empty.kss", "");
    dir.Write("notes.csv", "nothing here|but words\n");
    // A port held by this server; every case passes it to --serve, where APortInUse expects the
    // failed listen and the others their own message.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost));
    QStringList args = {"--serve", QString::number(taken.serverPort())};
    for (const std::string& file : c.files)
        args << QString::fromStdString(dir.File(file));

    Replay replay(dir, args);
    ASSERT_TRUE(replay.process.waitForFinished(10000));
    EXPECT_EQ(replay.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(replay.process.exitCode(), 1) << replay.err();
    // In the expected message '*' becomes the folder and '#' the taken port, each only at its
    // first place.
    std::string said = c.said;
    if (const auto at = said.find('*'); at != std::string::npos)
        said.replace(at, 1, dir.path());
    if (const auto at = said.find('#'); at != std::string::npos)
        said.replace(at, 1, std::to_string(taken.serverPort()));
    EXPECT_TRUE(Says(replay.err(), said)) << replay.err();
    // Refused with nothing on standard output.
    EXPECT_EQ(replay.out(), "");
}

// empty.kss holds nothing and notes.csv only words, so neither gives a beacon; pass.kss is only
// used where named.
INSTANTIATE_TEST_SUITE_P(
    Table, ReplayServerRefuses,
    ::testing::Values(
        RefusalCase{"NoFile", {}, "orva-decode: --serve: no FILE to play back"},
        RefusalCase{"AMissingFile", {"pass.kss", "gone.kss"}, "orva-decode: */gone.kss: could not be read"},
        RefusalCase{"NoBeacon", {"empty.kss"}, "orva-decode: --serve: not one beacon in */empty.kss"},
        RefusalCase{"NoBeaconInAnyFile",
                    {"empty.kss", "notes.csv"},
                    "orva-decode: --serve: not one beacon in the FILEs"},
        RefusalCase{"APortInUse", {"pass.kss"}, "orva-decode: 127.0.0.1:#: cannot listen: "}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return param.param.name; });

}  // namespace
}  // namespace orva::test
