/*
 * Checks how the main window watches Bus Voltage against its limits. Frames arrive live from a
 * KISS server the test runs on the loopback address, or from a log file opened as the operator
 * opens one. WindowAlarmsTest swaps in a notifier that records desktop notifications and sets the
 * bus limits before each test. LiveAlarmsTest then connects the window's TCP client to the test's
 * server and fixes the clock, so alarm texts carry a known time. It also feeds one beacon at a
 * time, waiting until each is stored. The tests cover the banner's text, colour and
 * acknowledgements, which transitions notify the desktop, the Info tab's counts, file loads that
 * raise no alarm, and stepping through records beyond a limit.
 */
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "decoder/alarm_watch.h"
#include "sources/kiss_framing.h"
#include "sources/tcp_kiss_client.h"
#include "tests/support/gtest_qtry.h"
#include "tests/ui/window_fixture.h"
#include "ui/alarm_banner.h"
#include "ui/frame_log_view.h"

namespace orva::test {
namespace {

using namespace std::chrono;

// A beacon whose Bus Voltage (payload bytes 151-152, 0.008862 V a step)
// reads `raw`; every other value is 0.
std::string BusBeacon(unsigned raw)
{
    samples::BeaconBuilder b;
    // The raw reading is written at payload offset 151 as an unsigned 16-bit value; the rest of
    // the beacon stays as the builder leaves it.
    b.U16(151, raw);
    return b.payload();
}

constexpr int kBusVoltage = 11;
// 900 × 0.008862 = 7.9758 V, inside 7.4 to 8.4.
constexpr unsigned kBusNormal = 900;  // 7.9758 V
// 800 steps give 7.0896 V, below yellow low 7.4 but above red low 7.0.
constexpr unsigned kBusYellowLow = 800;  // 7.0896 V
// 780 steps give 6.9124 V, below red low 7.0.
constexpr unsigned kBusRedLow = 780;  // 6.9124 V

Limits BusLimits()
{
    Limits limits;
    // The values are red low, yellow low, yellow high, red high, in volts.
    limits.fields[kBusVoltage] = {7.0, 7.4, 8.4, 8.6};
    return limits;
}

// The length is passed explicitly, so zero bytes inside a KISS frame are kept rather than ending
// the copy.
QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

// Stands in for the desktop's notification service.
class RecordingNotifier final : public ui::DesktopNotifier {
public:
    // The notifier only keeps a reference, so the fixture's vector receives each event in the
    // order the window sends them.
    explicit RecordingNotifier(std::vector<AlarmEvent>& events) : events_(events) {}
    void Notify(const AlarmEvent& event) override { events_.push_back(event); }

private:
    std::vector<AlarmEvent>& events_;
};

class WindowAlarmsTest : public WindowTest {
protected:
    void SetUp() override
    {
        // Replacing the notifier before any frame arrives means every desktop notification lands
        // in `notified`.
        window->SetDesktopNotifier(std::make_unique<RecordingNotifier>(notified));
        window->SetLimits(BusLimits());
    }

    ui::AlarmBanner* Banner() const { return Find<ui::AlarmBanner>("AlarmBanner"); }
    int Records() const { return window->store().recordCount(); }
    QStringList Messages() const
    {
        QStringList rows;
        // Column 0 of the Messages tab's model holds each message's text.
        const QAbstractItemModel* model = Find<ui::FrameLogView>("MessageList")->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data().toString();
        return rows;
    }

    // A KISS log of beacons with these Bus Voltage readings, opened as the operator opens one.
    void OpenBusReadings(const std::vector<unsigned>& readings)
    {
        std::string log;
        for (const unsigned raw : readings)
            log += KissTimestampFrame("2022-08-18 08:00:00.000 UTC") + KissDataFrame(BusBeacon(raw));
        OpenKiss({QString::fromStdString(dir.Write("bus.kss", log))});
        // Each reading must decode into exactly one record, or the tests' record numbers would not
        // match positions in `readings`.
        ASSERT_EQ(Records(), static_cast<int>(readings.size()));
    }

