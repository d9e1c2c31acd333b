/*
 * Runs the window's real live KISS client against a KISS server made inside the test on the
 * loopback address, then checks what reaches the record store, the day's log, the status line, the
 * lamp and the charts. Each LiveClientTest listens on a free port, fixes the window's clock and
 * applies a conf.ini naming that port. Connect() ticks the receive box and keeps the server-side
 * socket, and Send() writes raw bytes into it. Tests then spin the event loop with QTRY_* or qWait
 * until the client has read them. WindowForwardingTest also runs an in-test HTTP server and leaves
 * each test to apply its own conf.ini with the forwarding keys.
 */
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <filesystem>

#include "sources/kiss_file_reader.h"
#include "sources/kiss_framing.h"
#include "sources/tcp_kiss_client.h"
#include "tests/support/decoded_frames.h"
#include "tests/support/gtest_qtry.h"
#include "tests/support/http_test_server.h"
#include "tests/support/marked_beacon.h"
#include "tests/support/sids_form.h"
#include "tests/ui/window_fixture.h"
#include "timebase/timestamp_text.h"
#include "ui/frame_log_model.h"
#include "station/log_folder_lock.h"
#include "ui/frame_log_view.h"
#include "ui/parameter_chart.h"
#include "ui/pass_list.h"
#include "ui/xy_chart.h"

namespace orva::test {
namespace {

using namespace std::chrono;

// The mark sets the beacon's first value: Beacon(r) gives values[0] == r. As the tests show,
// Beacon(0), Beacon(1) and Beacon(2) read PHOENIX, SAFE and NOMINAL in the grid's first cell.
std::string Beacon(int mark) { return MarkedBeacon(mark); }

// The size is passed explicitly, so zero bytes and FEND bytes inside a frame are copied rather
// than ending the array at the first NUL.
QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

// A KISS server inside the test, on the loopback address, and the window's
// real client connected to it.
class LiveClientTest : public WindowTest {
protected:
    // listen() must come before Start(), because the port is only known once the server is
    // listening; LocalHost with no port lets the system choose a free one.
    void SetUp() override
    {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        // The fixed clock gives every live record the time 2022-08-18 14:43:28.123, which is why
        // the tests expect that time and the day log 2022-08-18_orva.kss.
        window->SetClock(clock);
        Start("TCP_SERVER = 127.0.0.1\nTCP_PORT = " + std::to_string(server.serverPort()) + "\n");
    }

    void Start(const std::string& conf)
    {
        // The folder, with its trailing "/", is where the day's log and the outbox are written, so
        // the tests read them back with dir.File(). Calling Start() again replaces the settings,
        // as the reconnect and refused-port tests do.
        window->ApplySettings(ParseConfIni(conf), QString::fromStdString(dir.path() + "/"));
    }

    // Precondition: a conf.ini naming the listening server has been applied. Clicking Check5
    // starts the connection; the server side is then waited for (up to 3 s) and the client side
    // polled until it reports Connected.
    void Connect()
    {
        Find<QCheckBox>("Check5")->click();
        ASSERT_TRUE(server.waitForNewConnection(3000));
        // The socket comes from the server and is a child of it, so it is deleted with the server
        // and needs no delete here.
        peer = server.nextPendingConnection();
        QTRY_COMPARE(window->client().State(), ConnectionState::Connected);
    }

    void Send(const std::string& bytes)
    {
        // flush() hands the bytes to the system at once, so they are already on their way when the
        // test next spins the event loop.
        peer->write(Bytes(bytes));
        peer->flush();
    }

    int Records() const { return window->model().records().recordCount(); }
    std::string DayLog(const char* date) const { return ReadFile(dir.File(std::string(date) + "_orva.kss")); }
    // The lamp's colour is its Window palette role: green when connected, yellow while the peer
    // closes, red on error and grey when closed, as the tests below check.
    QColor Lamp() const { return Find("Shape10")->palette().color(QPalette::Window); }

