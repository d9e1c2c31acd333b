#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/station_receiver.h"
#include "sources/kiss_file_reader.h"
#include "sources/kiss_framing.h"
#include "tests/support/marked_beacon.h"
#include "tests/support/sending_server.h"
#include "tests/support/temp_dir.h"

namespace orva::test {
namespace {

using namespace std::chrono;

QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

// The marks of the beacons in a day's log, in order.
std::vector<int> MarksIn(const std::string& log)
{
    DecoderSession session;
    NullDecodeSink sink;
    LoadObserver observer;
    LoadRun run{session, sink, observer, {}, {}};
    LoadKissBytes(log, run);
    std::vector<int> marks;
    for (int n = 1; n <= session.store.recordCount(); ++n)
        marks.push_back(static_cast<int>(session.store.slot(n).values[0]));
    return marks;
}

std::vector<int> Counting(int from, int to)
{
    std::vector<int> marks;
    for (int m = from; m <= to; ++m)
        marks.push_back(m);
    return marks;
}

std::size_t LinesIn(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

class StationReceiverTest : public ::testing::Test {
protected:
    StationReceiverTest() { EXPECT_TRUE(server.listen(QHostAddress::LocalHost)); }

    std::unique_ptr<StationReceiver> Receiver(int reconnectSeconds)
    {
        ReceiverSettings settings{"127.0.0.1", server.serverPort(), dir.path(), reconnectSeconds};
        auto receiver = std::make_unique<StationReceiver>(settings, out, err, clock);
        receiver->Start();
        return receiver;
    }
    QTcpSocket* Accept()
    {
        EXPECT_TRUE(server.waitForNewConnection(3000));
        return server.nextPendingConnection();
    }
    std::string DayLog() const { return ReadFile(dir.File("2026-12-12_orva.kss")); }

    QTcpServer server;
    TempDir dir;
    std::ostringstream out, err;
    FixedClock clock{sys_days{year{2026} / 12 / 12} + hours{9} + minutes{52} + seconds{5} + milliseconds{123}};
};

TEST_F(StationReceiverTest, FramesSplitOrJoinedAreLoggedAndPrinted)
{
    auto receiver = Receiver(10);
    QTcpSocket* peer = Accept();
    const std::string first = KissDataFrame(MarkedBeacon(0));
    for (std::size_t at = 0; at < first.size(); at += 50) {  // one frame over six reads
        peer->write(Bytes(first.substr(at, 50)));
        peer->flush();
        QTest::qWait(5);
    }
    peer->write(Bytes(KissDataFrame(MarkedBeacon(1)) + KissDataFrame(MarkedBeacon(2)) + KissDataFrame(MarkedBeacon(3))));
    QTRY_COMPARE(receiver->frames(), 4);
    EXPECT_EQ(MarksIn(DayLog()), Counting(0, 3));
    EXPECT_EQ(LinesIn(out.str()), 4u);
    EXPECT_NE(out.str().find("2026-12-12 09:52:05.123 UTC  #4  "), std::string::npos) << out.str();
    EXPECT_NE(err.str().find("connected to 127.0.0.1:"), std::string::npos);
}

TEST_F(StationReceiverTest, AServerThatRestartsLosesNoFrame)
{
    auto receiver = Receiver(1);
    QTcpSocket* peer = Accept();
    for (int m = 0; m < 3; ++m)
        peer->write(Bytes(KissDataFrame(MarkedBeacon(m))));
    peer->disconnectFromHost();
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), 5000);  // it came back
    peer = server.nextPendingConnection();
    for (int m = 3; m < 6; ++m)
        peer->write(Bytes(KissDataFrame(MarkedBeacon(m))));
    QTRY_COMPARE(receiver->frames(), 6);
    EXPECT_EQ(MarksIn(DayLog()), Counting(0, 5));
    EXPECT_NE(err.str().find("retrying in 1 s"), std::string::npos) << err.str();
}

TEST_F(StationReceiverTest, WithoutRetriesALossEndsTheRun)
{
    // A server that closes in good order after sending: a good end.
    auto receiver = Receiver(0);
    QSignalSpy finished(receiver.get(), &StationReceiver::Finished);
    QTcpSocket* peer = Accept();
    peer->write(Bytes(KissDataFrame(MarkedBeacon(7))));
    peer->disconnectFromHost();
    QTRY_COMPARE(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toInt(), 0);
    EXPECT_EQ(MarksIn(DayLog()), std::vector<int>{7});

    // No server at all: a failure, said on standard error.
    const quint16 port = server.serverPort();
    server.close();
    ReceiverSettings settings{"127.0.0.1", port, dir.path(), 0};
    StationReceiver unreachable(settings, out, err, clock);
    QSignalSpy failed(&unreachable, &StationReceiver::Finished);
    unreachable.Start();
    QTRY_COMPARE(failed.size(), 1);
    EXPECT_EQ(failed[0][0].toInt(), 1);
    EXPECT_NE(err.str().find("refused"), std::string::npos) << err.str();
}

TEST(StationReceiverLine, TimeRecordAndTheValuesCheckedFirst)
{
    TelemetryRecord record;
    record.rxTimestamp = "2026-12-12 09:52:05.123";
    record.values[0] = 2;
    record.values[11] = 8.3214;
    record.values[21] = 8.3303;
    record.values[22] = 8.286;
    record.values[16] = 42.6849;
    record.values[23] = 43.583;
    record.values[32] = 38.3702;
    EXPECT_EQ(StationReceiver::FrameLine(record, 67),
              "2026-12-12 09:52:05.123 UTC  #67  NOMINAL  bus 8.3214 V  batt1 8.3303 V  batt2 8.286 V"
              "  CDH 42.6849 C  EPS 43.583 C  IF 38.3702 C");
}

TEST(StationReceiverProcess, SigtermInABurstLeavesEveryCompleteFrameLogged)
{
    TempDir dir;
    std::string burst;
    for (int i = 0; i < 40000; ++i)  // about 11 MB: far more than can arrive before the signal
        burst += KissDataFrame(MarkedBeacon(i % 200));
    SendingServer server(burst);

    QProcess receiver;
    receiver.setStandardOutputFile(QString::fromStdString(dir.File("out.txt")));
    receiver.setStandardErrorFile(QString::fromStdString(dir.File("err.txt")));
    receiver.start(ORVA_DECODE_PATH, {"--connect", QString("127.0.0.1:%1").arg(server.port()), "--log-dir",
                                      QString::fromStdString(dir.path())});
    ASSERT_TRUE(receiver.waitForStarted());
    // Wait for a good part of the burst to be written, then stop it.
    const std::string logName = [&] {
        for (int waited = 0; waited < 200; ++waited) {
            for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
                if (entry.path().extension() == ".kss" && entry.file_size() > 100000)
                    return entry.path().string();
            QTest::qWait(25);
        }
        return std::string();
    }();
    ASSERT_FALSE(logName.empty());
    receiver.terminate();  // SIGTERM
    ASSERT_TRUE(receiver.waitForFinished(10000));
    EXPECT_EQ(receiver.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(receiver.exitCode(), 0) << ReadFile(dir.File("err.txt"));

    const std::string log = ReadFile(logName);
    const std::vector<int> marks = MarksIn(log);
    ASSERT_GT(marks.size(), 10u);
    for (std::size_t i = 0; i < marks.size(); ++i)
        ASSERT_EQ(marks[i], static_cast<int>(i % 200)) << i;  // in order, none missing
    // Nothing but whole frames: a timestamp frame and its beacon, two FENDs each.
    EXPECT_EQ(static_cast<std::size_t>(std::count(log.begin(), log.end(), kFend)), 4 * marks.size());
    EXPECT_EQ(log.back(), kFend);
    EXPECT_EQ(LinesIn(ReadFile(dir.File("out.txt"))), marks.size());
    EXPECT_NE(ReadFile(dir.File("err.txt")).find("stopped after"), std::string::npos);
}

// The day's logs in `folder`; none when it is missing.
std::vector<std::string> DayLogsIn(const std::string& folder)
{
    std::vector<std::string> logs;
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(folder, missing))
        if (entry.path().string().ends_with("_orva.kss"))
            logs.push_back(entry.path().string());
    return logs;
}

// Without --log-dir the day's log goes where the window would put it, never
// into the folder the program was started from.
TEST(StationReceiverProcess, WithoutLogDirTheDayLogGoesToTheUsersFolder)
{
    struct Case {
        const char* what;
        bool dataHome;     // $XDG_DATA_HOME set to the test's "data"
        std::string conf;  // ~/.config/orva-decoder/conf.ini, "@" for the test's folder
        std::string folder;
    };
    const std::vector<Case> cases = {
        {"XDG_DATA_HOME", true, "", "data/orva-decoder"},
        {"XDG_DATA_HOME unset", false, "", "home/.local/share/orva-decoder"},
        {"LOG_DIR in conf.ini", true, "LOG_DIR = @/station logs\n", "station logs"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::filesystem::create_directories(dir.File("start"));
        std::filesystem::create_directories(dir.File("config/orva-decoder"));
        std::string conf = c.conf;
        if (const auto at = conf.find('@'); at != std::string::npos)
            conf.replace(at, 1, dir.path());
        if (!conf.empty())
            dir.Write("config/orva-decoder/conf.ini", conf);
        SendingServer server(KissDataFrame(MarkedBeacon(5)));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", QString::fromStdString(dir.File("home")));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(dir.File("config")));
        if (c.dataHome)
            environment.insert("XDG_DATA_HOME", QString::fromStdString(dir.File("data")));
        else
            environment.remove("XDG_DATA_HOME");
        QProcess receiver;
        receiver.setProcessEnvironment(environment);
        receiver.setWorkingDirectory(QString::fromStdString(dir.File("start")));
        receiver.start(ORVA_DECODE_PATH, {"--connect", QString("127.0.0.1:%1").arg(server.port()), "--reconnect", "0"});
        ASSERT_TRUE(receiver.waitForFinished(10000)) << c.what;
        const std::string err = receiver.readAllStandardError().toStdString();
        EXPECT_EQ(receiver.exitCode(), 0) << c.what << ": " << err;

        const std::string folder = dir.File(c.folder);
        EXPECT_NE(err.find("logs go to " + folder + "/\n"), std::string::npos) << c.what << ": " << err;
        const std::vector<std::string> logs = DayLogsIn(folder);
        ASSERT_EQ(logs.size(), 1u) << c.what << ": " << err;
        EXPECT_EQ(MarksIn(ReadFile(logs[0])), std::vector<int>{5}) << c.what;
        EXPECT_TRUE(std::filesystem::is_empty(dir.File("start"))) << c.what;
    }
}

}  // namespace
}  // namespace orva::test