    std::vector<AlarmEvent> notified;
};

// Live frames from a KISS server inside the test, on the loopback address.
class LiveAlarmsTest : public WindowAlarmsTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so the recording notifier and limits are in place before the
        // client connects.
        WindowAlarmsTest::SetUp();
        // Listening on port 0 picks a free port, which is then written into the settings.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        window->SetClock(clock);
        window->ApplySettings(ParseConfIni("TCP_SERVER = 127.0.0.1\nTCP_PORT = " + std::to_string(server.serverPort())
                                           + "\n"),
                              QString::fromStdString(dir.path() + "/"));
        // Ticking Check5 starts the client, which is why the server can then wait for its
        // connection.
        Find<QCheckBox>("Check5")->click();
        ASSERT_TRUE(server.waitForNewConnection(3000));
        peer = server.nextPendingConnection();
        // QTRY_COMPARE keeps the event loop running until the client reports Connected, or fails
        // after its timeout.
        QTRY_COMPARE(window->client().State(), ConnectionState::Connected);
    }

    void Receive(unsigned raw)
    {
        const int before = Records();
        // Live frames carry no timestamp frame; the window stamps them from its fixed clock, hence
        // 14:43:28.123 in the alarm texts.
        peer->write(Bytes(KissDataFrame(BusBeacon(raw))));
        peer->flush();
        // Waiting for exactly one more record keeps each frame's alarm handling finished before
        // the next frame or check.
        QTRY_COMPARE(Records(), before + 1);
    }

    QTcpServer server;
    QTcpSocket* peer = nullptr;
    FixedClock clock{sys_days{year{2022} / 8 / 18} + hours{14} + minutes{43} + seconds{28} + milliseconds{123}};
};

TEST_F(LiveAlarmsTest, ARedFrameRaisesTheBannerUntilAcknowledged)
{
    Receive(kBusNormal);
    EXPECT_TRUE(Banner()->isHidden());
    Receive(kBusRedLow);
    ASSERT_FALSE(Banner()->isHidden());
    const QString red = "ALARM 2022-08-18T14:43:28.123Z Bus Voltage 6.9124 V RED_LOW (red low 7)";
    EXPECT_EQ(Banner()->text(), red);
    // The banner counts as red when its red channel is more than twice its green.
    EXPECT_GT(Banner()->palette().color(QPalette::Window).red(),
              2 * Banner()->palette().color(QPalette::Window).green());

    // Back to normal: said in the Messages tab, and the banner stays for the operator.
    Receive(kBusNormal);
    // Two normal frames produce only one NORMAL message, so only the return to normal is reported,
    // not each normal reading.
    Receive(kBusNormal);
    EXPECT_FALSE(Banner()->isHidden());
    EXPECT_EQ(Banner()->text(), red);
    // The NORMAL message goes to the Messages tab, while the banner keeps showing the red alarm
    // until acknowledged.
    EXPECT_TRUE(Messages().filter("Bus Voltage 7.9758 V NORMAL").size() == 1) << Messages().join("\n").toStdString();

    Find<QPushButton>("AcknowledgeAlarms")->click();
    EXPECT_TRUE(Banner()->isHidden());
    Receive(kBusNormal);
    // Once acknowledged, normal frames do not raise the banner again.
    EXPECT_TRUE(Banner()->isHidden());
}

TEST_F(LiveAlarmsTest, AnOlderRedAlarmStaysInFrontOfANewerYellowOneUntilAcknowledged)
{
    Receive(kBusRedLow);
    Receive(kBusNormal);
    Receive(kBusYellowLow);
    ASSERT_FALSE(Banner()->isHidden());
    // Red outranks yellow, so the older red alarm stays in front, and the waiting ones are summed
    // up behind it.
    EXPECT_EQ(Banner()->text(),
              "ALARM 2022-08-18T14:43:28.123Z Bus Voltage 6.9124 V RED_LOW (red low 7)"
              "  (1 more unacknowledged: 1 yellow)");
    EXPECT_EQ(Banner()->unacknowledged(), 2);
    const QColor red = Banner()->palette().color(QPalette::Window);
    EXPECT_GT(red.red(), 2 * red.green());

    // Acknowledge takes the red alarm the operator read, and only that one.
    Find<QPushButton>("AcknowledgeAlarms")->click();
    ASSERT_FALSE(Banner()->isHidden());
    EXPECT_EQ(Banner()->text(), "ALARM 2022-08-18T14:43:28.123Z Bus Voltage 7.0896 V YELLOW_LOW (yellow low 7.4)");
    EXPECT_EQ(Banner()->unacknowledged(), 1);
    // Amber, not red: about as much green as red.
    const QColor amber = Banner()->palette().color(QPalette::Window);
    // Amber means green is at least half of red, which fails the red test above.
    EXPECT_GT(amber.green(), amber.red() / 2);
    Find<QPushButton>("AcknowledgeAlarms")->click();
    EXPECT_TRUE(Banner()->isHidden());
}

