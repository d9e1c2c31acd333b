/*
 * Tests the station receiver both in-process and as the orva-decode program. The StationReceiver
 * fixture runs one against a local KISS server with a FixedClock and string streams, so log names
 * and printed times are fixed. The AlarmProgram tests raise events straight into the --on-alarm
 * runner through shell scripts that record how they were run. The process tests start
 * ORVA_DECODE_PATH with QProcess and feed it from QTcpServer or SendingServer. They send signals,
 * fill disks, hold the folder lock or break its pipes, then read the .kss logs, standard output
 * and standard error the run left behind. Helpers read marks, alarm lines, recorded program calls
 * and process states from /proc.
 */
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <linux/sockios.h>
#include <regex>
#include <set>
#include <sstream>
#include <sys/ioctl.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include "app/alarm_program.h"
#include "app/station_receiver.h"
#include "examples/beacon_builder.h"
#include "export/day_log.h"
#include "station/log_folder_lock.h"
#include "station/outbox.h"
#include "sources/live_frame.h"
#include "sources/kiss_file_reader.h"
#include "sources/kiss_framing.h"
#include "tests/support/gtest_qtry.h"
#include "tests/support/http_test_server.h"
#include "tests/support/marked_beacon.h"
#include "tests/support/sending_server.h"
#include "tests/support/small_disk.h"
#include "tests/support/decoded_frames.h"
#include "tests/support/logged_marks.h"
#include "tests/support/temp_dir.h"