    QTcpServer server;
    QTcpSocket* peer = nullptr;
    FixedClock clock{sys_days{year{2022} / 8 / 18} + hours{14} + minutes{43} + seconds{28} + milliseconds{123}};
};

// StartingReceptionTicksTheBoxAndConnects: starting reception twice must neither reconnect nor add
// rows.
TEST_F(LiveClientTest, StartingReceptionTicksTheBoxAndConnects)
{
    window->StartReceiving();  // what --connect does
    EXPECT_TRUE(Find<QCheckBox>("Check5")->isChecked());
    ASSERT_TRUE(server.waitForNewConnection(3000));
    peer = server.nextPendingConnection();
    QTRY_COMPARE(window->client().State(), ConnectionState::Connected);
    Send(KissDataFrame(Beacon(1)));
    QTRY_COMPARE(Records(), 1);
    window->StartReceiving();  // already receiving: nothing changes
    EXPECT_TRUE(Find<QCheckBox>("Check5")->isChecked());
    EXPECT_EQ(window->client().State(), ConnectionState::Connected);
    // A single frame-log row shows that the second StartingReceptions call caused no duplicate.
    EXPECT_EQ(window->frameLog().rowCount(), 1);
}

// BeforeTheFirstFrameThereIsNothingToBrowseOrWrite: with a connection but no frame, the browser
// stays at "#0 / 0", even after End is pressed.
TEST_F(LiveClientTest, BeforeTheFirstFrameThereIsNothingToBrowseOrWrite)
{
    Connect();
    EXPECT_EQ(Text2(), "#0 / 0");
    window->show();
    Browser()->setFocus();
    QTest::keyClick(Browser(), Qt::Key_End);
    EXPECT_EQ(Text2(), "#0 / 0");
    EXPECT_TRUE(Text1(0)->text().isEmpty());
    window->WriteTlmFile();
    EXPECT_EQ(Text4(), "nothing to write: there are no records");
    window->WriteJsonLinesFile();
    EXPECT_EQ(Text4(), "no input file");
    // Connecting alone creates no file, not even an empty day log.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(LiveClientTest, AFrameIsDecodedShownAndLogged)
{
    Connect();
    window->RefreshConnectionState();
    EXPECT_EQ(LabelText("Label2"), "Connected");
    EXPECT_EQ(Lamp(), QColor(0, 255, 0));

    const std::string frame = KissDataFrame(Beacon(2));
    // The size pins the unescaped frame, so the escaped frame in the next test can be compared
    // with it.
    ASSERT_EQ(frame.size(), 275u);
    Send(frame);
    QTRY_COMPARE(Records(), 1);
    const TelemetryRecord& record = window->model().records().slot(1);
    EXPECT_EQ(record.rxTimestamp, "2022-08-18 14:43:28.123");
    EXPECT_EQ(Text1(0)->text(), "NOMINAL");
    EXPECT_EQ(window->frameLog().rowCount(), 1);
    EXPECT_EQ(window->frameLog().Line(0).size(), 23u + 3u + 544u);
    const QString path = QString::fromStdString(dir.File("2022-08-18_orva.kss"));
    EXPECT_EQ(Text4(), "275 bytes has been added to " + path);
    // The day log holds a timestamp frame, ending in " UTC", before the received frame itself; the
    // record's rxTimestamp has no such suffix.
    EXPECT_EQ(DayLog("2022-08-18"), KissTimestampFrame("2022-08-18 14:43:28.123 UTC") + frame);
    EXPECT_EQ(window->chart().rows(), 1);
    EXPECT_EQ(Find<QGroupBox>("Frame1")->title(), "System Mode");  // the chart says what it shows
}

// SplitAndJoinedFramesAllArrive: a frame fed one byte at a time, with qWait(0) between bytes so
// each byte tends to arrive in a read of its own, must still be assembled. Three frames joined in
// one write must still be split.
TEST_F(LiveClientTest, SplitAndJoinedFramesAllArrive)
{
    Connect();
    const std::string one = KissDataFrame(Beacon(1));
    for (char byte : one) {  // byte by byte
        Send(std::string(1, byte));
        QTest::qWait(0);
    }
    QTRY_COMPARE(Records(), 1);
    Send(KissDataFrame(Beacon(2)) + KissDataFrame(Beacon(3)) + KissDataFrame(Beacon(4)));  // three in one write
    QTRY_COMPARE(Records(), 4);
    // values[0] follows each beacon's mark, so records 1 to 4 hold marks 1 to 4, in the order they
    // were sent.
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(window->model().records().slot(r).values[0], r);
}

// EscapedBytesJunkAndWrongLengths: putting a FEND and a FESC in the payload makes framing escape
// each as two bytes. The frame therefore grows from 275 to 277 bytes.
TEST_F(LiveClientTest, EscapedBytesJunkAndWrongLengths)
{
    Connect();
    std::string payload = Beacon(2);
    payload[0] = static_cast<char>(0xC0);
    payload[1] = static_cast<char>(0xDB);
    const std::string escaped = KissDataFrame(payload);
    ASSERT_EQ(escaped.size(), 277u);
    const std::string junk = std::string(1, kFend) + "garbage" + kFend;
    const std::string shortFrame = KissDataFrame(Beacon(9).substr(1));
    const std::string longFrame = KissDataFrame(Beacon(9) + "x");
    // Of these five frames, the junk, the one byte short and the one byte long beacon must be
    // dropped, leaving exactly 2 records.
    Send(junk + escaped + shortFrame + longFrame + KissDataFrame(Beacon(1)));
    QTRY_COMPARE(Records(), 2);
    // The short wait checks that no late record turns up after the first two.
    QTest::qWait(50);
    EXPECT_EQ(Records(), 2);
    // Record 1 is the escaped frame: its header starts with the bytes decoded from the altered
    // payload, not with an escape pair.
    EXPECT_EQ(window->model().records().slot(1).linkHeader.substr(0, 2), std::string("`") + static_cast<char>(0x6E));
    EXPECT_EQ(window->model().records().slot(2).values[0], 1);
}

// ServerClosingMidFrameAndUnticking: the first 100 bytes of a frame followed by a close must give
// no record.
TEST_F(LiveClientTest, ServerClosingMidFrameAndUnticking)
{
    Connect();
    Send(KissDataFrame(Beacon(1)).substr(0, 100));
    QTest::qWait(20);
    peer->disconnectFromHost();
    QTRY_COMPARE(window->client().State(), ConnectionState::PeerClosing);
    window->RefreshConnectionState();
    EXPECT_EQ(LabelText("Label2"), "Peer is closing the connection");
    EXPECT_EQ(Lamp(), QColor(255, 255, 0));
    EXPECT_EQ(Records(), 0);

    // Unticking closes the connection at once: the label and lamp change without the event loop
    // running.
    Find<QCheckBox>("Check5")->click();  // clear it
    EXPECT_EQ(LabelText("Label2"), "Closed");
    EXPECT_EQ(Lamp(), QColor(192, 192, 192));
}

// RefusedPortAndMissingServerShowError: closing the server frees its port, so the next connection
// is refused.
TEST_F(LiveClientTest, RefusedPortAndMissingServerShowError)
{
    const quint16 port = server.serverPort();
    server.close();
    Start("TCP_SERVER = 127.0.0.1\nTCP_PORT = " + std::to_string(port) + "\n");
    Find<QCheckBox>("Check5")->click();
    QTRY_COMPARE(window->client().State(), ConnectionState::Error);
    window->RefreshConnectionState();
    EXPECT_EQ(LabelText("Label2"), "Error");
    EXPECT_EQ(Lamp(), QColor(255, 0, 0));
    Find<QCheckBox>("Check5")->click();

    // With no TCP_SERVER at all, the state is Error as soon as the box is clicked, without waiting
    // for the event loop.
    Start("");
    Find<QCheckBox>("Check5")->click();
    EXPECT_EQ(window->client().State(), ConnectionState::Error);
    EXPECT_TRUE(Text4().startsWith("no KISS server configured"));
}

// TheDayLogsFolderIsMadeForTheFirstBeacon: the log folder is created on the first beacon, not when
// connecting. The third folder passed, Pictures, is not created by live reception.
TEST_F(LiveClientTest, TheDayLogsFolderIsMadeForTheFirstBeacon)
{
    const std::string folder = dir.File("data/orva-decoder/");
    window->ApplySettings(ParseConfIni("TCP_SERVER = 127.0.0.1\nTCP_PORT = " + std::to_string(server.serverPort())),
                          QString::fromStdString(folder), QString::fromStdString(dir.File("Pictures/")));
    Connect();
    EXPECT_FALSE(std::filesystem::exists(folder));
    Send(KissDataFrame(Beacon(1)));
    QTRY_COMPARE(Records(), 1);
    EXPECT_EQ(ReadFile(folder + "2022-08-18_orva.kss"),
              KissTimestampFrame("2022-08-18 14:43:28.123 UTC") + KissDataFrame(Beacon(1)));
    EXPECT_FALSE(std::filesystem::exists(dir.File("Pictures")));
}

// AnUnwritableDayLogIsReportedAndDecodingGoesOn: a failed day-log write is reported in the status
// line while the record is still stored.
TEST_F(LiveClientTest, AnUnwritableDayLogIsReportedAndDecodingGoesOn)
{
    // Because "file" is a regular file, creating file/missing/ fails, and so does every day-log
    // write.
    dir.Write("file", "");  // no folder can be made under a file
    window->ApplySettings(ParseConfIni("TCP_SERVER = 127.0.0.1\nTCP_PORT = " + std::to_string(server.serverPort())),
                          QString::fromStdString(dir.File("file/missing/")));
    Connect();
    Send(KissDataFrame(Beacon(1)));
    QTRY_COMPARE(Records(), 1);
    EXPECT_TRUE(Text4().contains("could not be written")) << Text4().toStdString();
    EXPECT_FALSE(Text4().contains("has been added"));
}

// AtCapacityTheNewestFrameIsShownAndTheFullStoreSaidOnce: the store is filled to one below
// kCapacity, so the first beacon fills it and the second is the first to push a record out.
TEST_F(LiveClientTest, AtCapacityTheNewestFrameIsShownAndTheFullStoreSaidOnce)
{
    Connect();
    TelemetryRecord old;
    old.rxTimestamp = "old";
    window->model().Append(std::vector<TelemetryRecord>(RecordStore::kCapacity - 1, old),
                           ui::TelemetryModel::Origin::Live);
    Send(KissDataFrame(Beacon(2)));  // the store is full now
    QTRY_COMPARE(Records(), RecordStore::kCapacity);
    EXPECT_EQ(Browser()->value(), RecordStore::kCapacity);
    EXPECT_TRUE(Text4().contains("has been added")) << Text4().toStdString();

    Send(KissDataFrame(Beacon(1)));  // one more: the oldest leaves
    QTRY_COMPARE(window->model().records().droppedCount(), 1);
    EXPECT_EQ(Records(), RecordStore::kCapacity);
    EXPECT_EQ(Browser()->value(), RecordStore::kCapacity);
    EXPECT_EQ(Text2(), QString("#%1 / %1").arg(RecordStore::kCapacity));
    EXPECT_EQ(Text1(0)->text(), "SAFE");  // the newest frame's, on display
    EXPECT_EQ(window->chart().rows(), RecordStore::kCapacity);
    EXPECT_EQ(window->chart().seriesValues(0).back(),
              window->model()
                  .records()
                  .slot(RecordStore::kCapacity)
                  .values[static_cast<std::size_t>(window->model().selectedField())]);
    // The full-store notice replaces the "has been added" status only on the first drop; the next
    // frame's status is the usual one again.
    EXPECT_EQ(Text4(),
              "The record store is full (50000 records): the oldest records leave the window as new ones "
              "come; the day's log keeps every frame");

    Send(KissDataFrame(Beacon(0)));
    QTRY_COMPARE(window->model().records().droppedCount(), 2);
    EXPECT_TRUE(Text4().contains("has been added")) << Text4().toStdString();  // said once only
    EXPECT_EQ(Text1(0)->text(), "PHOENIX");
    EXPECT_EQ(window->frameLog().rowCount(), 3);
    // The day's log keeps every frame, the window the newest.
    EXPECT_EQ(test::DecodeKissLog(test::ReadFile(dir.File("2022-08-18_orva.kss"))).records.size(), 3u);
}

// AnOperatorLookingBackStaysWithTheRecordAsOldOnesLeave: the old records get distinct timestamps,
// so the label shows which record the browser is on.
TEST_F(LiveClientTest, AnOperatorLookingBackStaysWithTheRecordAsOldOnesLeave)
{
    Connect();
    const RecordStore& store = window->model().records();
    std::vector<TelemetryRecord> old(RecordStore::kCapacity - 1);
    for (int i = 1; i <= RecordStore::kCapacity - 1; ++i)
        old[static_cast<std::size_t>(i - 1)].rxTimestamp = "old " + std::to_string(i);
    window->model().Append(old, ui::TelemetryModel::Origin::Live);
    Send(KissDataFrame(Beacon(2)));
    QTRY_COMPARE(Records(), RecordStore::kCapacity);
    Browser()->setValue(100);  // the operator looks back at "old 100"
    ASSERT_EQ(LabelText("Label4"), "RX Timestamp: old 100");
    for (int dropped = 1; dropped <= 2; ++dropped) {
        Send(KissDataFrame(Beacon(1)));
        QTRY_COMPARE(store.droppedCount(), dropped);
        // Each drop renumbers the records by one. The browser moves from 100 to 99 and then 98, so
        // the same "old 100" record stays on screen.
        EXPECT_EQ(Browser()->value(), 100 - dropped);
        EXPECT_EQ(LabelText("Label4"), "RX Timestamp: old 100");  // the same record, one number lower
    }
}

// ReconnectsWhenAsked: with RECONNECT = 1, a close by the server makes the client connect again,
// to the same listening server.
TEST_F(LiveClientTest, ReconnectsWhenAsked)
{
    Start("TCP_SERVER = 127.0.0.1\nTCP_PORT = " + std::to_string(server.serverPort()) + "\nRECONNECT = 1\n");
    Connect();
    peer->disconnectFromHost();
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), 4000);  // the client's timer needs the event loop
    peer = server.nextPendingConnection();
    QTRY_COMPARE(window->client().State(), ConnectionState::Connected);
    Send(KissDataFrame(Beacon(1)));
    QTRY_COMPARE(Records(), 1);
}

// ASenderThatNeverSendsFendCannotFillMemory: after 20 MiB with no frame boundary, a valid frame
// must still decode and the connection must still be open.
TEST_F(LiveClientTest, ASenderThatNeverSendsFendCannotFillMemory)
{
    Connect();
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 20; ++i)  // 20 MB without a frame boundary
        Send(block);
    Send(KissDataFrame(Beacon(1)));
    QTRY_COMPARE_WITH_TIMEOUT(Records(), 1, 20000);
    EXPECT_EQ(window->model().records().slot(1).values[0], 1);
    EXPECT_TRUE(Find<QCheckBox>("Check5")->isChecked());
}

