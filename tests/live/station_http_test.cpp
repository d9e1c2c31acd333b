/*
 * Exercises StationHttp, which serves a receiving LiveStation as a web page, as metrics in the
 * Prometheus text format and as status JSON. Each test starts a station against the test's own
 * KISS server and binds the HTTP side on a free port. It then feeds beacons through the KISS peer
 * and talks HTTP through RawClient, which sends and sees raw bytes. The tests cover routing,
 * methods, HEAD, the page's contents and the HttpClientGuard bounds on connections, request size
 * and deadlines. They also check that slow or idle clients never hold up the taking of frames.
 */
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

#include "decoder/field_table.h"
#include "live/station_http.h"
#include "sources/kiss_framing.h"
#include "tests/support/gtest_qtry.h"
#include "tests/support/logged_marks.h"
#include "tests/support/marked_beacon.h"
#include "tests/support/temp_dir.h"

namespace orva::test {
namespace {

using namespace std::chrono;

// Built with an explicit size, so that zero bytes inside KISS frames are kept.
QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

// An HTTP client on a raw socket, so that a test decides what is sent and
// when, a byte at a time if it likes.
class RawClient {
public:
    // The connection is made synchronously; bytes reach received_ only while something runs the
    // event loop, as qWaitFor and QTRY do.
    explicit RawClient(int port)
    {
        socket_.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        EXPECT_TRUE(socket_.waitForConnected(5000));
        QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { received_ += socket_.readAll().toStdString(); });
    }

    void Send(const std::string& bytes)
    {
        // The flush hands the bytes to the socket at once, so a byte-at-a-time request really
        // arrives piecemeal.
        socket_.write(Bytes(bytes));
        socket_.flush();
    }
    // The answer to one request: its head and as much body as it says (none
    // to HEAD).
    bool AnswerComplete(bool head) const
    {
        // Complete means the head has ended and, except for HEAD, that Content-Length bytes
        // follow; for example, a head ending at offset 100 with Content-Length: 20 needs 124
        // bytes. An answer without Content-Length is never complete.
        const auto end = received_.find("\r\n\r\n");
        if (end == std::string::npos)
            return false;
        const auto length = received_.find("Content-Length: ");
        return length != std::string::npos
            && received_.size() >= end + 4 + (head ? 0 : std::stoul(received_.substr(length + 16)));
    }
    // Everything received so far is returned and then cleared, so the next request's answer is
    // read from a clean start; bytes of a later answer that arrived early would be returned with
    // this one.
    std::string Answer(bool head = false)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return AnswerComplete(head); }, 5000)) << received_;
        std::string answer = received_;
        received_.clear();
        return answer;
    }
    // A minimal HTTP/1.1 request; a HEAD answer has no body to wait for.
    std::string Get(const std::string& method, const std::string& path)
    {
        Send(method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        return Answer(method == "HEAD");
    }
    // The state changes only once the event loop has seen the server close the connection, hence
    // the QTRY checks around it.
    bool closed() const { return socket_.state() == QAbstractSocket::UnconnectedState; }
    const std::string& received() const { return received_; }

private:
    QTcpSocket socket_;
    std::string received_;
};

// Head keeps the blank line that ends the headers; Body is everything after it.
std::string Head(const std::string& answer) { return answer.substr(0, answer.find("\r\n\r\n") + 4); }
std::string Body(const std::string& answer) { return answer.substr(answer.find("\r\n\r\n") + 4); }

// Only the KISS address and the log folder are set; everything else keeps its default.
LiveSettings Settings(int port, const std::string& logDir)
{
    LiveSettings settings;
    settings.host = "127.0.0.1";
    settings.port = port;
    settings.logDir = logDir;
    return settings;
}

// A receiving station with its HTTP face, against a KISS server of the test's.
class StationHttpTest : public ::testing::Test {
protected:
    StationHttpTest() { EXPECT_TRUE(kiss.listen(QHostAddress::LocalHost)); }

