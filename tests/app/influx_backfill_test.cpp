#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/influx_sender.h"
#include "export/influx_lines.h"
#include "sources/kiss_file_reader.h"
#include "tests/support/endless_answer_server.h"
#include "tests/support/http_test_server.h"
#include "tests/support/count_text.h"
#include "tests/support/decoded_frames.h"
#include "tests/support/temp_dir.h"

namespace orva::test {
namespace {

// orva-decode back-filling the bundled sample (180 records) to a server on
// `port`, its temporary files under `dir`/tmp.
void StartBackfill(QProcess& backfill, quint16 port, const TempDir& dir)
{
    std::filesystem::create_directory(dir.File("tmp"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", QString::fromStdString(dir.File("tmp")));
    backfill.setProcessEnvironment(environment);
    backfill.setStandardOutputFile(QProcess::nullDevice());
    backfill.setStandardErrorFile(QString::fromStdString(dir.File("err.txt")));
    backfill.start(ORVA_DECODE_PATH,
                   {"--influx", QString("http://127.0.0.1:%1/write?db=orva").arg(port), ORVA_SAMPLE_LOG});
    ASSERT_TRUE(backfill.waitForStarted());
}

// The points of the bundled sample (180 records), one a line, as
// orva-decode --influx writes them before sending.
std::string SamplePoints(const TempDir& dir)
{
    std::string points;
    for (const TelemetryRecord& record : DecodeKissLog(ReadFile(ORVA_SAMPLE_LOG)).records)
        if (const auto point = InfluxPoint(record, ""))
            points += *point + "\n";
    return dir.Write("points.txt", points);
}

// Back-fills the sample's points to a server on `port` in this process,
// with short waits: an answer within 0.5 s, retries from 50 ms.
int Backfill(quint16 port, const TempDir& dir, std::string& said, std::chrono::milliseconds patience)
{
    std::ostringstream err;
    const InfluxTarget target{"http://127.0.0.1:" + std::to_string(port) + "/write?db=orva", ""};
    const int status = SendInfluxLines(target, SamplePoints(dir), err,
                                       InfluxWaits{std::chrono::milliseconds{500}, std::chrono::milliseconds{50},
                                                   patience});
    said = err.str();
    return status;
}

// Ends a run that would go on waiting, whatever the test's end.
struct EndsWithTheTest {
    QProcess& process;
    ~EndsWithTheTest()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
};

TEST(InfluxBackfill, AnAnswerThatNeverEndsIsAFailedRequestTriedAgain)
{
    const struct Case {
        const char* what;
        int status;
        qint64 length;
        QByteArray piece;
        int interval;
        std::string said;
    } cases[] = {
        {"an endless 200", 200, 0, QByteArray(16384, 'x'), 0, "orva-decode: InfluxDB: an answer longer than 64 KiB"},
        // A byte every 100 ms: within any wait between two bytes, never whole
        // within the limit for the request.
        {"a trickling 500", 500, 1000, "x", 100, "orva-decode: InfluxDB: no answer within 500 ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EndlessAnswerServer server(c.status, c.length, c.piece, c.interval);
        ASSERT_TRUE(server.listening());
        TempDir dir;
        std::string said;
        EXPECT_EQ(Backfill(server.port(), dir, said, std::chrono::seconds{1}), 1);
        EXPECT_GE(server.requests(), 2) << said;
        // Said once as it comes, once as patience ends; not at every try.
        EXPECT_EQ(Count(said, c.said + "; trying again"), 1u) << said;
        EXPECT_EQ(Count(said, c.said + "; gave up after waiting"), 1u) << said;
    }
}

TEST(InfluxBackfill, ASignalLeavesNoTemporaryFileBehind)
{
    // A server that never answers keeps the run sending.
    HttpTestServer server(
        [](const HttpTestServer::Request&) -> std::optional<HttpTestServer::Answer> { return std::nullopt; });
    ASSERT_TRUE(server.listening());
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const std::size_t before = server.requests().size();
        TempDir dir;
        QProcess backfill;
        EndsWithTheTest ending{backfill};
        StartBackfill(backfill, server.port(), dir);
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() > before; }, 10000));
        ASSERT_FALSE(std::filesystem::is_empty(dir.File("tmp")));  // the points wait in their file
        ASSERT_EQ(::kill(static_cast<pid_t>(backfill.processId()), signal), 0);
        ASSERT_TRUE(backfill.waitForFinished(10000));
        EXPECT_EQ(backfill.exitStatus(), QProcess::CrashExit)
            << backfill.exitCode() << ": " << ReadFile(dir.File("err.txt"));
        EXPECT_TRUE(std::filesystem::is_empty(dir.File("tmp")))
            << std::filesystem::directory_iterator(dir.File("tmp"))->path();
    }
}

TEST(InfluxBackfill, AWrongDatabaseOrAPauseHoldsThePointsAndIsSaidOnce)
{
    int answered = 0;
    HttpTestServer server([&](const HttpTestServer::Request&) {
        ++answered;
        if (answered <= 3)
            return HttpTestServer::Answer{404, "{\"error\":\"database not found: orva\"}"};
        if (answered == 4)
            return HttpTestServer::Answer{429, {}, {{"Retry-After", "1"}}};
        return HttpTestServer::Answer{204, {}};
    });
    ASSERT_TRUE(server.listening());
    TempDir dir;
    std::string said;
    EXPECT_EQ(Backfill(server.port(), dir, said, std::chrono::seconds{15}), 0) << said;

    EXPECT_EQ(Count(said, "HTTP 404"), 1u) << said;
    EXPECT_EQ(Count(said, "orva-decode: InfluxDB: HTTP 404 ({\"error\":\"database not found: orva\"}); trying again"),
              1u)
        << said;
    EXPECT_EQ(Count(said, "orva-decode: InfluxDB: HTTP 429; trying again in 1 s as asked"), 1u) << said;
    EXPECT_EQ(Count(said, "orva-decode: InfluxDB accepts again\n"), 1u) << said;
    EXPECT_EQ(Count(said, "orva-decode: InfluxDB accepted 180 points\n"), 1u) << said;
    EXPECT_EQ(Count(said, "refused"), 0u) << said;

    // Every point arrived once, and every request named the program.
    std::size_t points = 0;
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.Header("user-agent"), "orva-decode/" ORVA_VERSION);
        if (request.status == 204)
            points += static_cast<std::size_t>(request.body.count('\n'));
    }
    EXPECT_EQ(points, 180u);
}

TEST(InfluxBackfill, AServerThatStaysAwayFailsTheRunSayingHowManyWereNotAccepted)
{
    quint16 port = 0;
    {
        QTcpServer gone;  // a port nobody listens on once it closes
        ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
        port = gone.serverPort();
    }
    TempDir dir;
    std::string said;
    EXPECT_EQ(Backfill(port, dir, said, std::chrono::milliseconds{300}), 1);
    EXPECT_EQ(Count(said, "orva-decode: InfluxDB: 180 of 180 points were not accepted\n"), 1u) << said;
    EXPECT_EQ(Count(said, "gave up after waiting"), 1u) << said;
}

}  // namespace
}  // namespace orva::test