// TheBrowserFollowsTheNewestFrameUnlessTheOperatorWentBack: the browser follows new frames only
// while it is on the last record.
TEST_F(LiveClientTest, TheBrowserFollowsTheNewestFrameUnlessTheOperatorWentBack)
{
    Connect();
    const QStringList modes = {"PHOENIX", "SAFE", "NOMINAL"};
    for (int n = 1; n <= 3; ++n) {
        Send(KissDataFrame(Beacon(n - 1)));
        QTRY_COMPARE(Records(), n);
        EXPECT_EQ(Browser()->value(), n);  // on the last record: it follows
        EXPECT_EQ(Text2(), QString("#%1 / %1").arg(n));
        EXPECT_EQ(Text1(0)->text(), modes[n - 1]);
    }
    Browser()->setValue(2);  // the operator looks back
    Send(KissDataFrame(Beacon(0)));
    QTRY_COMPARE(Records(), 4);
    EXPECT_EQ(Browser()->value(), 2);
    EXPECT_EQ(Text2(), "#2 / 4");
    EXPECT_EQ(Text1(0)->text(), "SAFE");  // the grid shows the browser's record, 2
    // Going back to the last record, 4, turns following on again, so the next frame moves the
    // browser to 5.
    Browser()->setValue(4);  // back on the last: following again
    Send(KissDataFrame(Beacon(1)));
    QTRY_COMPARE(Records(), 5);
    EXPECT_EQ(Browser()->value(), 5);
    EXPECT_EQ(Text1(0)->text(), "SAFE");
}

