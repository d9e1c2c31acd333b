#include <QCheckBox>
#include <QHostAddress>
#include <QTest>

#include "live/kiss_replay.h"
#include "tests/support/gtest_qtry.h"
#include "tests/support/marked_beacon.h"
#include "tests/ui/window_fixture.h"

namespace orva::test {
namespace {

using namespace std::chrono;

// A rehearsal: the window's live reception takes the replay server for a
// software modem and shows the recorded beacons, in the recording's order.
TEST_F(WindowTest, LiveReceptionShowsTheBeaconsOfAReplay)
{
    const UtcMilliseconds start = sys_days{year{2026} / 12 / 12} + hours{10};
    std::vector<ReplayBeacon> beacons;
    for (int mark = 1; mark <= 3; ++mark) {
        const UtcMilliseconds time = start + seconds{mark};
        beacons.push_back({FormatTimestampWithMilliseconds(time), time, MarkedBeacon(mark)});
    }
    SteadyReplayTimer timer;
    KissReplay replay(beacons, {.speed = 1000}, timer);
    ASSERT_TRUE(replay.Listen(QHostAddress::LocalHost, 0).ok());
    window->ApplySettings(ParseConfIni("TCP_SERVER = 127.0.0.1\nTCP_PORT = " + std::to_string(replay.port()) + "\n"),
                          QString::fromStdString(dir.path() + "/"));

    Find<QCheckBox>("Check5")->click();
    QTRY_COMPARE(window->model().records().recordCount(), 3);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(window->model().records().slot(n).values[0], n);
    EXPECT_EQ(replay.sent(), 3);
}

}  // namespace
}  // namespace orva::test