TEST_F(LiveAlarmsTest, AcknowledgeAllClearsEveryWaitingAlarm)
{
    // Yellow, red and red are three alarms, since normal raises none; one red is shown, leaving
    // one red and one yellow waiting.
    for (const unsigned raw : {kBusYellowLow, kBusRedLow, kBusNormal, kBusRedLow})
        Receive(raw);
    EXPECT_EQ(Banner()->unacknowledged(), 3);
    EXPECT_TRUE(Banner()->text().endsWith("(2 more unacknowledged: 1 red, 1 yellow)"))
        << Banner()->text().toStdString();
    // Whole, beside both buttons, inside openbox's frame on a 1024x600 screen.
    window->show();
    window->resize(1016, 534);
    QApplication::processEvents();
    const auto* line = Find<QLabel>("AlarmText");
    // The alarm text is whole either when its label is as wide as its size hint, or when it wraps
    // and is tall enough for its wrapped height.
    EXPECT_TRUE(line->width() >= line->sizeHint().width()
                || (line->wordWrap() && line->height() >= line->heightForWidth(line->width())))
        << line->width() << " of " << line->sizeHint().width();
    // Acknowledge all empties the queue in one click, leaving no alarm for the banner to show.
    Find<QPushButton>("AcknowledgeAllAlarms")->click();
    EXPECT_TRUE(Banner()->isHidden());
    EXPECT_EQ(Banner()->unacknowledged(), 0);
}

TEST_F(LiveAlarmsTest, TheDesktopIsToldOfRedAndYellowButNotOfNormal)
{
    for (const unsigned raw : {kBusNormal, kBusRedLow, kBusNormal, kBusYellowLow, kBusYellowLow, kBusNormal})
        Receive(raw);
    std::vector<AlarmState> states;
    for (const AlarmEvent& event : notified) {
        states.push_back(event.state);
        EXPECT_EQ(event.field, "Bus Voltage");
    }
    // Of the six frames, only the changes into red and into yellow notify the desktop: the second
    // yellow in a row and every normal frame do not.
    EXPECT_EQ(states, (std::vector<AlarmState>{AlarmState::RedLow, AlarmState::YellowLow}));
}

TEST_F(LiveAlarmsTest, NewLimitsStartTheWatchAgainFromNormal)
{
    Receive(kBusRedLow);
    Find<QPushButton>("AcknowledgeAlarms")->click();
    window->SetLimits(BusLimits());
    // Setting limits again resets the watch, so a second red counts as a new alarm even without a
    // change in between.
    Receive(kBusRedLow);  // red again to a watch that starts at NORMAL
    EXPECT_FALSE(Banner()->isHidden());
    EXPECT_EQ(notified.size(), 2u);
}

TEST_F(LiveAlarmsTest, TheInfoTabCountsFollowLiveFrames)
{
    auto* table = Find<QTableWidget>("LimitCounts");
    // Only fields with limits get a row, and only Bus Voltage has limits here.
    ASSERT_EQ(table->rowCount(), 1);
    for (const unsigned raw : {kBusRedLow, kBusYellowLow, kBusRedLow, kBusNormal})
        Receive(raw);
    // Counted again within a second of the frames, not at each one.
    QTRY_COMPARE(table->item(0, 2)->text(), QString("2"));
    // Column 1 counts records beyond yellow, red ones included: 2 red + 1 yellow = 3.
    EXPECT_EQ(table->item(0, 1)->text(), "3");  // beyond yellow: red included
}

TEST_F(WindowAlarmsTest, FramesLoadedFromAFileRaiseNoAlarm)
{
    // Frames from a file set the record counts but raise no banner, notification or ALARM message.
    OpenBusReadings({kBusNormal, kBusRedLow, kBusYellowLow, kBusNormal});
    EXPECT_TRUE(Banner()->isHidden());
    EXPECT_TRUE(notified.empty());
    EXPECT_TRUE(Messages().filter("ALARM").isEmpty());
}