// AChartCommandNeitherStopsTheFollowingNorMovesAnOperatorWhoWentBack: each chart command is tried
// twice, first while following the newest record and then while looking back at record 2.
TEST_F(LiveClientTest, AChartCommandNeitherStopsTheFollowingNorMovesAnOperatorWhoWentBack)
{
    Connect();
    for (int n = 1; n <= 3; ++n)
        Send(KissDataFrame(Beacon(n - 1)));
    QTRY_COMPARE(Records(), 3);
    const std::vector<std::function<void()>> commands = {
        [&] { window->model().ChooseField(11); },
        [&] { window->model().ChooseField(16, true); },
        [&] { Find<QCheckBox>("Check1")->click(); },
        [&] { ChooseAxis(1); },
    };
    for (std::size_t c = 0; c < commands.size(); ++c) {
        int records = Records();
        ASSERT_EQ(Browser()->value(), records) << c;  // on the newest
        commands[c]();
        EXPECT_EQ(Browser()->value(), records) << c;
        Send(KissDataFrame(Beacon(1)));
        ++records;
        QTRY_COMPARE(Records(), records);
        EXPECT_EQ(Browser()->value(), records) << c;  // still following

        Browser()->setValue(2);  // the operator looks back
        commands[c]();
        EXPECT_EQ(Browser()->value(), 2) << c;
        Send(KissDataFrame(Beacon(1)));
        ++records;
        QTRY_COMPARE(Records(), records);
        EXPECT_EQ(Browser()->value(), 2) << c;
        // Following is restored here so that the next command's ASSERT finds the browser on the
        // newest record.
        Browser()->setValue(records);
    }
}