    // Order matters: the station starts and dials the KISS server, the HTTP side listens on port 0
    // (read back through http->port()), and only then is the station's connection accepted as
    // peer. A default guard uses the default bounds.
    void Start(HttpClientGuard guard = {})
    {
        station = std::make_unique<LiveStation>(LiveStation::Role::Receiver, Settings(kiss.serverPort(), dir.path()),
                                                clock);
        ASSERT_TRUE(station->Start().ok());
        // This version string is what /metrics reports in orva_build_info.
        http = std::make_unique<StationHttp>(*station, "9.8.7", clock, guard);
        const Status listening = http->Listen("127.0.0.1", 0);
        ASSERT_TRUE(listening.ok()) << Describe(listening);
        ASSERT_TRUE(kiss.waitForNewConnection(5000));
        peer = kiss.nextPendingConnection();
    }
    // Marks run from from to to inclusive, modulo 200: 0 to 399 in the slow-client test gives
    // marks 0 to 199 twice. All frames go in one write.
    void SendBeacons(int from, int to)
    {
        std::string frames;
        for (int m = from; m <= to; ++m)
            frames += KissDataFrame(MarkedBeacon(m % 200));
        peer->write(Bytes(frames));
    }
    // The day log is named after the fixed clock's date.
    std::string DayLog() const { return ReadFile(dir.File("2026-12-12_orva.kss")); }

    QTcpServer kiss;
    TempDir dir;
    FixedClock clock{sys_days{year{2026} / 12 / 12} + hours{9} + minutes{52} + seconds{5} + milliseconds{123}};
    std::unique_ptr<LiveStation> station;
    std::unique_ptr<StationHttp> http;
    QTcpSocket* peer = nullptr;
};

struct Exchange {
    std::string method;
    std::string path;
    // The expected first line of the answer, without its CRLF.
    std::string status;  // the status line
    std::string type;  // the Content-Type, when any
};

class StationHttpPaths : public StationHttpTest, public ::testing::WithParamInterface<Exchange> {};

TEST_P(StationHttpPaths, AnswerAsTheyShould)
{
    Start();
    SendBeacons(1, 3);
    // Waiting until the station has taken all three frames means every page has a record to show.
    QTRY_COMPARE(station->frames(), 3);
    RawClient client(http->port());
    const std::string answer = client.Get(GetParam().method, GetParam().path);
    EXPECT_EQ(answer.substr(0, answer.find("\r\n")), GetParam().status) << answer;
    // CRLF on both sides makes the header line match in full, so a longer Content-Type cannot pass
    // as this one.
    EXPECT_NE(answer.find("\r\nContent-Type: " + GetParam().type + "\r\n"), std::string::npos) << answer;
    // Every 405 answer must also say which methods the path takes.
    if (GetParam().status.find(" 405 ") != std::string::npos) {
        EXPECT_NE(answer.find("\r\nAllow: GET, HEAD\r\n"), std::string::npos) << answer;
    }
    // The connection serves the next request as well.
    EXPECT_EQ(client.Get("GET", "/metrics").substr(0, 15), "HTTP/1.1 200 OK");
}

// Only the exact paths /, /metrics and /status.json are served, with any query string ignored; a
// trailing slash or dot segments give 404. Any method but GET or HEAD gets 405, even on a known
// path.
INSTANTIATE_TEST_SUITE_P(
    Cases, StationHttpPaths,
    ::testing::Values(Exchange{"GET", "/", "HTTP/1.1 200 OK", "text/html; charset=utf-8"},
                      Exchange{"GET", "/metrics", "HTTP/1.1 200 OK", "text/plain; version=0.0.4; charset=utf-8"},
                      Exchange{"GET", "/metrics?x=1", "HTTP/1.1 200 OK", "text/plain; version=0.0.4; charset=utf-8"},
                      Exchange{"GET", "/status.json", "HTTP/1.1 200 OK", "application/json"},
                      Exchange{"GET", "/status", "HTTP/1.1 404 Not Found", "text/plain; charset=utf-8"},
                      Exchange{"GET", "/metrics/", "HTTP/1.1 404 Not Found", "text/plain; charset=utf-8"},
                      Exchange{"GET", "/../metrics2", "HTTP/1.1 404 Not Found", "text/plain; charset=utf-8"},
                      Exchange{"POST", "/metrics", "HTTP/1.1 405 Method Not Allowed", "text/plain; charset=utf-8"},
                      Exchange{"PUT", "/", "HTTP/1.1 405 Method Not Allowed", "text/plain; charset=utf-8"},
                      Exchange{"DELETE", "/status.json", "HTTP/1.1 405 Method Not Allowed",
                               "text/plain; charset=utf-8"},
                      Exchange{"OPTIONS", "/", "HTTP/1.1 405 Method Not Allowed", "text/plain; charset=utf-8"}));

