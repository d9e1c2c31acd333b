/*
 * Runs the orva-decode program as a child process and checks what reaches a telemetry endpoint
 * played by an in-test HttpTestServer. The fixture listens for KISS on loopback. Start launches a
 * receiver that connects there and keeps the newest connection in peer, and Send writes marked
 * beacons down it. The server's answer can be swapped at any moment through SetAnswer. The marks
 * recovered from the requests are compared with the day's .kss logs and with the outbox's rejected
 * file. A dry run is checked to print each request on standard output, send nothing and create no
 * outbox.
 */
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "sources/kiss_file_reader.h"
#include "sources/kiss_framing.h"
#include "tests/support/http_test_server.h"
#include "tests/support/marked_beacon.h"
#include "tests/support/decoded_frames.h"
#include "tests/support/sids_form.h"
#include "tests/support/temp_dir.h"

namespace orva::test {
namespace {

// Holds a slash, so the form body must show it percent-encoded as %2F.
constexpr const char* kCallsign = "DL1ABC/p";
constexpr const char* kRefusal = "{\"frame\": [\"not a frame of this satellite\"]}";

// Passes the size explicitly, so zero bytes inside a KISS frame are copied rather than ending the
// array.
QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

// Each beacon's receive time in the day's logs of `folder`, by mark, in
// ISO 8601 as the form must carry it.
std::map<int, std::string> LoggedTimes(const std::string& folder)
{
    // Keyed by mark (values[0] of each decoded record); a mark found in two logs keeps the last
    // one read.
    std::map<int, std::string> times;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".kss")
            continue;
        for (const TelemetryRecord& record : test::DecodeKissLog(ReadFile(entry.path().string())).records) {
            const std::string& stamp = record.rxTimestamp;  // "2026-12-12 08:14:05.123"
            // Worked example: "2026-12-12 08:14:05.123" gives "2026-12-12" + "T" + "08:14:05.123"
            // + "Z", which is "2026-12-12T08:14:05.123Z".
            times[static_cast<int>(record.values[0])] = stamp.substr(0, 10) + "T" + stamp.substr(11, 12) + "Z";
        }
    }
    return times;
}

