/*
 * Tests that OutboxSender carries the items of an Outbox through a forwarder to a server run
 * inside the test, and what it does with each kind of answer. Each test appends items and builds a
 * sender over the outbox with short waits and an ostringstream for its messages. It calls Kick,
 * then spins the Qt event loop until the outbox holds nothing, since the server, the sender and
 * the wait all run on this one thread. It then checks the bodies the server recorded, the outbox's
 * rejected file and how often a message was said. The last test checks RetryAfterWait on its own.
 */
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "station/outbox_sender.h"
#include "station/influx_forwarder.h"
#include "station/outbox.h"
#include "tests/support/gtest_qtry.h"
#include "station/http_send.h"
#include "tests/support/endless_answer_server.h"
#include "tests/support/http_test_server.h"
#include "tests/support/small_disk.h"
#include "tests/support/count_text.h"
#include "tests/support/temp_dir.h"

namespace orva::test {
namespace {

using namespace std::chrono_literals;

std::string Point(int n)
{
    return "orva_kx,station=DL1ABC bus_voltage=" + std::to_string(n) + ".5 " + std::to_string(n);
}

// Points in an outbox sent to an in-test line-protocol server.
class InfluxBatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server is a member and already bound when SetUp runs; if it is not listening the
        // test stops here instead of waiting ten seconds on a sender with nowhere to send.
        ASSERT_TRUE(server.listening());
        // The last argument is the outbox's limit: 1 << 30 is 1 GiB, as 1 << 20 is the 1 MiB of
        // the small-disk test, far above what any test here appends.
        auto opened = Outbox::Open(dir.path(), "influx", std::uint64_t{1} << 30);
        ASSERT_TRUE(opened.ok()) << Describe(opened.status());
        outbox = std::move(opened.value());
    }
    void Append(const std::vector<std::string>& points)
    {
        // An ASSERT in a helper returns only from the helper, so a failed append ends this loop
        // but the test goes on.
        for (const std::string& point : points)
            ASSERT_TRUE(outbox->Append(point).ok());
    }
    // Sends what the outbox holds and waits until it is all accepted or set aside.
    void SendAll()
    {
        // first is the wait before a retry and gather how long items are gathered before a request
        // goes; both are kept short so each SendAll ends quickly.
        OutboxSender::Waits waits;
        waits.first = 10ms;
        waits.gather = 50ms;
        const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/write?db=orva";
        // A fresh sender for each call, so a second SendAll in a test starts with no state left
        // from the first; it is destroyed only once the outbox is empty.
        OutboxSender sender(*outbox, InfluxForwarder(url, ""), waits, said, clock);
        sender.Kick();
        // qWaitFor runs the event loop while it polls, which is what lets the sender and the
        // server do their work; after 10 s the test fails and prints everything the sender said.
        ASSERT_TRUE(QTest::qWaitFor([&] { return outbox->heldItems() == 0; }, 10000)) << said.str();
    }
    // Every request the server saw, in order, the refused ones included.
    std::vector<std::string> Bodies() const
    {
        std::vector<std::string> bodies;
        for (const auto& request : server.requests())
            bodies.push_back(request.body.toStdString());
        return bodies;
    }

    // Refuses any request that holds the point "bad".
    HttpTestServer server{[](const HttpTestServer::Request& request) -> std::optional<HttpTestServer::Answer> {
        // The check is on the whole body, so a batch holding "bad" among good points is refused
        // whole, and so is "bad" sent alone.
        if (request.body.contains("bad"))
            return HttpTestServer::Answer{400, "{\"error\":\"unable to parse 'bad'\"}"};
        return HttpTestServer::Answer{204, {}};
    }};
    TempDir dir;
    // Declared after dir, so the outbox is destroyed before its directory; server is declared
    // first and so is destroyed last, after everything that sends to it.
    std::unique_ptr<Outbox> outbox;
    std::ostringstream said;
    SystemClock clock;
};