// AGroupChartSurvivesLiveFramesAndTheStyleSwitch: choosing field 16 as a group charts three
// fields.
TEST_F(LiveClientTest, AGroupChartSurvivesLiveFramesAndTheStyleSwitch)
{
    Connect();
    Send(KissDataFrame(Beacon(1)));
    QTRY_COMPARE(Records(), 1);
    window->model().ChooseField(16, true);  // the three board temperatures
    const std::vector<int> group = {16, 23, 32};
    ASSERT_EQ(window->chart().fields(), group);
    const int rebuilds = window->chart().rebuilds();
    for (int i = 0; i < 10; ++i)
        Send(KissDataFrame(Beacon(2)));
    QTRY_COMPARE(Records(), 11);
    EXPECT_EQ(window->chart().fields(), group);
    EXPECT_EQ(window->chart().rows(), 11);
    // An unchanged rebuild count shows the ten live frames were appended to the existing series.
    EXPECT_EQ(window->chart().rebuilds(), rebuilds);  // extended, never rebuilt
    EXPECT_EQ(window->chart().legendTexts().size(), 3);

    // After the style switch the chart is not in bars and keeps the group; a later frame changes
    // neither.
    Find<QCheckBox>("Check1")->click();
    EXPECT_EQ(window->chart().fields(), group);
    EXPECT_FALSE(window->chart().bars());
    Send(KissDataFrame(Beacon(3)));
    QTRY_COMPARE(Records(), 12);
    EXPECT_EQ(window->chart().fields(), group);
    EXPECT_FALSE(window->chart().bars());
    EXPECT_EQ(window->chart().rows(), 12);
}