// Each path gets a fresh client, and the connection is then reused for a third request.
TEST_F(StationHttpTest, HeadGivesTheHeadersOfGetWithoutTheBody)
{
    Start();
    SendBeacons(1, 2);
    QTRY_COMPARE(station->frames(), 2);
    for (const std::string path : {"/", "/metrics", "/status.json"}) {
        RawClient client(http->port());
        const std::string got = client.Get("GET", path);
        const std::string head = client.Get("HEAD", path);
        // The HEAD answer matches the GET head byte for byte, Content-Length included, though no
        // body follows it.
        EXPECT_EQ(head, Head(got)) << path;
        EXPECT_FALSE(Body(got).empty()) << path;
        // Nothing follows the head: the next answer starts where it ended.
        EXPECT_EQ(client.Get("GET", "/nothing").substr(0, 22), "HTTP/1.1 404 Not Found") << path;
    }
}

// Metric lines are matched with a leading and trailing newline, so that only a whole line with
// exactly this name and value counts.
TEST_F(StationHttpTest, MetricsAndStatusFollowTheFramesReceived)
{
    Start();
    RawClient client(http->port());
    // Before any frame, the count reads 0 rather than being left out.
    EXPECT_NE(Body(client.Get("GET", "/metrics")).find("\norva_frames_received_total 0\n"), std::string::npos);
    SendBeacons(1, 5);
    QTRY_COMPARE(station->frames(), 5);
    const std::string metrics = Body(client.Get("GET", "/metrics"));
    EXPECT_NE(metrics.find("\norva_frames_received_total 5\n"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("\norva_connected 1\n"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("\norva_build_info{version=\"9.8.7\"} 1\n"), std::string::npos) << metrics;
    // The last frame sent, MarkedBeacon(5), gives a system_mode of 5 in both the metrics and the
    // status JSON.
    EXPECT_NE(metrics.find("\norva_field_value{field=\"system_mode\"} 5\n"), std::string::npos) << metrics;
    const auto status = nlohmann::json::parse(Body(client.Get("GET", "/status.json")));
    EXPECT_EQ(status.at("frames_received"), 5);
    EXPECT_EQ(status.at("system_mode"), 5);
    // The time is the fixed clock's, written in ISO 8601 UTC with milliseconds.
    EXPECT_EQ(status.at("time"), "2026-12-12T09:52:05.123Z");
}

TEST_F(StationHttpTest, ThePageNamesEveryFieldBeforeItsScriptRuns)
{
    Start();
    RawClient client(http->port());
    const std::string page = Body(client.Get("GET", "/"));
    int rows = 0;
    // Each field's row carries its JSON key and its caption in the HTML that is served, so the
    // page names every field before its script fills in values.
    for (const FieldInfo& field : FieldTable()) {
        const std::string row = "data-key=\"" + std::string(field.jsonKey) + "\"><span class=\"caption\">";
        const auto at = page.find(row);
        ASSERT_NE(at, std::string::npos) << field.jsonKey;
        EXPECT_EQ(page.substr(at + row.size(), field.caption.size()), field.caption);
        ++rows;
    }
    // Every field of the table must have a row, and there are kFieldCount of them.
    EXPECT_EQ(rows, kFieldCount);
    // The marker where the rows go must have been replaced, not left in the page.
    EXPECT_EQ(page.find("<!-- FIELDS -->"), std::string::npos);
    // Nothing from another host: no script, style, font or picture by address.
    for (const char* reference : {"src=", "href=", "@import", "url("})
        EXPECT_EQ(page.find(reference), std::string::npos) << reference;
}

TEST_F(StationHttpTest, ASlowClientAndFiftyIdleOnesDelayNoFrame)
{
    Start();
    // Fifty connections that never send a byte.
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 50; ++i)
        idle.push_back(std::make_unique<RawClient>(http->port()));
    RawClient slow(http->port());
    const std::string request = "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: slow\r\n\r\n";
    // A byte of the slow request, then a batch of frames, in turn: every
    // frame is taken while the request is still coming.
    constexpr int kBatches = 40;
    for (int batch = 0; batch < kBatches; ++batch) {
        // After 40 batches, only the first 40 of the request's 60 bytes have been sent, ending
        // just after the Host line, so the request is still unfinished.
        slow.Send(request.substr(static_cast<std::size_t>(batch), 1));
        SendBeacons(batch * 10, batch * 10 + 9);
        // Each batch of ten must be taken before the next byte is sent; 40 batches make 400
        // frames.
        QTRY_COMPARE(station->frames(), (batch + 1) * 10);
    }
    // Confirms that the request really was unfinished during every batch.
    ASSERT_LT(static_cast<std::size_t>(kBatches), request.size());
    // All 400 frames reached the day log, not only the station's count.
    EXPECT_EQ(MarksIn(DayLog()).size(), static_cast<std::size_t>(kBatches * 10));
    // No answer is given to a request that is still incomplete.
    EXPECT_TRUE(slow.received().empty());
    // The slow request, once complete, is answered with the counts of now.
    slow.Send(request.substr(kBatches));
    // The remaining 20 bytes complete the request, and the answer counts all 400 frames.
    EXPECT_NE(Body(slow.Answer()).find("\norva_frames_received_total 400\n"), std::string::npos);
    // The default guard closed none of the idle clients while the test ran.
    for (const auto& client : idle)
        EXPECT_FALSE(client->closed());
}

TEST_F(StationHttpTest, IdleAndUnfinishedConnectionsAreClosedAtTheirDeadline)
{
    HttpClientGuard guard;
    // A 300 ms deadline closes connections well within the QTRY wait.
    guard.deadline = milliseconds{300};
    Start(guard);
    RawClient idle(http->port());
    RawClient unfinished(http->port());
    unfinished.Send("GET /metrics HTTP/1.1\r\nHo");
    RawClient answered(http->port());
    answered.Get("GET", "/metrics");
    // The deadline closes even the connection whose request was answered, not only the idle and
    // unfinished ones.
    QTRY_VERIFY(idle.closed() && unfinished.closed() && answered.closed());
    EXPECT_TRUE(unfinished.received().empty());
    // Closed connections leave the server's count.
    QTRY_COMPARE(http->connections(), 0);
}

TEST_F(StationHttpTest, ARequestBeyondItsBoundIsNeverTakenWhole)
{
    HttpClientGuard guard;
    guard.deadline = milliseconds{500};
    // The body of 1,000,000 bytes far exceeds the 4096-byte bound.
    guard.maxRequestBytes = 4096;
    Start(guard);
    RawClient big(http->port());
    // Whole, this would be answered 405; it never is.
    big.Send("POST /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000000\r\n\r\n"
             + std::string(1000000, 'x'));
    RawClient other(http->port());
    // A second client is answered while the oversized request is still pending.
    EXPECT_EQ(other.Get("GET", "/metrics").substr(0, 15), "HTTP/1.1 200 OK");
    QTRY_VERIFY(big.closed());
    // No answer at all is sent to the oversized request, neither 405 nor an error.
    EXPECT_TRUE(big.received().empty()) << big.received();
}

TEST_F(StationHttpTest, ConnectionsBeyondTheBoundAreClosedAtOnce)
{
    HttpClientGuard guard;
    // Four connections allowed; the fifth and sixth must be closed at once.
    guard.maxConnections = 4;
    Start(guard);
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 6; ++i)
        clients.push_back(std::make_unique<RawClient>(http->port()));
    QTRY_VERIFY(clients[4]->closed() && clients[5]->closed());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(clients[static_cast<std::size_t>(i)]->Get("GET", "/metrics").substr(0, 15), "HTTP/1.1 200 OK");
    EXPECT_EQ(http->connections(), 4);
}

TEST_F(StationHttpTest, AnAddressThatCannotBeListenedOnSaysWhy)
{
    Start();
    // A second server on the same station, with the default guard, tries an address that is
    // already in use.
    StationHttp second(*station, "v", clock);
    // The first server still holds this port, so binding must fail.
    const Status taken = second.Listen("127.0.0.1", http->port());
    ASSERT_FALSE(taken.ok());
    // The error's subject names the option as typed on the command line, with host and port.
    EXPECT_EQ(taken.subject(), "--http 127.0.0.1:" + std::to_string(http->port()));
    EXPECT_NE(Describe(taken).find("in use"), std::string::npos) << Describe(taken);
    // Host names are not resolved; only IP addresses are taken.
    const Status named = second.Listen("localhost.example", 0);
    ASSERT_FALSE(named.ok());
    EXPECT_NE(Describe(named).find("not an IP address"), std::string::npos) << Describe(named);
}

}  // namespace
}  // namespace orva::test