TEST_F(WindowAlarmsTest, NextAndPreviousWalkTheRecordsBeyondALimitAndStopAtTheEnds)
{
    auto* next = Find<QAction>("NextBeyondLimit");
    auto* previous = Find<QAction>("PreviousBeyondLimit");
    EXPECT_EQ(next->shortcut(), QKeySequence(Qt::Key_F8));
    EXPECT_EQ(previous->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F8));
    // Records 2 (red), 4 (yellow) and 7 (700 steps, 6.2034 V, red) are the ones beyond a limit;
    // all the others are normal.
    OpenBusReadings({kBusNormal, kBusRedLow, kBusNormal, kBusYellowLow, kBusNormal, kBusNormal, 700, kBusNormal});
    ASSERT_EQ(Browser()->value(), 1);
    struct Step {
        QAction* action;
        int record;  // where the browser is after it
        const char* said;  // in the status line, when it stays
    };
    const std::vector<Step> steps = {
        {next, 2, nullptr},
        {next, 4, nullptr},
        {next, 7, nullptr},
        {next, 7, "no record beyond a limit after record 7"},
        {previous, 4, nullptr},
        {previous, 2, nullptr},
        {previous, 2, "no record beyond a limit before record 2"},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // From record 1, Next visits 2, 4 and 7 and then stays at 7; Previous walks back to 4 and
        // 2 and then stays at 2, and both ends say so in Text4.
        steps[i].action->trigger();
        EXPECT_EQ(Browser()->value(), steps[i].record) << i;
        if (steps[i].said) {
            EXPECT_EQ(Text4(), steps[i].said) << i;
        }
    }
}

TEST_F(WindowAlarmsTest, WithoutLimitsTheBeyondALimitCommandsAreDisabled)
{
    // The actions start enabled because SetUp set the bus limits.
    EXPECT_TRUE(Find<QAction>("NextBeyondLimit")->isEnabled());
    // An empty Limits has no field with any limit, which disables both commands.
    window->SetLimits(Limits{});
    EXPECT_FALSE(Find<QAction>("NextBeyondLimit")->isEnabled());
    EXPECT_FALSE(Find<QAction>("PreviousBeyondLimit")->isEnabled());
}

TEST_F(WindowAlarmsTest, TheInfoTabCountsTheRecordsBeyondEachFieldsLimits)
{
    // Sample beacons, with limits on a few fields that many of their values cross.
    OpenKiss({SampleLog("sample.kss", 120)});
    const RecordStore& store = window->store();
    ASSERT_GT(store.recordCount(), 0);
    auto* table = Find<QTableWidget>("LimitCounts");
    // Limits put where the values are, so both colours occur.
    Limits limits;
    for (const int k : {kBusVoltage, 16, 20}) {
        // Record slots start at 1, so slot 1 seeds the minimum and maximum.
        double low = store.slot(1).values[static_cast<std::size_t>(k)], high = low;
        for (int n = 1; n <= store.recordCount(); ++n) {
            low = std::min(low, store.slot(n).values[static_cast<std::size_t>(k)]);
            high = std::max(high, store.slot(n).values[static_cast<std::size_t>(k)]);
        }
        // For example, low 0 and high 10 give step 2 and limits {2, 4, 6, 8}, so both tails of the
        // sample fall in red and the next bands in yellow.
        const double step = (high - low) / 5;
        limits.fields[static_cast<std::size_t>(k)] = {low + step, low + 2 * step, high - 2 * step, high - step};
    }
    int beyond = 0;  // the sample crosses them at all
    // BusLimits gives a one-row table and the computed set gives three, so the table must rebuild
    // on each SetLimits.
    for (const Limits& set : {BusLimits(), limits}) {
        window->SetLimits(set);
        int fields = 0;
        for (int k = 0; k < kFieldCount; ++k) {
            const FieldLimits& field = set.fields[static_cast<std::size_t>(k)];
            // Fields without any limit get no row, so `fields` counts rows in field order.
            if (!field.any())
                continue;
            int yellow = 0, red = 0;
            for (int n = 1; n <= store.recordCount(); ++n) {
                const LimitLevel level = field.Check(store.slot(n).values[static_cast<std::size_t>(k)]);
                // The yellow column counts everything not Within, including red.
                yellow += level != LimitLevel::Within;  // red included
                red += level == LimitLevel::Red;
            }
            // `beyond` checks that some field shows both colours, so the counts are not all zero.
            beyond += yellow > 0 && red > 0;
            ASSERT_LT(fields, table->rowCount());
            EXPECT_EQ(table->item(fields, 1)->text(), QString::number(yellow)) << k;
            EXPECT_EQ(table->item(fields, 2)->text(), QString::number(red)) << k;
            ++fields;
        }
        EXPECT_EQ(table->rowCount(), fields);
    }
    EXPECT_GT(beyond, 0);
    // The first row belongs to the lowest limited field, which is Bus Voltage (11) in both sets.
    EXPECT_EQ(table->item(0, 0)->text(), "Bus Voltage");
}

}  // namespace
}  // namespace orva::test