// TheStatusCountsFramesAndAnnouncesReconnects: moving the fixed clock on 3 s is what makes the
// status read "last 3 s ago".
TEST_F(LiveClientTest, TheStatusCountsFramesAndAnnouncesReconnects)
{
    Start("TCP_SERVER = 127.0.0.1\nTCP_PORT = " + std::to_string(server.serverPort()) + "\nRECONNECT = 1\n");
    Connect();
    window->RefreshConnectionState();
    EXPECT_EQ(LabelText("LiveDetail"), "no frames yet");
    Send(KissDataFrame(Beacon(1)) + KissDataFrame(Beacon(2)));
    QTRY_COMPARE(Records(), 2);
    clock.Set(clock.Now() + seconds{3});
    window->RefreshConnectionState();
    EXPECT_EQ(LabelText("LiveDetail"), "2 frames, last 3 s ago");

    peer->disconnectFromHost();
    // SecondsToRetry has a value only while a reconnect is pending, so waiting on it makes the
    // next status read the retry notice.
    QTRY_VERIFY(window->client().SecondsToRetry().has_value());
    window->RefreshConnectionState();
    EXPECT_EQ(LabelText("LiveDetail"), "Connection lost; retrying in 1 s");
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), 4000);
    peer = server.nextPendingConnection();
    QTRY_COMPARE(window->client().State(), ConnectionState::Connected);
    window->RefreshConnectionState();
    EXPECT_EQ(LabelText("LiveDetail"), "no frames yet");  // counted per connection
}

// ALiveSessionExportsUnderTheDaysLogName: the CSV takes the day log's name with a .csv ending and
// has four lines for the three records.
TEST_F(LiveClientTest, ALiveSessionExportsUnderTheDaysLogName)
{
    Connect();
    Send(KissDataFrame(Beacon(1)) + KissDataFrame(Beacon(2)) + KissDataFrame(Beacon(3)));
    QTRY_COMPARE(Records(), 3);
    const std::string log = DayLog("2022-08-18");
    window->WriteCsvFile();
    const std::string csv = ReadFile(dir.File("2022-08-18_orva.csv"));
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);
    EXPECT_EQ(DayLog("2022-08-18"), log);  // the log itself is an input: never written
    EXPECT_EQ(window->lastInputPath(), QString::fromStdString(dir.File("2022-08-18_orva.kss")));
}