bool Says(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

std::string FormEncodedTime(std::string iso)
{
    // Ends because "%3A" holds no colon; for example "08:14:05" becomes "08%3A14%3A05", the form
    // the dry run prints.
    for (std::size_t at; (at = iso.find(':')) != std::string::npos;)
        iso.replace(at, 1, "%3A");
    return iso;
}

// The longitude is negative on purpose; the forms must carry it as "8.95564W".
QStringList ReceiverArguments(quint16 kissPort, quint16 httpPort, const TempDir& dir)
{
    return {"--connect",   QString("127.0.0.1:%1").arg(kissPort),
            "--log-dir",   QString::fromStdString(dir.path()),
            "--sids",      QString("http://127.0.0.1:%1/api/telemetry/").arg(httpPort),
            "--norad-id",  "99999",
            "--callsign",  kCallsign,
            "--latitude",  "49.731451",
            "--longitude", "-8.95564"};
}

class SidsForwardingTest : public ::testing::Test {
protected:
    // Port 0 lets the system pick a free port, which Start then passes to the receiver through
    // kiss.serverPort().
    SidsForwardingTest() { EXPECT_TRUE(kiss.listen(QHostAddress::LocalHost)); }

    // Starts a receiver as a station runs it, with the waits it has there.
    void Start(QProcess& receiver, const QString& name)
    {
        // Output goes to <name>.out and <name>.err in the temp folder, which is what Said(name)
        // reads back.
        receiver.setStandardOutputFile(QString::fromStdString(dir.File(name.toStdString() + ".out")));
        receiver.setStandardErrorFile(QString::fromStdString(dir.File(name.toStdString() + ".err")));
        receiver.start(ORVA_DECODE_PATH, ReceiverArguments(kiss.serverPort(), http.port(), dir));
        ASSERT_TRUE(receiver.waitForStarted());
        ASSERT_TRUE(kiss.waitForNewConnection(10000));
        // Each Start replaces peer, so Send always writes to the most recently started receiver.
        peer = kiss.nextPendingConnection();
    }
    void Send(int from, int to)
    {
        // Both ends are included: Send(0, 4) writes five frames.
        for (int mark = from; mark <= to; ++mark)
            peer->write(Bytes(KissDataFrame(MarkedBeacon(mark))));
        peer->flush();
    }
    std::vector<int> Accepted() const { return AcceptedMarks(http); }
    std::size_t Unaccepted() const
    {
        // A request counts as unaccepted when it has status 0 or any 5xx; a 400 refusal does not
        // count.
        return static_cast<std::size_t>(std::count_if(http.requests().begin(), http.requests().end(),
                                                      [](const auto& r) { return r.status == 0 || r.status >= 500; }));
    }
    // The requests the server saw, for a failure's message.
    std::string Trace() const
    {
        std::string trace;
        for (const auto& request : http.requests())
            trace += std::to_string(MarkOf(request)) + ":" + std::to_string(request.status) + " ";
        return trace;
    }
    std::string Said(const char* name) const { return ReadFile(dir.File(std::string(name) + ".err")); }

    TempDir dir;
    QTcpServer kiss;
    QTcpSocket* peer = nullptr;
    // By default every request is accepted with 201 and an empty JSON object.
    HttpTestServer http{[](const HttpTestServer::Request&) { return HttpTestServer::Answer{201, "{}"}; }};
};

// What only a process shows: a kill in the middle of the retries repeats
// at most one frame, a second receiver is refused naming the holder, and
// SIGTERM ends the run well. The waits themselves are the live station's
// (tests/live).
TEST_F(SidsForwardingTest, EveryAcceptedFrameArrivesInOrderThroughFailuresAKillAndARefusal)
{
    ASSERT_TRUE(http.listening());
    // 201 for the first frames.
    QProcess first;
    Start(first, "first");
    Send(0, 4);
    // Marks 0 to 4, one accepted request each.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Accepted().size() == 5; }, 20000)) << Said("first");

    // Then a server that fails.
    http.SetAnswer([&](const HttpTestServer::Request&) { return HttpTestServer::Answer{503, "busy"}; });
    // From here on every request gets 503, so marks 5 to 9 stay queued and are retried.
    Send(5, 9);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Unaccepted() >= 1; }, 20000)) << Said("first");
    // The tenth printed frame line shows that marks 0 to 9 have all been received before the kill.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Says(ReadFile(dir.File("first.out")), "#10  "); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Says(Said("first"), "HTTP 503"); }, 20000)) << Said("first");
    // SIGKILL leaves no chance for an orderly stop, so a request already sent may be sent again
    // after the restart.
    first.kill();  // SIGKILL, in the middle of the retries
    ASSERT_TRUE(first.waitForFinished(10000));

    // The server is back but refuses one frame for good.
    http.SetAnswer([](const HttpTestServer::Request& request) {
        // Only mark 7 is refused, with a body longer than the 200 characters the rejected file
        // keeps.
        if (MarkOf(request) == 7)
            return HttpTestServer::Answer{400, QByteArray(kRefusal) + QByteArray(300, 'x')};
        return HttpTestServer::Answer{201, "{}"};
    });
    QProcess second;
    Start(second, "second");
    // A second receiver on the same folder is refused while this one forwards.
    QProcess intruder;
    // Shares only the log folder with the second receiver; the expected message names that
    // receiver's pid.
    intruder.start(ORVA_DECODE_PATH,
                   {"--connect", QString("127.0.0.1:%1").arg(kiss.serverPort()), "--log-dir",
                    QString::fromStdString(dir.path())});
    ASSERT_TRUE(intruder.waitForFinished(10000));
    EXPECT_EQ(intruder.exitCode(), 1);
    EXPECT_TRUE(Says(intruder.readAllStandardError().toStdString(),
                     "in use by process " + std::to_string(second.processId()) + ", which logs live frames into it"));

    Send(10, 14);
    // Reads Accepted() twice; the emptiness check comes first so back() is never called on an
    // empty vector.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Accepted().empty() && Accepted().back() == 14; }, 20000))
        << Said("second") << Trace();
    second.terminate();
    // The server keeps answering while the receiver ends: a request on its
    // way is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000)) << Said("second");
    EXPECT_EQ(second.exitCode(), 0) << Said("second");

    // Every frame but the refused one, in order; a kill may repeat at most one.
    std::vector<int> accepted = Accepted();
    // Only the first adjacent duplicate is removed, so a second repeated frame would still fail
    // the comparison below.
    const auto repeated = std::adjacent_find(accepted.begin(), accepted.end());
    if (repeated != accepted.end())
        accepted.erase(repeated);
    // Marks 0 to 14 without 7, fourteen in all.
    std::vector<int> expected;
    for (int mark = 0; mark <= 14; ++mark)
        if (mark != 7)
            expected.push_back(mark);
    EXPECT_EQ(accepted, expected);

    // Each request carries the form, its fields exactly as agreed.
    const std::map<int, std::string> logged = LoggedTimes(dir.path());
    // Fifteen, because the refused mark 7 is still logged.
    ASSERT_EQ(logged.size(), 15u);
    // Checks every request the server saw, including those answered with 503 or 400.
    for (const auto& request : http.requests()) {
        const int mark = MarkOf(request);
        ASSERT_GE(mark, 0) << request.body.toStdString();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, "/api/telemetry/");
        EXPECT_EQ(request.Header("content-type"), "application/x-www-form-urlencoded");
        // A vector of pairs, so the order of the fields is checked as well as their values;
        // latitude 49.731451 appears as "49.73145N".
        const std::vector<std::pair<std::string, std::string>> fields{{"noradID", "99999"},
                                                                      {"source", kCallsign},
                                                                      {"timestamp", logged.at(mark)},
                                                                      {"frame", Hex(MarkedBeacon(mark))},
                                                                      {"locator", "longLat"},
                                                                      {"longitude", "8.95564W"},
                                                                      {"latitude", "49.73145N"}};
        EXPECT_EQ(FormFields(request.body), fields);
        // The raw body shows the slash encoded and the source followed directly by the next field.
        EXPECT_TRUE(Says(request.body.toStdString(), "source=DL1ABC%2Fp&")) << request.body.toStdString();
    }

    // The refused frame is set aside on a line of its own.
    const std::string rejected = ReadFile(dir.File("outbox/sids.rejected"));
    // One whole line: ISO time, tab, status 400, tab, timestamp and hex frame, tab, and the
    // answer's body up to the newline.
    const std::regex line("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z\t400\t([^\t]+)\t([^\t\n]*)\n");
    std::smatch parts;
    // regex_match needs the whole file to match, so the file must hold exactly this one line.
    ASSERT_TRUE(std::regex_match(rejected, parts, line)) << rejected;
    EXPECT_EQ(parts[1].str(), logged.at(7) + " " + Hex(MarkedBeacon(7)));
    // The stored body is cut to its first 200 characters.
    EXPECT_EQ(parts[2].str(), (std::string(kRefusal) + std::string(300, 'x')).substr(0, 200));
}