namespace orva::test {
namespace {

using namespace std::chrono;

QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

std::size_t LinesIn(const std::string& text)
{
    // Counts newline characters; a last line without a newline is not counted.
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

bool Says(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// A beacon whose Bus Voltage (payload bytes 151-152, 0.008862 V a step)
// reads `raw`; every other value is 0.
std::string BusBeacon(unsigned raw)
{
    samples::BeaconBuilder b;
    b.U16(151, raw);
    return b.payload();
}

// 900 steps times 0.008862 V gives 7.9758 V; the other readings follow the same way, with 780
// giving 6.91236 printed as 6.9124.
constexpr unsigned kBusNormal = 900;  // 7.9758 V
constexpr unsigned kBusYellowLow = 800;  // 7.0896 V
constexpr unsigned kBusRedLow = 780;  // 6.9124 V
constexpr unsigned kBusLower = 700;  // 6.2034 V
// The alarm tests expect 7.0896 V to be YELLOW_LOW against 7.4 and 6.9124 V to be RED_LOW against
// 7.
constexpr const char* kBusLimits = "Bus Voltage = 7.0, 7.4, 8.4, 8.6\n";

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Matches only the full form with milliseconds, for example "2026-12-12T09:52:05.123Z", 24
// characters.
const std::regex kIsoTime(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");

// The ALARM lines of a receiver's standard error, each with its time
// (checked to be ISO 8601 with milliseconds and "Z") written "<T>".
std::vector<std::string> AlarmLines(const std::string& err)
{
    std::vector<std::string> alarms;
    for (std::string line : Lines(err)) {
        // rfind with start 0 is a prefix test: only lines that begin with "ALARM " are kept.
        if (line.rfind("ALARM ", 0) != 0)
            continue;
        // 6 skips "ALARM " and 24 is the length of the ISO time, so the time must sit directly
        // after the prefix.
        EXPECT_TRUE(std::regex_match(line.substr(6, 24), kIsoTime)) << line;
        // Replacing the time with "<T>" lets the lines be compared exactly despite the real clock.
        alarms.push_back(line.replace(6, 24, "<T>"));
    }
    return alarms;
}

// Writes an executable shell script into `dir`.
std::string Script(const TempDir& dir, const std::string& name, const std::string& body)
{
    // The shebang is prepended, so body holds only the commands.
    const std::string path = dir.Write(name, "#!/bin/sh\n" + body);
    // Setting permissions replaces the old mode, so the script becomes readable, writable and
    // executable by its owner only.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

// An --on-alarm program that writes its argument and the ORVA_ALARM_
// variables into a file of its own beside itself, for a test to read.
std::string RecordingProgram(const TempDir& dir)
{
    // mktemp gives each run a file of its own, so runs going on together cannot overwrite one
    // another's record; sort fixes the order of the variables.
    return Script(dir, "alarm.sh",
                  "out=$(mktemp \"$0.call.XXXXXX\")\n"
                  "{ printf 'ARG=%s\\n' \"$1\"; env | grep '^ORVA_ALARM_' | sort; } > \"$out\"\n");
}

// What the recording program wrote, one text per run, its time written
// "<T>", sorted: the programs may run in any order.
std::vector<std::string> ProgramCalls(const TempDir& dir)
{
    std::vector<std::string> calls;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        // Only the files named alarm.sh.call.* that RecordingProgram's runs created are read.
        if (entry.path().filename().string().rfind("alarm.sh.call.", 0) != 0)
            continue;
        std::string call = ReadFile(entry.path().string());
        std::smatch time;
        EXPECT_TRUE(std::regex_search(call, time, std::regex("ORVA_ALARM_TIME=(.*)\n"))) << call;
        EXPECT_TRUE(std::regex_match(time[1].str(), kIsoTime)) << call;
        // The argument's time is the variable's.
        const std::string stamp = time[1].str();
        // Every occurrence of the time becomes "<T>", in ARG as well as in ORVA_ALARM_TIME; the
        // search goes on from the replacement, which cannot match again.
        for (auto at = call.find(stamp); at != std::string::npos; at = call.find(stamp, at))
            call.replace(at, stamp.size(), "<T>");
        calls.push_back(call);
    }
    // Sorted because the runs may finish in any order; callers sort their expected list the same
    // way.
    std::sort(calls.begin(), calls.end());
    return calls;
}

// A clock that has moved on by a millisecond each time it is read, as a
// station's clock does between two readings while it is busy.
class TickingClock final : public Clock {
public:
    explicit TickingClock(system_clock::time_point start) : now_(start) {}
    system_clock::time_point Now() const override { return now_ += milliseconds{1}; }

private:
    mutable system_clock::time_point now_;
};

ReceiverSettings Settings(int port, const std::string& logDir, int reconnectSeconds)
{
    // Only host, port, log folder and reconnect delay are set; everything else keeps its default.
    ReceiverSettings settings;
    settings.host = "127.0.0.1";
    settings.port = port;
    settings.logDir = logDir;
    settings.reconnectSeconds = reconnectSeconds;
    return settings;
}

class StationReceiverTest : public ::testing::Test {
protected:
    StationReceiverTest() { EXPECT_TRUE(server.listen(QHostAddress::LocalHost)); }

    // Start must succeed; the receiver then connects to server, which Accept picks up.
    std::unique_ptr<StationReceiver> Receiver(int reconnectSeconds)
    {
        const ReceiverSettings settings = Settings(server.serverPort(), dir.path(), reconnectSeconds);
        auto receiver = std::make_unique<StationReceiver>(settings, out, err, clock);
        const Status started = receiver->Start();
        EXPECT_TRUE(started.ok()) << Describe(started);
        return receiver;
    }
    QTcpSocket* Accept()
    {
        // Three seconds for the receiver's connection; null is returned if none came.
        EXPECT_TRUE(server.waitForNewConnection(3000));
        return server.nextPendingConnection();
    }
    // The name follows from the fixed clock's date.
    std::string DayLog() const { return ReadFile(dir.File("2026-12-12_orva.kss")); }

    QTcpServer server;
    TempDir dir;
    std::ostringstream out, err;
    // Every frame the fixture receiver handles is stamped 2026-12-12 09:52:05.123 UTC.
    FixedClock clock{sys_days{year{2026} / 12 / 12} + hours{9} + minutes{52} + seconds{5} + milliseconds{123}};
};

TEST_F(StationReceiverTest, FramesSplitOrJoinedAreLoggedAndPrinted)
{
    auto receiver = Receiver(10);
    QTcpSocket* peer = Accept();
    const std::string first = KissDataFrame(MarkedBeacon(0));
    // 50-byte pieces with a 5 ms pause between them, so the receiver sees the frame arrive in
    // parts.
    for (std::size_t at = 0; at < first.size(); at += 50) {  // one frame over six reads
        peer->write(Bytes(first.substr(at, 50)));
        peer->flush();
        QTest::qWait(5);
    }
    // Three whole frames in a single write, to be split apart again.
    peer->write(
        Bytes(KissDataFrame(MarkedBeacon(1)) + KissDataFrame(MarkedBeacon(2)) + KissDataFrame(MarkedBeacon(3))));
    QTRY_COMPARE(receiver->frames(), 4);
    EXPECT_EQ(MarksIn(DayLog()), Counting(0, 3));
    EXPECT_EQ(LinesIn(out.str()), 4u);
    // The fourth frame is printed as "#4": frame numbers start at 1 and the time comes from the
    // fixed clock.
    EXPECT_NE(out.str().find("2026-12-12 09:52:05.123 UTC  #4  "), std::string::npos) << out.str();
    EXPECT_NE(err.str().find("connected to 127.0.0.1:"), std::string::npos);
}

TEST(AlarmProgram, AtMostFourAtOnceTheOthersWaitAndNoneIsDropped)
{
    TempDir dir;
    // Each run notes how many runs are under way, itself included.
    const std::string path = Script(dir, "slow.sh",
                                    "touch \"$0.running.$$\"\n"
                                    "ls \"$0\".running.* | wc -l >> \"$0.counts\"\n"
                                    "sleep 0.5\n"
                                    "rm \"$0.running.$$\"\n"
                                    "echo \"$ORVA_ALARM_VALUE\" >> \"$0.done\"\n");
    std::ostringstream err;
    AlarmProgram program(path, err);
    QSignalSpy idle(&program, &AlarmProgram::Idle);
    std::vector<std::string> values;
    for (int i = 0; i < 10; ++i) {
        AlarmEvent event;
        event.value = std::to_string(i);
        event.text = "ALARM " + event.value;
        program.Raise(event);
        values.push_back(event.value);
    }
    // Checked right after the ten calls: Raise starts up to four runs at once and queues the rest.
    EXPECT_EQ(program.running(), 4);
    EXPECT_EQ(program.waiting(), 6u);
    // Idle is expected to fire once, after every queued run has ended.
    QTRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 30000);

    std::vector<std::string> done = Lines(ReadFile(path + ".done"));
    std::sort(done.begin(), done.end());
    // Sorted because runs finish in any order; all ten values must be present, none lost.
    EXPECT_EQ(done, values);
    const std::vector<std::string> counts = Lines(ReadFile(path + ".counts"));
    EXPECT_EQ(counts.size(), 10u);
    for (const std::string& count : counts)
        EXPECT_LE(std::stoi(count), 4);
    EXPECT_EQ(err.str(), "");
}

TEST(AlarmProgram, ARunThatHangsIsKilledAndTheNextOneRuns)
{
    TempDir dir;
    const std::string path = Script(dir, "hang.sh",
                                    "[ \"$ORVA_ALARM_VALUE\" = hang ] && exec sleep 60\n"
                                    "echo \"$ORVA_ALARM_VALUE\" >> \"$0.done\"\n"
                                    "exit 3\n");
    std::ostringstream err;
    // The third argument is the run's time limit, 300 ms here.
    AlarmProgram program(path, err, milliseconds{300});
    QSignalSpy idle(&program, &AlarmProgram::Idle);
    // Four hanging runs take every slot, so "next" can start only once one of them is killed.
    for (const char* value : {"hang", "hang", "hang", "hang", "next"}) {
        AlarmEvent event;
        event.value = value;
        program.Raise(event);
    }
    QTRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 10000);
    EXPECT_EQ(ReadFile(path + ".done"), "next\n");
    // The next run starts as the first hanging one is killed, and may end
    // before the others are.
    const std::string killed = "orva-decode: --on-alarm " + path + ": killed after 0.3 s";
    const std::string failed = "orva-decode: --on-alarm " + path + ": exit status 3";
    std::vector<std::string> said = Lines(err.str());
    std::sort(said.begin(), said.end());
    // Sorted because the finished "next" may report before the remaining kills do.
    EXPECT_EQ(said, (std::vector<std::string>{failed, killed, killed, killed, killed}));
}

// True while `pid` runs: neither gone nor a zombie waiting to be reaped.
bool Running(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // An unreadable stat file means the process no longer exists.
    if (!std::getline(stat, line))
        return false;
    // The state letter comes two characters after the last ')', because the name in parentheses
    // may itself contain one.
    const std::size_t afterName = line.rfind(')');
    return afterName != std::string::npos && afterName + 2 < line.size() && line[afterName + 2] != 'Z';
}

TEST(AlarmProgram, AKilledRunTakesWhatItStartedWithIt)
{
    TempDir dir;
    // The background sleep would outlive its shell unless the kill reaches it as well.
    const std::string path = Script(dir, "spawn.sh",
                                    "sleep 60 &\n"
                                    "echo $! > \"$0.child\"\n"
                                    "wait\n");
    std::ostringstream err;
    AlarmProgram program(path, err, milliseconds{300});
    QSignalSpy idle(&program, &AlarmProgram::Idle);
    program.Raise(AlarmEvent{});
    QTRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 10000);
    // The child's pid is read from the file the script wrote before it was killed.
    const pid_t child = static_cast<pid_t>(std::stol(ReadFile(path + ".child")));
    // Waits up to five seconds for the child to be gone or left as a zombie.
    QTRY_VERIFY_WITH_TIMEOUT(!Running(child), 5000);
    EXPECT_TRUE(Says(err.str(), "killed after 0.3 s")) << err.str();
}

TEST(AlarmProgram, TheProgramGetsTheAlarmButNoSecret)
{
    TempDir dir;
    const std::string path = Script(dir, "env.sh", "env > \"$0.env\"\n");
    // Set before the program runs, so the run would inherit them unless they are removed from its
    // environment.
    qputenv("ORVA_INFLUX_TOKEN", "influx-secret");
    qputenv("ORVA_SATNOGS_TOKEN", "satnogs-secret");
    qputenv("ORVA_ALARM_TEST_KEPT", "kept");
    std::ostringstream err;
    AlarmProgram program(path, err);
    QSignalSpy idle(&program, &AlarmProgram::Idle);
    AlarmEvent event;
    event.field = "bus_voltage";
    program.Raise(event);
    QTRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 10000);
    // Removed again so the variables do not reach later tests in this process.
    qunsetenv("ORVA_INFLUX_TOKEN");
    qunsetenv("ORVA_SATNOGS_TOKEN");
    qunsetenv("ORVA_ALARM_TEST_KEPT");
    const std::string environment = ReadFile(path + ".env");
    // Neither token value may appear anywhere in the run's environment.
    EXPECT_FALSE(Says(environment, "secret")) << environment;
    EXPECT_TRUE(Says(environment, "ORVA_ALARM_FIELD=bus_voltage\n"));
    // An ORVA_ALARM_ variable set outside the receiver passes through unchanged, as does PATH.
    EXPECT_TRUE(Says(environment, "ORVA_ALARM_TEST_KEPT=kept\n"));
    EXPECT_TRUE(Says(environment, "PATH="));
}

TEST(AlarmProgram, SecretsAreTheTokenVariablesOfThisProgram)
{
    for (const char* secret : {"ORVA_INFLUX_TOKEN", "ORVA_SATNOGS_TOKEN", "ORVA_SIDS_TOKEN"})
        EXPECT_TRUE(IsSecretVariable(secret)) << secret;
    // TOKEN alone and ORVA_TOKENS_DIR are kept, so being secret needs more than the word TOKEN in
    // a name.
    for (const char* kept : {"ORVA_ALARM_FIELD", "TOKEN", "HOME", "ORVA_TOKENS_DIR"})
        EXPECT_FALSE(IsSecretVariable(kept)) << kept;
}

TEST(StationReceiverLine, TimeRecordAndTheValuesCheckedFirst)
{
    TelemetryRecord record;
    record.rxTimestamp = "2026-12-12 09:52:05.123";
    // values[0] is 2 here; the values placed below are those the expected line prints: indices 11,
    // 21 and 22 as bus, batt1 and batt2, then 16, 23 and 32 as CDH, EPS and IF.
    record.values[0] = 2;
    record.values[11] = 8.3214;
    record.values[21] = 8.3303;
    record.values[22] = 8.286;
    record.values[16] = 42.6849;
    record.values[23] = 43.583;
    record.values[32] = 38.3702;
    // The second argument is the frame number printed after "#"; the values appear without
    // trailing zeros, e.g. 8.286.
    EXPECT_EQ(StationReceiver::FrameLine(record, 67),
              "2026-12-12 09:52:05.123 UTC  #67  NOMINAL  bus 8.3214 V  batt1 8.3303 V  batt2 8.286 V"
              "  CDH 42.6849 C  EPS 43.583 C  IF 38.3702 C");
}

TEST(StationReceiverProcess, SigtermInABurstLeavesEveryCompleteFrameLogged)
{
    TempDir dir;
    std::string burst;
    // Marks repeat 0 to 199, so the order can still be checked frame by frame in a long log.
    for (int i = 0; i < 40000; ++i)  // about 11 MB: far more than can arrive before the signal
        burst += KissDataFrame(MarkedBeacon(i % 200));
    SendingServer server(burst);

    QProcess receiver;
    receiver.setStandardOutputFile(QString::fromStdString(dir.File("out.txt")));
    receiver.setStandardErrorFile(QString::fromStdString(dir.File("err.txt")));
    receiver.start(ORVA_DECODE_PATH,
                   {"--connect", QString("127.0.0.1:%1").arg(server.port()), "--log-dir",
                    QString::fromStdString(dir.path())});
    ASSERT_TRUE(receiver.waitForStarted());
    // Wait for a good part of the burst to be written, then stop it.
    const std::string logName = [&] {
        // Up to 200 rounds of 25 ms, about five seconds, for a log of more than 100000 bytes.
        for (int waited = 0; waited < 200; ++waited) {
            for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
                if (entry.path().extension() == ".kss" && entry.file_size() > 100000)
                    return entry.path().string();
            QTest::qWait(25);
        }
        // An empty name means no log grew large enough, which the assert below reports.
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
    // A log ending in FEND has no partial frame at its end.
    EXPECT_EQ(log.back(), kFend);
    // One printed line per logged frame.
    EXPECT_EQ(LinesIn(ReadFile(dir.File("out.txt"))), marks.size());
    EXPECT_NE(ReadFile(dir.File("err.txt")).find("stopped after"), std::string::npos);
}

// orva-decode --connect run as a station runs it, logging into `dir`, with
// standard error in err.txt and standard output in out.txt (or left to
// whatever the caller set up).
void StartReceiver(QProcess& receiver, int port, const TempDir& dir, bool outputToFile = true)
{
    // With outputToFile false, standard output is left to whatever the caller set up, as a pipe
    // into head.
    if (outputToFile)
        receiver.setStandardOutputFile(QString::fromStdString(dir.File("out.txt")));
    receiver.setStandardErrorFile(QString::fromStdString(dir.File("err.txt")));
    receiver.start(ORVA_DECODE_PATH,
                   {"--connect", QString("127.0.0.1:%1").arg(port), "--log-dir", QString::fromStdString(dir.path())});
}

// Every day's log in `dir`, oldest first, as one: a run may pass midnight.
std::string LogsIn(const std::string& folder)
{
    std::vector<std::string> names;
    // Only regular .kss files are joined; a FIFO named like a log is left out.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".kss" && entry.is_regular_file())
            names.push_back(entry.path().string());
    // Sorted by name, so the logs are read oldest first.
    std::sort(names.begin(), names.end());
    std::string logs;
    for (const std::string& name : names)
        logs += ReadFile(name);
    return logs;
}

std::string LogsIn(const TempDir& dir) { return LogsIn(dir.path()); }

bool IsStopped(qint64 pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // If the file cannot be read the line stays empty, and the search below returns false.
    std::getline(stat, line);
    const auto state = line.rfind(") ");  // the name in parentheses may hold anything
    // "T" is the state letter the kernel shows for a stopped process.
    return state != std::string::npos && line.substr(state + 2, 1) == "T";
}

TEST(StationReceiverProcess, SigtermAfterAPauseLogsEveryFrameTheHostAcknowledged)
{
    TempDir dir;
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QProcess receiver;
    StartReceiver(receiver, server.serverPort(), dir);
    ASSERT_TRUE(server.waitForNewConnection(10000));
    QTcpSocket* peer = server.nextPendingConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Says(ReadFile(dir.File("err.txt")), "connected to"); }, 10000));

    // The receiver stands still while the server sends until its socket
    // takes no more: what the host acknowledged is in its kernel buffer.
    const auto pid = static_cast<pid_t>(receiver.processId());
    ::kill(pid, SIGSTOP);
    // The receiver must have really stopped before filling the socket, or it could read some of
    // the data.
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsStopped(pid); }, 10000));
    const int fd = static_cast<int>(peer->socketDescriptor());
    std::string sent;
    // Sends whole frames without blocking until the kernel accepts less than a frame, capped at 64
    // MiB.
    for (int m = 0; sent.size() < (64u << 20); ++m) {
        const std::string frame = KissDataFrame(MarkedBeacon(m % 200));
        const ssize_t n = ::send(fd, frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        // Only the bytes the kernel took are recorded, so a partly sent frame is kept partly.
        if (n > 0)
            sent.append(frame, 0, static_cast<std::size_t>(n));
        if (n < static_cast<ssize_t>(frame.size()))
            break;
    }
    int unacknowledged = 0;
    // SIOCOUTQ reports the bytes still waiting in the send queue; what has left it is what the
    // receiver's host acknowledged.
    ASSERT_EQ(::ioctl(fd, SIOCOUTQ, &unacknowledged), 0);
    const std::string acknowledged = sent.substr(0, sent.size() - static_cast<std::size_t>(unacknowledged));
    // Two FENDs per whole frame: 25 frames plus the opening FEND of a 26th give 51 / 2 = 25.
    const auto acknowledgedFrames = static_cast<std::size_t>(std::count(acknowledged.begin(), acknowledged.end(), kFend)
                                                             / 2);
    ASSERT_GT(acknowledgedFrames, 10u);  // however small the host's buffers

    ::kill(pid, SIGTERM);
    ::kill(pid, SIGCONT);
    ASSERT_TRUE(receiver.waitForFinished(10000));
    EXPECT_EQ(receiver.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(receiver.exitCode(), 0) << ReadFile(dir.File("err.txt"));
    const std::vector<int> marks = MarksIn(LogsIn(dir));
    // At least every acknowledged frame is logged, read from the kernel buffer before the receiver
    // stops.
    EXPECT_GE(marks.size(), acknowledgedFrames);
    for (std::size_t i = 0; i < marks.size(); ++i)
        ASSERT_EQ(marks[i], static_cast<int>(i % 200)) << i;
    EXPECT_EQ(LinesIn(ReadFile(dir.File("out.txt"))), marks.size());
    // The count in the goodbye line must equal the number of marks actually logged.
    EXPECT_TRUE(Says(ReadFile(dir.File("err.txt")), "stopped after " + std::to_string(marks.size()) + " frames"))
        << ReadFile(dir.File("err.txt"));
}

TEST(StationReceiverProcess, AReaderThatLeavesLosesNoFrame)
{
    constexpr int kFrames = 2000;
    TempDir dir;
    std::string stream;
    for (int i = 0; i < kFrames; ++i)
        stream += KissDataFrame(MarkedBeacon(i % 200));
    SendingServer server(stream);

    // orva-decode --connect ... | head -1
    QProcess head, receiver;
    // head -1 ends after its first line, leaving the receiver writing into a pipe nobody reads.
    receiver.setStandardOutputProcess(&head);
    head.setStandardOutputFile(QString::fromStdString(dir.File("head.txt")));
    head.start("head", {"-1"});
    StartReceiver(receiver, server.port(), dir, false);
    ASSERT_TRUE(receiver.waitForStarted());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return MarksIn(LogsIn(dir)).size() >= kFrames || receiver.state() == QProcess::NotRunning; }, 20000));
    // A closed standard output must not end the run.
    ASSERT_EQ(receiver.state(), QProcess::Running) << "exit code " << receiver.exitCode();

    receiver.terminate();
    ASSERT_TRUE(receiver.waitForFinished(10000));
    // Not asserted: head has normally ended long before.
    head.waitForFinished(10000);
    EXPECT_EQ(receiver.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(receiver.exitCode(), 0);
    EXPECT_EQ(LinesIn(ReadFile(dir.File("head.txt"))), 1u);
    // Every frame is logged although almost none could be printed.
    EXPECT_EQ(MarksIn(LogsIn(dir)).size(), static_cast<std::size_t>(kFrames));
    const std::string said = ReadFile(dir.File("err.txt"));
    const auto notice = said.find("standard output");
    ASSERT_NE(notice, std::string::npos) << said;
    // The notice about standard output appears once, not once per frame.
    EXPECT_EQ(said.find("standard output", notice + 1), std::string::npos) << said;  // said once
    EXPECT_TRUE(Says(said, "stopped after " + std::to_string(kFrames) + " frames")) << said;
}