TEST_F(InfluxBatchTest, PointsThatWaitTogetherGoInOneRequestOneALine)
{
    Append({Point(1), Point(2), Point(3)});
    SendAll();
    EXPECT_EQ(Bodies(), std::vector<std::string>{Point(1) + "\n" + Point(2) + "\n" + Point(3) + "\n"});
    // Nothing was refused, so the rejected file is never made.
    EXPECT_FALSE(std::filesystem::exists(outbox->rejectedPath()));
}

TEST_F(InfluxBatchTest, ARefusedBatchGoesAgainPointByPointAndOnlyTheRefusedPointIsSetAside)
{
    Append({Point(1), "bad", Point(3)});
    SendAll();
    // Four requests: the batch of three refused with 400, then each point alone, where 1 and 3 get
    // 204 and only "bad" gets 400 again.
    EXPECT_EQ(Bodies(),
              (std::vector<std::string>{Point(1) + "\nbad\n" + Point(3) + "\n", Point(1) + "\n", "bad\n",
                                        Point(3) + "\n"}));
    const std::string rejected = ReadFile(outbox->rejectedPath());
    // A rejected line holds, tab-separated, the status, the item and the server's answer; whatever
    // comes before the first tab is not checked.
    EXPECT_NE(rejected.find("\t400\tbad\t{\"error\":\"unable to parse 'bad'\"}\n"), std::string::npos) << rejected;
    // One newline, one line: only "bad" was set aside, not the batch it came in.
    EXPECT_EQ(std::count(rejected.begin(), rejected.end(), '\n'), 1);

    // The batch's points done, the next ones go together again.
    server.SetAnswer([](const HttpTestServer::Request&) { return HttpTestServer::Answer{204, {}}; });
    Append({Point(4), Point(5)});
    SendAll();
    // The last request holds 4 and 5 together: the point-by-point sending ended with the refused
    // batch.
    EXPECT_EQ(Bodies().back(), Point(4) + "\n" + Point(5) + "\n");
}

TEST_F(InfluxBatchTest, NoMoreThanTheForwardersBatchGoesInOneRequest)
{
    std::vector<std::string> points;
    // One point more than a batch: with a batch of N, the first request carries N lines and point
    // N + 1 goes alone in a second.
    for (int n = 1; n <= static_cast<int>(kInfluxBatchPoints) + 1; ++n)
        points.push_back(Point(n));
    Append(points);
    SendAll();
    const std::vector<std::string> bodies = Bodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(std::count(bodies[0].begin(), bodies[0].end(), '\n'), static_cast<long>(kInfluxBatchPoints));
    EXPECT_EQ(bodies[1], Point(static_cast<int>(kInfluxBatchPoints) + 1) + "\n");
}

TEST_F(InfluxBatchTest, AStopSendsWhatIsGatheredOnceAndWaitsForItsAnswer)
{
    OutboxSender::Waits waits;
    waits.gather = 1h;  // only the stop sends it
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/write?db=orva";
    // Built before the items are appended; the Kick after the append starts it, and with a gather
    // of an hour only Drain can send.
    OutboxSender sender(*outbox, InfluxForwarder(url, ""), waits, said, clock);
    Append({Point(1), Point(2)});
    sender.Kick();
    bool done = false;
    // done is set in the callback and QTRY_VERIFY spins the event loop until it is; by then the
    // server must have answered and the outbox be empty, so Drain waits for the answer of the
    // request it sends.
    sender.Drain([&] { done = true; });
    QTRY_VERIFY(done);
    EXPECT_EQ(Bodies(), std::vector<std::string>{Point(1) + "\n" + Point(2) + "\n"});
    EXPECT_EQ(outbox->heldItems(), 0u);
}