// AFrameDuringAFileLoadLandsBetweenTheFilesFrames: 3000 file frames plus 1 live frame give 3001
// records.
TEST_F(LiveClientTest, AFrameDuringAFileLoadLandsBetweenTheFilesFrames)
{
    Connect();
    const QString log = SampleLog("day.kss", 3000);
    // The live frame is read only when the load yields to the event loop, so it lands among the
    // file's records and not before them.
    Send(KissDataFrame(Beacon(1)));  // waits in the socket until the load yields to the event loop
    OpenKiss({log});
    ASSERT_EQ(Records(), 3001);
    int live = 0;
    for (int r = 1; r <= Records(); ++r) {
        const std::string& time = window->model().records().slot(r).rxTimestamp;
        if (time == "2022-08-18 14:43:28.123")
            ++live;
        else
            EXPECT_TRUE(time.ends_with(" UTC")) << r << ": " << time;  // the file's frames keep the file's time
    }
    EXPECT_EQ(live, 1);
}

// Live frames cost the pass list nothing while the telemetry is in view;
// shown, it catches up at once and then follows within a second.
TEST_F(LiveClientTest, ThePassListFollowsLiveFramesWhileShown)
{
    // Showing the window makes the tab change a real change of what is in view, which is what
    // triggers the pass list.
    window->show();
    Connect();
    ui::PassList& list = window->passList();
    Send(KissDataFrame(Beacon(2)));
    QTRY_COMPARE(Records(), 1);
    EXPECT_TRUE(list.passes().empty());  // not looked at: not found yet

    // Switching to the pass-list tab fills it at once, without waiting; column 3 then reads 1 for
    // this one-frame pass.
    Find<QTabWidget>("SSTab1")->setCurrentWidget(&list);
    ASSERT_EQ(list.passes().size(), 1u);
    EXPECT_EQ(list.table().item(0, 3)->text(), "1");

    Send(KissDataFrame(Beacon(3)));
    QTRY_COMPARE(Records(), 2);
    QTRY_COMPARE(list.table().item(0, 3)->text(), QString("2"));
    EXPECT_EQ(list.passes().size(), 1u);
}

// An X-Y chart that holds the newest record takes the live ones as they come.
TEST_F(LiveClientTest, AnXyChartOfTheNewestRecordsTakesLiveFrames)
{
    // AnXyChartOfTheNewestRecordsTakesLiveFrames: the series' record numbers grow from {1, 2} to
    // {1, 2, 3} when a new frame arrives.
    Connect();
    Send(KissDataFrame(Beacon(2)) + KissDataFrame(Beacon(3)));
    QTRY_COMPARE(Records(), 2);
    ChooseAxis(2);
    const auto& xy = *Find<ui::XyChart>("XyChart");
    ASSERT_NE(xy.points(), nullptr);
    EXPECT_EQ(xy.points()->series()[0].records, (std::vector<std::int32_t>{1, 2}));
    Send(KissDataFrame(Beacon(4)));
    QTRY_COMPARE(Records(), 3);
    EXPECT_EQ(xy.points()->series()[0].records, (std::vector<std::int32_t>{1, 2, 3}));
}

// conf.ini's SiDS keys: each beacon heard live goes, through the outbox
// beside the day's log, to an in-test SiDS server as a form.
class WindowForwardingTest : public LiveClientTest {
protected:
    // Replaces LiveClientTest's SetUp and applies no conf.ini, so each test calls Start(Conf(...))
    // with the keys it needs.
    void SetUp() override
    {
        ASSERT_TRUE(sids.listening());
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        window->SetClock(clock);
    }
    // A key given in `more` comes after the default keys. In the partial-keys test, the later
    // "NORAD_ID = none" is the one that makes forwarding off.
    std::string Conf(const std::string& more = "") const
    {
        return "TCP_SERVER = 127.0.0.1\nTCP_PORT = " + std::to_string(server.serverPort()) + "\n"
            + "SIDS_URL = http://127.0.0.1:" + std::to_string(sids.port()) + "/api/telemetry/\n"
            + "NORAD_ID = 99999\nCALLSIGN = DL1ABC/p\nLATITUDE = 49.73145\nLONGITUDE = 8.95564\n" + more;
    }

    // Accepts every request with status 201 and an empty body, and keeps the requests for the
    // tests to read.
    HttpTestServer sids{[](const HttpTestServer::Request&) { return HttpTestServer::Answer{201, {}}; }};
};