TEST(StationReceiverProcess, AFifoAsTheDayLogIsRefusedAndSigtermStillEnds)
{
    TempDir dir;
    const SystemClock now;
    // A second FIFO for tomorrow's name, in case the run passes midnight while the test waits.
    const FixedClock tomorrow(now.Now() + hours{24});  // in case the run passes midnight
    for (const std::string& path : {DayLogPath(dir.path(), now), DayLogPath(dir.path(), tomorrow)})
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::string stream;
    for (int m = 0; m < 3; ++m)
        stream += KissDataFrame(MarkedBeacon(m));
    SendingServer server(stream);

    QProcess receiver;
    StartReceiver(receiver, server.port(), dir);
    ASSERT_TRUE(receiver.waitForStarted());
    // The frames are still printed although none can be logged.
    EXPECT_TRUE(QTest::qWaitFor([&] { return LinesIn(ReadFile(dir.File("out.txt"))) == 3; }, 10000));
    receiver.terminate();
    const bool ended = receiver.waitForFinished(10000);
    // A receiver that ignored SIGTERM is killed anyway, so it cannot outlive the test.
    if (!ended) {
        receiver.kill();
        receiver.waitForFinished();
    }
    ASSERT_TRUE(ended) << "SIGTERM did not end the receiver";
    EXPECT_EQ(receiver.exitStatus(), QProcess::NormalExit);
    // Frames that could not be logged make the exit code 1.
    EXPECT_EQ(receiver.exitCode(), 1);
    const std::string said = ReadFile(dir.File("err.txt"));
    EXPECT_TRUE(Says(said, "not a regular file")) << said;
    EXPECT_TRUE(Says(said, "3 of 3 frames could not be logged")) << said;
}

