#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "station/outbox_sender.h"
#include "station/influx_forwarder.h"
#include "station/outbox.h"
#include "tests/support/gtest_qtry.h"
#include "tests/support/http_test_server.h"
#include "tests/support/temp_dir.h"

namespace orva::test {
namespace {

using namespace std::chrono_literals;

std::string Point(int n) { return "orva_kx,station=DL1ABC bus_voltage=" + std::to_string(n) + ".5 " + std::to_string(n); }

// Points in an outbox sent to an in-test line-protocol server.
class InfluxBatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listening());
        auto opened = Outbox::Open(dir.path(), "influx", std::uint64_t{1} << 30);
        ASSERT_TRUE(opened.ok()) << UserMessage(opened.status());
        outbox = std::move(opened.value());
    }
    void Append(const std::vector<std::string>& points)
    {
        for (const std::string& point : points)
            ASSERT_TRUE(outbox->Append(point).ok());
    }
    // Sends what the outbox holds and waits until it is all accepted or set aside.
    void SendAll()
    {
        OutboxSender::Waits waits;
        waits.first = 10ms;
        waits.gather = 50ms;
        const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/write?db=orva";
        OutboxSender sender(*outbox, InfluxForwarder(url, ""), waits, said, clock);
        sender.Kick();
        ASSERT_TRUE(QTest::qWaitFor([&] { return outbox->heldItems() == 0; }, 10000)) << said.str();
    }
    std::vector<std::string> Bodies() const
    {
        std::vector<std::string> bodies;
        for (const auto& request : server.requests())
            bodies.push_back(request.body.toStdString());
        return bodies;
    }

    // Refuses any request that holds the point "bad".
    HttpTestServer server{[](const HttpTestServer::Request& request) -> std::optional<HttpTestServer::Answer> {
        if (request.body.contains("bad"))
            return HttpTestServer::Answer{400, "{\"error\":\"unable to parse 'bad'\"}"};
        return HttpTestServer::Answer{204, {}};
    }};
    TempDir dir;
    std::unique_ptr<Outbox> outbox;
    std::ostringstream said;
    SystemClock clock;
};

TEST_F(InfluxBatchTest, PointsThatWaitTogetherGoInOneRequestOneALine)
{
    Append({Point(1), Point(2), Point(3)});
    SendAll();
    EXPECT_EQ(Bodies(), std::vector<std::string>{Point(1) + "\n" + Point(2) + "\n" + Point(3) + "\n"});
    EXPECT_FALSE(std::filesystem::exists(outbox->rejectedPath()));
}

TEST_F(InfluxBatchTest, ARefusedBatchGoesAgainPointByPointAndOnlyTheRefusedPointIsSetAside)
{
    Append({Point(1), "bad", Point(3)});
    SendAll();
    EXPECT_EQ(Bodies(), (std::vector<std::string>{Point(1) + "\nbad\n" + Point(3) + "\n", Point(1) + "\n", "bad\n",
                                                  Point(3) + "\n"}));
    const std::string rejected = ReadFile(outbox->rejectedPath());
    EXPECT_NE(rejected.find("\t400\tbad\t{\"error\":\"unable to parse 'bad'\"}\n"), std::string::npos) << rejected;
    EXPECT_EQ(std::count(rejected.begin(), rejected.end(), '\n'), 1);

    // The batch's points done, the next ones go together again.
    server.SetAnswer([](const HttpTestServer::Request&) { return HttpTestServer::Answer{204, {}}; });
    Append({Point(4), Point(5)});
    SendAll();
    EXPECT_EQ(Bodies().back(), Point(4) + "\n" + Point(5) + "\n");
}

TEST_F(InfluxBatchTest, NoMoreThanTheForwardersBatchGoesInOneRequest)
{
    std::vector<std::string> points;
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
    OutboxSender sender(*outbox, InfluxForwarder(url, ""), waits, said, clock);
    Append({Point(1), Point(2)});
    sender.Kick();
    bool done = false;
    sender.Drain([&] { done = true; });
    QTRY_VERIFY(done);
    EXPECT_EQ(Bodies(), std::vector<std::string>{Point(1) + "\n" + Point(2) + "\n"});
    EXPECT_EQ(outbox->heldItems(), 0u);
}

TEST_F(InfluxBatchTest, AStopStartsNoRetry)
{
    server.SetAnswer([](const HttpTestServer::Request&) { return HttpTestServer::Answer{503, {}}; });
    OutboxSender::Waits waits;
    waits.first = waits.longest = 10ms;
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
    EXPECT_EQ(outbox->heldItems(), 1u);
}

}  // namespace
}  // namespace orva::test