// LiveBeaconsArriveAsSidsFormsInOrder: moving the clock 10 s between the two beacons gives the two
// form timestamps, 28.123 and 38.123.
TEST_F(WindowForwardingTest, LiveBeaconsArriveAsSidsFormsInOrder)
{
    Start(Conf());
    Connect();
    Send(KissDataFrame(Beacon(2)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Records() == 1; }));
    clock.Set(clock.Now() + seconds{10});
    Send(KissDataFrame(Beacon(3)));
    // Forwarding goes through the outbox and runs on the event loop, so the test waits up to 10 s
    // for both posts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sids.requests().size() == 2; }, 10000));

    const std::string times[] = {"2022-08-18T14:43:28.123Z", "2022-08-18T14:43:38.123Z"};
    for (int i = 0; i < 2; ++i) {
        const auto& request = sids.requests()[static_cast<std::size_t>(i)];
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, "/api/telemetry/");
        EXPECT_EQ(request.Header("content-type"), "application/x-www-form-urlencoded");
        const std::vector<std::pair<std::string, std::string>> expected =
            {{"noradID", "99999"},   {"source", "DL1ABC/p"},    {"timestamp", times[i]},  {"frame", Hex(Beacon(2 + i))},
             {"locator", "longLat"}, {"longitude", "8.95564E"}, {"latitude", "49.73145N"}};
        EXPECT_EQ(FormFields(request.body), expected);
    }
    EXPECT_TRUE(std::filesystem::exists(dir.File("outbox/sids.items")));
}

TEST_F(WindowForwardingTest, APartialSetOfKeysLeavesItOffAndSaysWhy)
{
    // NORAD_ID = none makes the SiDS keys incomplete, so forwarding is off and the status says
    // which key is missing.
    Start(Conf("NORAD_ID = none\n"));
    EXPECT_EQ(Text4(), "SiDS forwarding is off: conf.ini lacks a valid NORAD_ID");
    Connect();
    Send(KissDataFrame(Beacon(2)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Records() == 1; }));
    // Nothing was put in an outbox, so nothing can be on its way.
    EXPECT_FALSE(std::filesystem::exists(dir.File("outbox")));
    EXPECT_TRUE(sids.requests().empty());
}

// WhileAReceiverHoldsTheFolderFramesAreOnlyShownAndTheFolderIsTakenOverAfter: the lock is taken in
// this same test process, so the message names this process's id.
TEST_F(WindowForwardingTest, WhileAReceiverHoldsTheFolderFramesAreOnlyShownAndTheFolderIsTakenOverAfter)
{
    auto receiver = std::make_unique<LogFolderLock>();
    ASSERT_TRUE(receiver->Take(dir.path() + "/").ok());
    Start(Conf());
    Connect();
    Send(KissDataFrame(Beacon(2)) + KissDataFrame(Beacon(3)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Records() == 2; }));
    // Said once, in the status line and on the Messages tab, not once per beacon.
    const std::string held = dir.path() + "/: in use by process " + std::to_string(::getpid())
        + ", which logs live frames into it; live frames are shown here but neither logged"
          " nor forwarded";
    EXPECT_EQ(Text4().toStdString(), held);
    const QAbstractItemModel& messages = *Find<ui::FrameLogView>("MessageList")->model();
    // Counts the Messages rows that contain the text, so a notice repeated for each beacon would
    // count more than once.
    const auto said = [&](const QString& text) {
        int count = 0;
        for (int row = 0; row < messages.rowCount(); ++row)
            count += messages.index(row, 0).data().toString().contains(text);
        return count;
    };
    EXPECT_EQ(said("neither logged nor forwarded"), 1);

    // The receiver stops: the window says it took the folder over (what
    // is logged and forwarded then is the station's, tests/live).
    receiver.reset();
    Send(KissDataFrame(Beacon(4)));
    QTRY_COMPARE(said("Took over " + QString::fromStdString(dir.path()) + "/"), 1);
    EXPECT_EQ(Records(), 3);
}

// AnInfluxUrlThatIsNotHttpIsRefusedWithItsReason: the refused INFLUX_URL leaves SiDS forwarding
// working, and one form still arrives. No influx outbox file is created.
TEST_F(WindowForwardingTest, AnInfluxUrlThatIsNotHttpIsRefusedWithItsReason)
{
    Start(Conf("INFLUX_URL = localhost:8086/write?db=orva\n"));
    EXPECT_EQ(Text4(),
              "InfluxDB forwarding is off: conf.ini's INFLUX_URL needs an http:// or https:// URL"
              " (http://HOST:8086/write?db=NAME), not 'localhost:8086/write?db=orva'");
    Connect();
    Send(KissDataFrame(Beacon(2)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sids.requests().size() == 1; }, 10000));
    EXPECT_FALSE(std::filesystem::exists(dir.File("outbox/influx.items")));
}

}  // namespace
}  // namespace orva::test