TEST(StationReceiverProcess, ARestartOnANearlyFullDiskGoesOnLoggingWhateverTheOutbox)
{
    TempDir dir;
    // The size passed is the small tmpfs the test mounts; without root it cannot be mounted and
    // the test is skipped.
    SmallDisk disk(2048);
    if (!disk.mounted())
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    const std::string logs = disk.path();
    {
        // What an earlier run left: items half sent, so that a start that
        // copies what waits needs room the disk no longer has.
        auto opened = Outbox::Open(logs, "sids", std::uint64_t{512} << 20);
        ASSERT_TRUE(opened.ok());
        Outbox& outbox = *opened.value();
        const std::string item(600, 'A');
        // 1000 items of 601 to 604 bytes each (index plus 600 letters), of which the first 400 are
        // then marked sent.
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE(outbox.Append(std::to_string(i) + item).ok());
        for (int i = 0; i < 400; ++i)
            ASSERT_TRUE(outbox.MarkSent(*outbox.Front()).ok());
    }
    // FillRoom uses up the free space; the filler is then shrunk by 16 KiB to give back just that
    // much room.
    disk.FillRoom();
    // Room for the day's log of a few frames, none for a copy of the outbox.
    const std::string filler = logs + "/filler";
    std::filesystem::resize_file(filler, std::filesystem::file_size(filler) - 16 * 1024);

    std::string stream;
    for (int m = 0; m < 5; ++m)
        stream += KissDataFrame(MarkedBeacon(m));
    SendingServer kiss(stream);
    QProcess receiver;
    receiver.setStandardOutputFile(QString::fromStdString(dir.File("out.txt")));
    receiver.setStandardErrorFile(QString::fromStdString(dir.File("err.txt")));
    // --sids makes the receiver open the same "sids" outbox the scope above filled.
    receiver.start(ORVA_DECODE_PATH,
                   {"--connect", QString("127.0.0.1:%1").arg(kiss.port()), "--log-dir", QString::fromStdString(logs),
                    "--sids", "http://127.0.0.1:9/x", "--norad-id", "99999", "--callsign", "N0CALL", "--latitude", "1",
                    "--longitude", "2"});
    ASSERT_TRUE(receiver.waitForStarted());
    EXPECT_TRUE(QTest::qWaitFor([&] { return LinesIn(ReadFile(dir.File("out.txt"))) == 5; }, 10000))
        << ReadFile(dir.File("err.txt"));
    receiver.terminate();
    ASSERT_TRUE(receiver.waitForFinished(15000));
    const std::string said = ReadFile(dir.File("err.txt"));
    // All five marks must be logged, in order, despite the lack of room.
    EXPECT_EQ(MarksIn(LogsIn(logs)), Counting(0, 4)) << said;
    // The outbox opened without room for a copy, and took every beacon.
    EXPECT_FALSE(Says(said, "cannot be used")) << said;
    EXPECT_FALSE(Says(said, "could not be put in the outbox")) << said;
}