TEST_F(SidsForwardingTest, ADryRunPrintsEachRequestAndSendsNothing)
{
    QProcess receiver;
    receiver.setStandardOutputFile(QString::fromStdString(dir.File("out.txt")));
    receiver.setStandardErrorFile(QString::fromStdString(dir.File("err.txt")));
    // Same arguments as a forwarding run, plus the dry-run switch.
    receiver.start(ORVA_DECODE_PATH, ReceiverArguments(kiss.serverPort(), http.port(), dir) << "--sids-dry-run");
    ASSERT_TRUE(kiss.waitForNewConnection(10000));
    peer = kiss.nextPendingConnection();
    Send(3, 4);
    // The second frame line shows that both marks 3 and 4 have been handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Says(ReadFile(dir.File("out.txt")), "#2  "); }, 10000));
    receiver.terminate();
    ASSERT_TRUE(receiver.waitForFinished(10000));
    EXPECT_EQ(receiver.exitCode(), 0) << ReadFile(dir.File("err.txt"));

    const std::map<int, std::string> logged = LoggedTimes(dir.path());
    const std::string printed = ReadFile(dir.File("out.txt"));
    for (const int mark : {3, 4}) {
        // The timestamp is colon-encoded here, since the printed body is compared raw, not decoded
        // by FormFields.
        const std::string request = "POST http://127.0.0.1:" + std::to_string(http.port()) + "/api/telemetry/\n"
            + "noradID=99999&source=DL1ABC%2Fp&timestamp=" + FormEncodedTime(logged.at(mark))
            + "&frame=" + Hex(MarkedBeacon(mark)) + "&locator=longLat&longitude=8.95564W&latitude=49.73145N\n";
        EXPECT_TRUE(Says(printed, request)) << printed;
    }
    // Gives any request wrongly sent a moment to reach the server before the check.
    QTest::qWait(100);
    EXPECT_TRUE(http.requests().empty());
    // A dry run must not create the outbox folder either.
    EXPECT_FALSE(std::filesystem::exists(dir.File("outbox")));
}

}  // namespace
}  // namespace orva::test