TEST_F(InfluxBatchTest, AStopStartsNoRetry)
{
    // Every request gets 503, so the point can never be accepted and any second request would be a
    // retry.
    server.SetAnswer([](const HttpTestServer::Request&) { return HttpTestServer::Answer{503, {}}; });
    OutboxSender::Waits waits;
    waits.first = waits.longest = 10ms;
    // No gathering: the point goes as soon as Kick runs, and Drain comes while that request is
    // still unanswered.
    waits.gather = 0ms;
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/write?db=orva";
    OutboxSender sender(*outbox, InfluxForwarder(url, ""), waits, said, clock);
    Append({Point(1)});
    sender.Kick();
    bool done = false;
    sender.Drain([&] { done = true; });  // while the first request is on its way
    QTRY_VERIFY(done);
    EXPECT_EQ(server.requests().size(), 1u);
    // A retry would have gone within a few of its 10 ms waits.
    QTest::qWait(200);
    EXPECT_EQ(server.requests().size(), 1u);
    sender.Kick();  // new items wait for the next run too
    QTest::qWait(50);
    EXPECT_EQ(server.requests().size(), 1u);
    // The refused point stays held in the outbox, for a later run to send.
    EXPECT_EQ(outbox->heldItems(), 1u);
}

TEST_F(InfluxBatchTest, EveryRequestNamesTheProgramAndItsVersion)
{
    Append({Point(1)});
    SendAll();
    ASSERT_EQ(server.requests().size(), 1u);
    // ORVA_VERSION is pasted onto "orva-decode/" as a string literal, so the header must hold the
    // version the binary was built with.
    EXPECT_EQ(server.requests()[0].Header("user-agent"), "orva-decode/" ORVA_VERSION);
}

// A forwarder of one item a request, as SiDS and notifications are.
Forwarder OneAtATime(quint16 port)
{
    Forwarder forwarder;
    // The name begins every message the table tests expect, as in "sids: HTTP 418".
    forwarder.name = "sids";
    // The lambda keeps port by value, so the forwarder stays usable after this function returns;
    // each item becomes a request of its own to /items with the item, unchanged, as its body.
    forwarder.request = [port](std::string_view item) {
        HttpRequest request;
        request.url = "http://127.0.0.1:" + std::to_string(port) + "/items";
        request.contentType = "text/plain";
        request.body = std::string(item);
        return request;
    };
    return forwarder;
}

OutboxSender::Waits ShortWaits()
{
    // Retries start 10 ms apart and grow to at most 100 ms, so the three failed answers of a case
    // are retried well within the test's wait; fields not set keep their defaults.
    OutboxSender::Waits waits;
    waits.first = 10ms;
    waits.longest = 100ms;
    return waits;
}