TEST(StationReceiverProcess, ASecondReceiverOnAFolderIsRefusedNamingTheFolderAndTheHolder)
{
    TempDir dir;
    // The lock is held by the test's own process, so the message must name this process's pid.
    LogFolderLock holder;  // this test stands for the receiver already running
    ASSERT_TRUE(holder.Take(dir.path()).ok());
    SendingServer server(KissDataFrame(MarkedBeacon(1)));
    QProcess receiver;
    StartReceiver(receiver, server.port(), dir);
    ASSERT_TRUE(receiver.waitForFinished(10000));
    EXPECT_EQ(receiver.exitCode(), 1);
    const std::string said = ReadFile(dir.File("err.txt"));
    // Compared exactly: the whole of standard error is this one line.
    EXPECT_EQ(said,
              "orva-decode: " + dir.path() + ": in use by process " + std::to_string(::getpid())
                  + ", which logs live frames into it\n");
    // Refused before any frame is printed.
    EXPECT_EQ(ReadFile(dir.File("out.txt")), "");
}

TEST(StationReceiverProcess, AlarmsGoToStandardErrorAndRunTheProgramWithTheirEnvironment)
{
    TempDir dir;
    const std::string limits = dir.Write("limits.ini", kBusLimits);
    const std::string program = RecordingProgram(dir);
    std::string stream;
    // Normal, yellow, red, lower, yellow, normal: the test expects an alarm line only for a change
    // of state, so neither the first reading nor the second red one gives a line.
    for (const unsigned reading : {kBusNormal, kBusYellowLow, kBusRedLow, kBusLower, kBusYellowLow, kBusNormal})
        stream += KissDataFrame(BusBeacon(reading));
    SendingServer server(stream);

    QProcess receiver;
    receiver.setStandardOutputFile(QProcess::nullDevice());
    // With --reconnect 0 the test expects the run to end by itself once the stream is done, since
    // it waits for the process to finish.
    receiver.start(ORVA_DECODE_PATH,
                   {"--connect", QString("127.0.0.1:%1").arg(server.port()), "--log-dir",
                    QString::fromStdString(dir.path()), "--reconnect", "0", "--limits", QString::fromStdString(limits),
                    "--on-alarm", QString::fromStdString(program)});
    ASSERT_TRUE(receiver.waitForFinished(20000));
    const std::string err = receiver.readAllStandardError().toStdString();
    EXPECT_EQ(receiver.exitCode(), 0) << err;

    const std::string bus = "ALARM <T> Bus Voltage ";
    EXPECT_EQ(AlarmLines(err),
              (std::vector<std::string>{bus + "7.0896 V YELLOW_LOW (yellow low 7.4)",
                                        bus + "6.9124 V RED_LOW (red low 7)",
                                        bus + "7.0896 V YELLOW_LOW (yellow low 7.4)",
                                        bus + "7.9758 V NORMAL (within limits)"}))
        << err;
    // Every variable is set, an empty one too; the program's environment is
    // the receiver's besides.
    auto call = [&](const std::string& value, const std::string& state, const std::string& limit,
                    const std::string& text) {
        // The variables follow in sorted order because the recording script sorts them; the NORMAL
        // call has an empty limit.
        return "ARG=" + bus + value + " V " + state + text + "\nORVA_ALARM_FIELD=Bus Voltage\nORVA_ALARM_LIMIT=" + limit
            + "\nORVA_ALARM_STATE=" + state + "\nORVA_ALARM_TIME=<T>\nORVA_ALARM_UNIT=V\nORVA_ALARM_VALUE=" + value
            + "\n";
    };
    std::vector<std::string> calls = {call("7.0896", "YELLOW_LOW", "7.4", " (yellow low 7.4)"),
                                      call("6.9124", "RED_LOW", "7", " (red low 7)"),
                                      call("7.0896", "YELLOW_LOW", "7.4", " (yellow low 7.4)"),
                                      call("7.9758", "NORMAL", "", " (within limits)")};
    std::sort(calls.begin(), calls.end());
    // ProgramCalls sorts too, so the runs may have come in any order.
    EXPECT_EQ(ProgramCalls(dir), calls);
}

// --notify: each alarm reaches an ntfy-style server on 127.0.0.1 with the
// priority of its state, through the outbox.
TEST(StationReceiverProcess, AlarmsReachANotifierWithTheirPriority)
{
    TempDir dir;
    const std::string limits = dir.Write("limits.ini", kBusLimits);
    std::string stream;
    // Four readings give three state changes, so three notifications are expected.
    for (const unsigned reading : {kBusNormal, kBusYellowLow, kBusRedLow, kBusNormal})
        stream += KissDataFrame(BusBeacon(reading));
    SendingServer server(stream);
    HttpTestServer notifier([](const HttpTestServer::Request&) { return HttpTestServer::Answer{200, "{}"}; });
    ASSERT_TRUE(notifier.listening());

    QProcess receiver;
    receiver.setStandardOutputFile(QProcess::nullDevice());
    receiver.start(ORVA_DECODE_PATH,
                   {"--connect", QString("127.0.0.1:%1").arg(server.port()), "--log-dir",
                    QString::fromStdString(dir.path()), "--limits", QString::fromStdString(limits), "--notify",
                    QString("http://127.0.0.1:%1/orva").arg(notifier.port())});
    ASSERT_TRUE(receiver.waitForStarted(10000));
    QTRY_COMPARE_WITH_TIMEOUT(notifier.requests().size(), std::size_t{3}, 20000);
    receiver.terminate();
    // The notifier keeps answering while the receiver ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.state() == QProcess::NotRunning; }, 20000));
    const std::string err = receiver.readAllStandardError().toStdString();
    EXPECT_EQ(receiver.exitCode(), 0) << err;
    // What each request carries is the live station's (tests/live).
    ASSERT_EQ(notifier.requests().size(), 3u) << err;
    EXPECT_EQ(notifier.requests()[0].target, "/orva");
}