TEST(OutboxSenderAnswers, OnlyAnItemsOwnFaultSetsItAsideAPauseOrAWrongConfigurationHoldsEveryItem)
{
    // For 400, answered once, "one" gets 400 and is set aside and "two" gets 200. For 401,
    // answered three times, nothing is set aside: "one" is tried until the fourth answer accepts
    // it, then "two" goes. The 403 message shows the body's CR and LF as two spaces.
    const struct Case {
        int status;
        QByteArray body;
        QByteArray retryAfter;
        int times;  // answered so before the server accepts
        bool setAside;
        std::string said;
    } cases[] = {
        {400, "bad frame", {}, 1, true, "sids: the server refused an item (HTTP 400)"},
        {413, {}, {}, 1, true, "sids: the server refused an item (HTTP 413)"},
        {422, {}, {}, 1, true, "sids: the server refused an item (HTTP 422)"},
        {401, "unauthorized", {}, 3, false, "sids: HTTP 401 (unauthorized), nothing set aside; 2 items wait"},
        {403, "forbidden\r\n", {}, 3, false, "sids: HTTP 403 (forbidden  ), nothing set aside; 2 items wait"},
        {404,
         "{\"error\":\"database not found\"}",
         {},
         3,
         false,
         "sids: HTTP 404 ({\"error\":\"database not found\"}), nothing set aside; 2 items wait"},
        {418, {}, {}, 3, false, "sids: HTTP 418, nothing set aside; 2 items wait"},
        {408, {}, {}, 3, false, "sids: HTTP 408; 2 items wait, trying again with growing waits"},
        {429, {}, "1", 1, false, "sids: HTTP 429, asking to wait 1 s; 2 items wait, trying again then"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        int answered = 0;
        HttpTestServer server([&](const HttpTestServer::Request&) {
            // answered counts every request; the first c.times get the case's answer, all later
            // ones 200.
            if (answered++ >= c.times)
                return HttpTestServer::Answer{200, "{}"};
            HttpTestServer::Answer answer{c.status, c.body};
            // Only the 429 case gives a header, and its message says the sender waits the 1 s
            // asked for instead of growing waits.
            if (!c.retryAfter.isEmpty())
                answer.headers.append({"Retry-After", c.retryAfter});
            return answer;
        });
        ASSERT_TRUE(server.listening());
        TempDir dir;
        auto opened = Outbox::Open(dir.path(), "sids", std::uint64_t{1} << 30);
        ASSERT_TRUE(opened.ok());
        Outbox& outbox = *opened.value();
        ASSERT_TRUE(outbox.Append("one").ok());
        ASSERT_TRUE(outbox.Append("two").ok());
        std::ostringstream said;
        SystemClock clock;
        OutboxSender sender(outbox, OneAtATime(server.port()), ShortWaits(), said, clock);
        sender.Kick();
        ASSERT_TRUE(QTest::qWaitFor([&] { return outbox.heldItems() == 0; }, 10000)) << said.str();

        std::vector<QByteArray> accepted;
        for (const auto& request : server.requests())
            if (request.status == 200)
                accepted.push_back(request.body);
        const std::vector<QByteArray> expected = c.setAside ? std::vector<QByteArray>{"two"}
                                                            : std::vector<QByteArray>{"one", "two"};
        EXPECT_EQ(accepted, expected);
        // The rejected file exists only when an item was set aside.
        EXPECT_EQ(std::filesystem::exists(outbox.rejectedPath()), c.setAside);
        // Said once however often it came, and again once the server accepts.
        EXPECT_EQ(Count(said.str(), c.said), 1u) << said.str();
        // The accepts-again message follows a run of held failures; where the item was set aside,
        // the next request was accepted at once and nothing had been held.
        EXPECT_EQ(Count(said.str(), "sids: the server accepts again"), c.setAside ? 0u : 1u) << said.str();
    }
}

TEST(OutboxSenderAnswers, AnAnswerThatNeverEndsIsAFailedRequestAndTheSenderGoesOn)
{
    // In the two 200 cases a 60 s limit is far past the test's wait, so only the 64 KiB limit
    // stops them. The 500 case announces 1000 bytes and sends them one at a time, steadily, so
    // only the 400 ms limit stops it.
    const struct Case {
        const char* what;
        int status;
        qint64 length;
        QByteArray piece;
        int interval;
        std::chrono::milliseconds answer;
        std::string said;
    } cases[] = {
        {"an endless 200", 200, 0, QByteArray(16384, 'x'), 0, 60s, "sids: an answer longer than 64 KiB; 1 item waits"},
        {"a 200 announcing 1 GB", 200, 1 << 30, QByteArray(16384, 'x'), 0, 60s, "sids: an answer longer than 64 KiB"},
        // The time limit is for the whole request, however steadily bytes come.
        {"a trickling 500", 500, 1000, "x", 50, 400ms, "sids: no answer within 400 ms; 1 item waits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EndlessAnswerServer server(c.status, c.length, c.piece, c.interval);
        ASSERT_TRUE(server.listening());
        TempDir dir;
        auto opened = Outbox::Open(dir.path(), "sids", std::uint64_t{1} << 30);
        ASSERT_TRUE(opened.ok());
        ASSERT_TRUE(opened.value()->Append("one").ok());
        OutboxSender::Waits waits = ShortWaits();
        // answer is the limit on a whole request; the other waits stay short so the retries come
        // quickly.
        waits.answer = c.answer;
        std::ostringstream said;
        SystemClock clock;
        OutboxSender sender(*opened.value(), OneAtATime(server.port()), waits, said, clock);
        sender.Kick();
        // Tried again: the first request was given up, its answer not kept.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests() >= 3; }, 10000)) << said.str();
        // However many requests went, the item is still held: a given-up answer never counts as
        // accepted.
        EXPECT_EQ(opened.value()->heldItems(), 1u);
        // Exactly one message although at least three requests failed the same way; the 1 GB case
        // is matched on its start alone.
        EXPECT_EQ(Count(said.str(), c.said), 1u) << said.str();
    }
}

TEST(OutboxSenderAnswers, SendingGoesOnAtFullSpeedWhenTheOutboxCannotBeCompacted)
{
    // A disk with room for the items but for no new file: a compaction
    // cannot make its new file.
    SmallDisk disk(4096, 16);
    // Mounting needs root, so elsewhere the test is skipped, not failed.
    if (!disk.mounted())
        GTEST_SKIP() << "a small disk of its own needs root";
    HttpTestServer server([](const HttpTestServer::Request&) { return HttpTestServer::Answer{200, "{}"}; });
    ASSERT_TRUE(server.listening());
    // With a limit of 1 MiB, 64 KiB of sent items start a compaction.
    auto opened = Outbox::Open(disk.path(), "sids", std::uint64_t{1} << 20);
    ASSERT_TRUE(opened.ok()) << Describe(opened.status());
    Outbox& outbox = *opened.value();
    constexpr int kItems = 48;  // about 96 KB
    for (int n = 1; n <= kItems; ++n)
        ASSERT_TRUE(outbox.Append("item " + std::to_string(n) + " " + std::string(2000, 'x')).ok());
    // Filled only after every item is appended, so the appends have room and only what comes after
    // them does not.
    disk.FillFiles();

    std::ostringstream said;
    SystemClock clock;
    OutboxSender sender(outbox, OneAtATime(server.port()), ShortWaits(), said, clock);
    sender.Kick();  // once: no new item comes to push the sending on
    // A longer limit than elsewhere, as 48 items go one request each.
    ASSERT_TRUE(QTest::qWaitFor([&] { return outbox.heldItems() == 0; }, 30000)) << outbox.heldItems() << " left\n"
                                                                                 << said.str();
    // One request per item: with compaction failing, no item is sent twice.
    EXPECT_EQ(server.requests().size(), static_cast<std::size_t>(kItems));
    // No message holding "could not be updated" may appear, however often the compaction fails.
    EXPECT_EQ(Count(said.str(), "could not be updated"), 0u) << said.str();
    // What could not be done is said, once.
    EXPECT_EQ(Count(said.str(), "sids: the outbox could not be compacted"), 1u) << said.str();
}

TEST(RetryAfter, SecondsOrAnHttpDateAtMostAnHour)
{
    // Wed, 21 Oct 2026 07:28:00 GMT
    const std::chrono::system_clock::time_point now{std::chrono::seconds{1792567680}};
    // Traced against now, 07:28:00: " 120 " is read with its spaces, and 7200 and the 20-digit
    // number are both cut to an hour. 07:28:30 is 30 s ahead, 09:28:00 is two hours ahead and cut
    // to one, and 07:00:00, already past, gives no wait. Empty, a word, a sign or a fraction give
    // no value.
    const struct {
        QByteArray header;
        std::optional<std::chrono::milliseconds> wait;
    } cases[] = {
        {"1", 1s},
        {" 120 ", 120s},
        {"0", 0s},
        {"7200", 3600s},
        {"99999999999999999999", 3600s},
        {"Wed, 21 Oct 2026 07:28:30 GMT", 30s},
        {"Wed, 21 Oct 2026 09:28:00 GMT", 3600s},
        {"Wed, 21 Oct 2026 07:00:00 GMT", 0s},
        {"", std::nullopt},
        {"soon", std::nullopt},
        {"-5", std::nullopt},
        {"1.5", std::nullopt},
    };
    // Each header is printed with its failure, since the table's cases have no names.
    for (const auto& c : cases)
        EXPECT_EQ(RetryAfterWait(c.header, now), c.wait) << c.header.toStdString();
}

}  // namespace
}  // namespace orva::test