// A station started to watch limits must not run unwatched.
TEST(StationReceiverProcess, LimitsThatCannotBeUsedStopTheStart)
{
    TempDir dir;
    struct Case {
        std::string limits;
        std::string says;
    };
    // A missing file and a file with no usable limit; each must end the start with exit code 1.
    const std::vector<Case> cases = {
        {dir.File("missing.ini"), dir.File("missing.ini") + ": No such file or directory"},
        {dir.Write("comments.ini", "# nothing yet\nNo Such Field = 1, 2, 3, 4\n"), "not one usable limit in it"},
    };
    for (const Case& c : cases) {
        QProcess receiver;
        // The KISS address is never used: "connecting to" must not appear.
        receiver.start(ORVA_DECODE_PATH,
                       {"--connect", "127.0.0.1:9", "--log-dir", QString::fromStdString(dir.path()), "--limits",
                        QString::fromStdString(c.limits)});
        ASSERT_TRUE(receiver.waitForFinished(10000));
        const std::string err = receiver.readAllStandardError().toStdString();
        EXPECT_EQ(receiver.exitCode(), 1) << err;
        EXPECT_TRUE(Says(err, c.says)) << err;
        EXPECT_FALSE(Says(err, "connecting to")) << err;
    }
}

// --http on an address it cannot listen on ends the run before it connects.
TEST(StationReceiverProcess, AnHttpAddressThatCannotBeUsedStopsTheStart)
{
    TempDir dir;
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost));
    QTcpServer kiss;
    ASSERT_TRUE(kiss.listen(QHostAddress::LocalHost));
    const QString inUse = QString("127.0.0.1:%1").arg(taken.serverPort());
    struct Case {
        QString http;
        std::string says;
    };
    // An address already taken and a host name rather than an IP address.
    for (const Case& c : {Case{inUse, "--http " + inUse.toStdString() + ": The bound address is already in use"},
                          Case{"localhost:9100", "--http localhost:9100: not an IP address"}}) {
        QProcess receiver;
        receiver.start(ORVA_DECODE_PATH,
                       {"--connect", QString("127.0.0.1:%1").arg(kiss.serverPort()), "--log-dir",
                        QString::fromStdString(dir.path()), "--http", c.http});
        ASSERT_TRUE(receiver.waitForFinished(10000));
        const std::string err = receiver.readAllStandardError().toStdString();
        EXPECT_EQ(receiver.exitCode(), 1) << err;
        EXPECT_TRUE(Says(err, c.says)) << err;
        EXPECT_FALSE(Says(err, "connecting to")) << err;
        // No connection was made to the KISS server, so the run ended before connecting.
        EXPECT_FALSE(kiss.hasPendingConnections());
    }
}

// Anywhere but on loopback the start says that nobody is asked for a password.
TEST(StationReceiverProcess, HttpBeyondLoopbackIsSaidToAskNoPassword)
{
    TempDir dir;
    QTcpServer kiss;
    ASSERT_TRUE(kiss.listen(QHostAddress::LocalHost));
    // Port 0 in both cases; only the loopback address differs from the wildcard one.
    for (const QString& http : {QString("127.0.0.1:0"), QString("0.0.0.0:0")}) {
        QProcess receiver;
        receiver.setStandardErrorFile(QString::fromStdString(dir.File("err.txt")));
        receiver.start(ORVA_DECODE_PATH,
                       {"--connect", QString("127.0.0.1:%1").arg(kiss.serverPort()), "--log-dir",
                        QString::fromStdString(dir.path()), "--http", http});
        // Waits until the start is complete, so the status-page lines are already written.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Says(ReadFile(dir.File("err.txt")), "connecting to"); }, 10000));
        receiver.terminate();
        ASSERT_TRUE(receiver.waitForFinished(10000));
        const std::string err = ReadFile(dir.File("err.txt"));
        // The host part of the --http value must appear in the status-page address.
        EXPECT_TRUE(Says(err, "status page on http://" + http.section(':', 0, 0).toStdString() + ":")) << err;
        EXPECT_EQ(Says(err, "asks no password"), http.startsWith("0.0.0.0")) << err;
        EXPECT_EQ(Says(err, "reverse proxy with TLS and a password"), http.startsWith("0.0.0.0")) << err;
    }
}

TEST(StationReceiverProcess, SilentOnceWhenNoFrameComesHeardAtTheNextFrame)
{
    TempDir dir;
    const std::string program = RecordingProgram(dir);
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QProcess receiver;
    receiver.setStandardOutputFile(QProcess::nullDevice());
    receiver.setStandardErrorFile(QString::fromStdString(dir.File("err.txt")));
    // 0.0005 hours: 1.8 s; no --limits needed.
    receiver.start(ORVA_DECODE_PATH,
                   {"--connect", QString("127.0.0.1:%1").arg(server.serverPort()), "--log-dir",
                    QString::fromStdString(dir.path()), "--silence-alarm", "0.0005", "--on-alarm",
                    QString::fromStdString(program)});
    ASSERT_TRUE(server.waitForNewConnection(10000));
    QTcpSocket* peer = server.nextPendingConnection();
    auto said = [&] { return ReadFile(dir.File("err.txt")); };
    // Connected but silent, so the silence alarm must fire without any frame having arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Says(said(), " SILENT "); }, 15000)) << said();

    peer->write(Bytes(KissDataFrame(MarkedBeacon(1))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Says(said(), " HEARD "); }, 10000)) << said();
    receiver.terminate();
    ASSERT_TRUE(receiver.waitForFinished(10000));
    EXPECT_EQ(receiver.exitCode(), 0) << said();

    const std::vector<std::string> alarms = AlarmLines(said());
    ASSERT_GE(alarms.size(), 2u) << said();
    // The first alarm is SILENT with the time of the last frame, written with "Z".
    EXPECT_TRUE(std::regex_match(alarms[0], std::regex(R"(ALARM <T> SILENT \(no frame since \S+Z\))"))) << alarms[0];
    EXPECT_TRUE(std::regex_match(alarms[1], std::regex(R"(ALARM <T> HEARD \(.*\))"))) << alarms[1];
    const std::vector<std::string> calls = ProgramCalls(dir);
    ASSERT_GE(calls.size(), 2u);
    auto ran = [&](const std::string& state) {
        return std::any_of(calls.begin(), calls.end(), [&](const std::string& call) {
            // SILENT and HEARD have no field, value or limit, yet these variables are still set,
            // empty.
            return Says(call, "ORVA_ALARM_STATE=" + state + "\n") && Says(call, "ORVA_ALARM_FIELD=\n")
                && Says(call, "ORVA_ALARM_VALUE=\n") && Says(call, "ORVA_ALARM_LIMIT=\n");
        });
    };
    EXPECT_TRUE(ran("SILENT")) << calls[0];
    EXPECT_TRUE(ran("HEARD")) << calls[1];
}

// The day's logs in `folder`; none when it is missing.
std::vector<std::string> DayLogsIn(const std::string& folder)
{
    std::vector<std::string> logs;
    std::error_code missing;
    // The error_code overload returns no entries when the folder is missing instead of throwing.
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
        bool dataHome;  // $XDG_DATA_HOME set to the test's "data"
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
        // "@" becomes the temp folder, so LOG_DIR points at an absolute path inside it.
        if (const auto at = conf.find('@'); at != std::string::npos)
            conf.replace(at, 1, dir.path());
        // Without a conf.ini the default folders apply.
        if (!conf.empty())
            dir.Write("config/orva-decoder/conf.ini", conf);
        SendingServer server(KissDataFrame(MarkedBeacon(5)));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // HOME and XDG_CONFIG_HOME point into the test's folder, so the user's real folders are
        // never touched.
        environment.insert("HOME", QString::fromStdString(dir.File("home")));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(dir.File("config")));
        if (c.dataHome)
            environment.insert("XDG_DATA_HOME", QString::fromStdString(dir.File("data")));
        else
            environment.remove("XDG_DATA_HOME");
        QProcess receiver;
        receiver.setProcessEnvironment(environment);
        // The working folder must stay empty: nothing may be logged there.
        receiver.setWorkingDirectory(QString::fromStdString(dir.File("start")));
        // No --log-dir; with --reconnect 0 the run ends once the one frame is sent.
        receiver.start(ORVA_DECODE_PATH, {"--connect", QString("127.0.0.1:%1").arg(server.port()), "--reconnect", "0"});
        ASSERT_TRUE(receiver.waitForFinished(10000)) << c.what;
        const std::string err = receiver.readAllStandardError().toStdString();
        EXPECT_EQ(receiver.exitCode(), 0) << c.what << ": " << err;

        const std::string folder = dir.File(c.folder);
        // The chosen folder is named on standard error with a trailing slash.
        EXPECT_NE(err.find("logs go to " + folder + "/\n"), std::string::npos) << c.what << ": " << err;
        const std::vector<std::string> logs = DayLogsIn(folder);
        ASSERT_EQ(logs.size(), 1u) << c.what << ": " << err;
        // The only log found holds the one frame sent, mark 5.
        EXPECT_EQ(MarksIn(ReadFile(logs[0])), std::vector<int>{5}) << c.what;
        EXPECT_TRUE(std::filesystem::is_empty(dir.File("start"))) << c.what;
    }
}

}  // namespace
}  // namespace orva::test
