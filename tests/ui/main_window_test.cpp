/*
 * Checks the main window through the shared window fixture: captions and menus, field selection,
 * loading and browsing KISS logs, the record store's limit, cancelled dialogs, file names,
 * start-up settings and the connection display. Most tests drive the window either through its
 * model (ChooseField, Show, BeginLoad, Append, EndLoad) or through OpenKiss on logs that SampleLog
 * writes into the fixture's folder. They then read the widgets back by object name with Find,
 * Text1, Text2, Text4 and LabelText. Records are numbered from 1 everywhere, so the browser's
 * value, Show and slot all take the record number, and "#0 / 0" is the empty state.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "decoder/field_catalogue.h"
#include "examples/sample_data.h"
#include "sources/kiss_file_reader.h"
#include "tests/support/decoded_frames.h"
#include "tests/support/gtest_qtry.h"
#include "tests/ui/window_fixture.h"
#include "ui/frame_log_model.h"
#include "ui/live_status.h"
#include "ui/parameter_chart.h"
#include "ui/record_browser.h"

namespace orva::test {
namespace {

using MainWindowTest = WindowTest;

// The Base colour is what a line edit paints its background with, so comparing it tells the
// highlighted value box from the plain ones.
QColor BaseOf(QLineEdit* box) { return box->palette().color(QPalette::Base); }

TEST_F(MainWindowTest, ControlsMenusAndCaptions)
{
    EXPECT_EQ(window->objectName(), "Form1");
    EXPECT_EQ(window->windowTitle(), "ORVA-KX Telemetry Decoder");
    // A fixed-size window has equal minimum and maximum sizes, so inequality is what shows the
    // window can be resized.
    EXPECT_NE(window->minimumSize(), window->maximumSize());  // resizable
    // The 64 radio buttons take their captions from the catalogue entry of the same index, and
    // every value box starts empty.
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(Find<QRadioButton>(QString("Option1_%1").arg(i))->text().toStdString(),
                  FieldCatalogue()[static_cast<std::size_t>(i)].caption);
        EXPECT_TRUE(Text1(i)->text().isEmpty());
    }
    EXPECT_EQ(LabelText("Label1_0"), "");
    EXPECT_EQ(LabelText("Label1_2"), "min");
    EXPECT_EQ(LabelText("Label1_11"), "V");
    // Resetting a model that holds no records must leave the unit labels as they were, as the
    // repeated check of Label1_2 shows.
    window->model().Reset();  // nothing to show again: the captions stay
    EXPECT_EQ(LabelText("Label1_2"), "min");
    EXPECT_FALSE(Find<QProgressBar>("ProgressBar1")->isVisible());
    EXPECT_TRUE(Find<QCheckBox>("Check1")->isChecked());
    EXPECT_EQ(Find<QCheckBox>("Check5")->text(), "TCP client");
    EXPECT_TRUE(Find<QRadioButton>("Option1_0")->isChecked());
    // A maximum of 0 together with "#0 / 0" is the browser's state before any load.
    EXPECT_EQ(window->recordBrowser().maximum(), 0);
    EXPECT_EQ(Text2(), "#0 / 0");

    const std::vector<std::pair<QString, QString>> actions = {{"MnuOpenKISSFile", "Open KISS File"},
                                                              {"MnuOpenServerLog", "Open SatNOGS CSV"},
                                                              {"MenuFileExit", "Exit"},
                                                              {"WriteCSVFile", "Write CSV File"},
                                                              {"WriteTLMFile", "Write TLM File"},
                                                              {"MnuWriteMagFile", "Write Mag File"},
                                                              {"MnuInfo", "Info"}};
    // Each listed action must exist and carry its caption; the Mag File entry is the only one
    // expected to be hidden.
    for (const auto& [name, caption] : actions) {
        auto* action = window->findChild<QAction*>(name);
        ASSERT_NE(action, nullptr) << name.toStdString();
        EXPECT_EQ(action->text(), caption);
        EXPECT_EQ(action->isVisible(), name != "MnuWriteMagFile");
    }
}

// ChooseField titles the chart group with the field's caption, unit included, and moves the
// highlight to that field's box.
TEST_F(MainWindowTest, SelectionHighlightsOneBoxAndTitlesTheChart)
{
    window->model().ChooseField(5);
    EXPECT_EQ(Find<QGroupBox>("Frame1")->title(), "UHF Temperature (C)");
    window->model().ChooseField(11);
    EXPECT_EQ(Find<QGroupBox>("Frame1")->title(), "Bus Voltage (V)");
    window->model().ChooseField(0);
    EXPECT_EQ(Find<QGroupBox>("Frame1")->title(), "System Mode");
    // After fields 5 and 11 were chosen and then 0, only box 0 may be light yellow; the other 63
    // must be back to white, so an earlier choice leaves no trace.
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(BaseOf(Text1(i)), i == 0 ? QColor(255, 255, 192) : QColor(Qt::white)) << i;
    EXPECT_EQ(window->model().selectedField(), 0);
}

TEST_F(MainWindowTest, NothingToBrowseBeforeAnyLoad)
{
    window->show();
    Browser()->setFocus();
    // Navigation keys on the empty browser must neither move its position nor put up a record.
    for (Qt::Key key : {Qt::Key_End, Qt::Key_PageDown, Qt::Key_Right}) {
        QTest::keyClick(Browser(), key);
        EXPECT_EQ(Text2(), "#0 / 0") << key;
        EXPECT_EQ(window->recordBrowser().position(), 0) << key;
    }
    // Setting the value directly goes round the keys, yet the text stays "#0 / 0" and the browser
    // stays disabled.
    Browser()->setValue(2);  // whatever moves the bar, no record is shown
    EXPECT_FALSE(Browser()->isEnabled());
    for (int k : {0, 7}) {
        window->model().ChooseField(k);
        EXPECT_EQ(Text2(), "#0 / 0") << k;
    }
    // With nothing loaded there is no header to show, and choosing a field must not invent one.
    EXPECT_TRUE(LabelText("Label4").isEmpty());  // no record header either
    for (int i = 0; i < 64; ++i)
        EXPECT_TRUE(Text1(i)->text().isEmpty()) << i;
}

TEST_F(MainWindowTest, LoadShowsFieldOneAndBrowsesAllRecords)
{
    // After a load the window selects field 1 rather than the start-up field 0, shows record 1,
    // and starts the time span at the first record's timestamp.
    OpenKiss({SampleLog("day.kss", 340)});
    EXPECT_EQ(window->model().records().recordCount(), 340);
    EXPECT_EQ(window->model().selectedField(), 1);
    EXPECT_EQ(Find<QGroupBox>("Frame1")->title(), "SBAND Sync State");
    EXPECT_FALSE(Find<QRadioButton>("Option1_0")->isChecked());
    EXPECT_EQ(Text2(), "#1 / 340");
    EXPECT_EQ(LabelText("Label4"), "RX Timestamp: 2022-08-18 08:00:00.000 UTC");
    EXPECT_EQ(LabelText("Label7"), "ORVA -> KX01");
    EXPECT_TRUE(LabelText("Label3").startsWith("time span: 2022-08-18 08:00:00.000 UTC -> "));
    EXPECT_EQ(Text1(0)->text(), "NOMINAL");
    EXPECT_FALSE(Find<QProgressBar>("ProgressBar1")->isVisible());

    // The browser value is the record number, so value 12 shows "#12 / 340" and a header different
    // from record 1's.
    Browser()->setValue(12);
    EXPECT_EQ(Text2(), "#12 / 340");
    const QString twelfth = LabelText("Label4");
    EXPECT_NE(twelfth, "RX Timestamp: 2022-08-18 08:00:00.000 UTC");
    // Choosing a field redraws the chart, but the browser position and the header of record 12
    // must survive it.
    window->model().ChooseField(20);  // a chart is drawn: the record on display stays
    EXPECT_EQ(Text2(), "#12 / 340");
    EXPECT_EQ(Browser()->value(), 12);
    EXPECT_EQ(LabelText("Label4"), twelfth);
    // A value of 340, the record count, reaches the last record.
    Browser()->setValue(340);
    EXPECT_EQ(Text2(), "#340 / 340");
}

// A record says who heard its beacon where the source says; the Info tab
// counts the beacons more than one station heard.
TEST_F(MainWindowTest, TheHeaderNamesTheStationsThatHeardTheBeacon)
{
    // Three decoded frames are used. Two of them get their heardBy lists set by hand, and the
    // third keeps whatever the decoder gave it.
    samples::SampleShape shape;
    shape.frames = 3;
    std::vector<TelemetryRecord> records = test::DecodeKissLog(samples::SampleKissLog(shape)).records;
    ASSERT_EQ(records.size(), 3u);
    records[0].heardBy = {"DL1ABC-JO62", "OK1XYZ-JN79", "W1AW-FN31"};
    records[1].heardBy = {"DL1ABC-JO62"};
    // The model takes a load as BeginLoad, Append and EndLoad in that order; Show then takes the
    // 1-based record number.
    window->model().BeginLoad();
    window->model().Append(std::move(records), ui::TelemetryModel::Origin::Load);
    window->model().EndLoad();
    window->model().Show(1);

    EXPECT_EQ(LabelText("HeardBy"), "Heard by 3 stations: DL1ABC-JO62, OK1XYZ-JN79, W1AW-FN31");
    // Only record 1 lists more than one station, so the count is 1 of 3.
    EXPECT_EQ(LabelText("SharedBeacons"), "Records heard by more than one station: 1 of 3");
    window->model().Show(2);
    EXPECT_EQ(LabelText("HeardBy"), "Heard by 1 station: DL1ABC-JO62");
    window->model().Show(3);
    // Instead of saying zero stations, the label is hidden for record 3.
    EXPECT_FALSE(Find<QLabel>("HeardBy")->isVisibleTo(window.get()));  // the source did not say
}

TEST_F(MainWindowTest, ALoadKeepsTheOperatorsChartFieldGroupStyleAndAxis)
{
    // Each case picks a chart field set and flips the style with Check1. It then calls
    // ChooseAxis(1) and moves the browser to 7. A second load must keep the fields, the style and
    // the chart title, while the axis comes back as Time and the browser starts at #1.
    OpenKiss({SampleLog("first.kss", 20)});
    struct Case {
        std::function<void()> choose;
        std::vector<int> fields;
    };
    const std::vector<Case> cases = {
        {[&] { window->model().ChooseField(11); }, {11}},
        {[&] { window->model().ChooseField(16, true); }, {16, 23, 32}},  // the board temperatures
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        cases[c].choose();
        Find<QCheckBox>("Check1")->click();  // the other style
        const bool bars = window->chart().bars();
        ChooseAxis(1);
        const QString title = Find<QGroupBox>("Frame1")->title();
        Browser()->setValue(7);

        // A new file name for each case makes every second load a different file of 30 records.
        OpenKiss({SampleLog("next" + std::to_string(c) + ".kss", 30, 10)});
        EXPECT_EQ(window->chart().fields(), cases[c].fields) << c;
        EXPECT_EQ(window->chart().rows(), 30) << c;
        EXPECT_EQ(window->chart().bars(), bars) << c;
        // Whatever ChooseAxis(1) set before the load, the axis is expected to be Time after it.
        EXPECT_EQ(window->chart().axis(), ui::ParameterChart::Axis::Time) << c;
        EXPECT_EQ(window->model().selectedField(), cases[c].fields[0]) << c;
        EXPECT_EQ(Find<QGroupBox>("Frame1")->title(), title) << c;
        EXPECT_EQ(Text2(), "#1 / 30") << c;  // the browser starts at the first of the new records
        // Choosing axis 0 before the next case means each case starts from the same axis.
        ChooseAxis(0);
    }
}

TEST_F(MainWindowTest, ALoadBeyondTheStoreKeepsTheNewestAndSaysHowManyWereLeftOut)
{
    for (const int leftOut : {0, 1, 7}) {
        // A small store reaches its end in a few frames.
        window = std::make_unique<ui::MainWindow>(nullptr, 10);
        window->ApplySettings(ConfIni{}, QString::fromStdString(dir.path() + "/"));
        const QString log = SampleLog("k" + std::to_string(leftOut) + ".kss", 10 + leftOut);
        OpenKiss({log});
        const RecordStore& store = window->model().records();
        ASSERT_EQ(store.recordCount(), 10) << leftOut;
        const test::DecodedFrames all = test::DecodeKissLog(test::ReadFile(log.toStdString()));
        // Slot n must hold decoded record n + leftOut. For example, with leftOut 7 there are 17
        // frames: slot 1 is record 8 and slot 10 is record 17, so the oldest ones were dropped.
        for (int n = 1; n <= 10; ++n)
            EXPECT_EQ(store.slot(n).rxTimestamp, all.record(static_cast<std::size_t>(n + leftOut)).rxTimestamp)
                << leftOut << " #" << n;
        EXPECT_EQ(Text2(), "#1 / 10") << leftOut;
        EXPECT_EQ(window->chart().rows(), 10) << leftOut;
        // When nothing was left out, the status must not mention it at all.
        if (leftOut == 0)
            EXPECT_FALSE(Text4().contains("left out")) << Text4().toStdString();
        else
            EXPECT_EQ(Text4(),
                      QString("The record store is full (10 records): the %1 oldest records were left out; "
                              "the window keeps the newest")
                          .arg(leftOut));
    }
}

TEST_F(MainWindowTest, FiftyThousandAndThreeRecordsLoadAsTheNewestFiftyThousand)
{
    // The expected status text fixes kCapacity at 50000, and the chart browser reports that many
    // records.
    const QString log = SampleLog("month.kss", RecordStore::kCapacity + 3);
    OpenKiss({log});
    const RecordStore& store = window->model().records();
    ASSERT_EQ(store.recordCount(), RecordStore::kCapacity);
    EXPECT_EQ(Text4(),
              "The record store is full (50000 records): the 3 oldest records were left out; "
              "the window keeps the newest");
    EXPECT_EQ(Text2(), "#1 / 50000");
    EXPECT_TRUE(LabelText("Label4").endsWith(QString::fromStdString(store.slot(1).rxTimestamp)));
    // The three oldest frames, at 08:00:00, :10 and :20, were dropped, so slot 1 starts at :30.
    EXPECT_EQ(store.slot(1).rxTimestamp.substr(0, 19), "2022-08-18 08:00:30");  // the fourth frame, 10 s apart
}

TEST_F(MainWindowTest, AFileWithoutFramesIsNamedInTheStatusAndTheFrameLog)
{
    // A file that reads fine but holds no frame is named in the status and in the frame log's last
    // line. It is not a read failure; the missing file that follows is one.
    const QString notes = QString::fromStdString(dir.Write("notes.kss", "no frames here"));
    OpenKiss({notes});
    EXPECT_EQ(Text4(), notes + ": no ORVA-KX frame found");
    const auto& log = window->frameLog();
    EXPECT_EQ(log.Line(log.rowCount() - 1), (notes + ": no ORVA-KX frame found").toStdString());
    EXPECT_TRUE(window->readFailures().isEmpty());

    OpenKiss({QString::fromStdString(dir.File("missing.kss"))});
    EXPECT_EQ(window->readFailures().size(), 1);
    EXPECT_TRUE(Text4().contains("could not be read")) << Text4().toStdString();
}

TEST_F(MainWindowTest, UnknownStatesKeepThePreviousText)
{
    // Each payload is 272 zero bytes with byte 50 holding the System Mode value: 2 shows NOMINAL
    // and 3 has no text.
    std::string unknownMode(272, '\0');
    unknownMode[50] = 3;  // System Mode 3 has no text
    std::string nominal(272, '\0');
    nominal[50] = 2;
    const std::string log = KissTimestampFrame("2022-08-18 12:00:00.000 UTC") + KissDataFrame(nominal)
        + KissDataFrame(unknownMode);
    OpenKiss({QString::fromStdString(dir.Write("modes.kss", log))});
    EXPECT_EQ(Text1(0)->text(), "NOMINAL");
    // Record 2's unknown mode keeps record 1's NOMINAL in box 0, while field 1 of the zeroed
    // payload reads DISABLED.
    Browser()->setValue(2);
    EXPECT_EQ(Text1(0)->text(), "NOMINAL");
    EXPECT_EQ(Text1(1)->text(), "DISABLED");

    // Text typed into a box is not protected; showing record 1 again writes its field 5 value,
    // "0", over it.
    Text1(5)->setText("typed");  // the operator's text stays until the next record
    EXPECT_EQ(Text1(5)->text(), "typed");
    Browser()->setValue(1);
    EXPECT_EQ(Text1(5)->text(), "0");
}

TEST_F(MainWindowTest, OpenSortsTheSelectionIntoOneSequence)
{
    // The files are given in the order c, a, b and come back sorted by name as a, b, c. The
    // records then run a (3, hour 08), b (4, hour 10), c (2, hour 12), so slot 4 is b's first
    // record and slot 8 is c's first.
    const QString c = SampleLog("c.kss", 2, 12), a = SampleLog("a.kss", 3, 8), b = SampleLog("b.kss", 4, 10);
    OpenKiss({c, a, b});
    EXPECT_EQ(window->openedFiles(), (QStringList{a, b, c}));
    ASSERT_EQ(window->model().records().recordCount(), 9);
    EXPECT_EQ(window->model().records().slot(1).rxTimestamp.substr(11, 2), "08");
    EXPECT_EQ(window->model().records().slot(4).rxTimestamp.substr(11, 2), "10");
    EXPECT_EQ(window->model().records().slot(8).rxTimestamp.substr(11, 2), "12");
    // The last input path and the status name c, the last file in sorted order, not the last one
    // given.
    EXPECT_EQ(window->lastInputPath(), c);
    EXPECT_EQ(Text4(), c);
    // The frame log is expected to hold three rows more than the nine records.
    EXPECT_EQ(window->frameLog().rowCount(), 3 + 9);
}

TEST_F(MainWindowTest, KeyboardShortcutsReachTheirCommands)
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QStringList asked;  // the filters of the open dialogs asked for
    window->SetOpenDialog([&](const QString& filter) {
        asked << filter;
        return std::nullopt;
    });

    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(asked.size(), 2);
    // Ctrl+O asks for KISS files (*.kss) and Ctrl+Shift+O asks with a filter that does not include
    // them.
    EXPECT_TRUE(asked[0].contains("*.kss")) << asked[0].toStdString();
    EXPECT_FALSE(asked[1].contains("*.kss")) << asked[1].toStdString();

    QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
    // With no input file, the CSV command answers in the status instead of writing.
    EXPECT_EQ(Text4(), "no input file");  // the CSV command answered

    Text1(1)->setFocus();
    QTest::keyClick(window.get(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), Find<QLineEdit>("GoTo"));

    // F11 toggles, so a second press must leave full screen.
    QTest::keyClick(window.get(), Qt::Key_F11);
    EXPECT_TRUE(window->windowState() & Qt::WindowFullScreen);
    QTest::keyClick(window.get(), Qt::Key_F11);
    EXPECT_FALSE(window->windowState() & Qt::WindowFullScreen);

    // Ctrl+Q closes the window, which is why it comes after every other key.
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());

    // The menus show the keys of their entries.
    EXPECT_EQ(Find<QAction>("MnuOpenKISSFile")->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(Find<QAction>("MnuOpenServerLog")->shortcut(), QKeySequence("Ctrl+Shift+O"));
    EXPECT_EQ(Find<QAction>("WriteCSVFile")->shortcut(), QKeySequence("Ctrl+E"));
    EXPECT_EQ(Find<QAction>("MenuFileExit")->shortcut(), QKeySequence("Ctrl+Q"));
}

TEST_F(MainWindowTest, CancelBeforeAnyLoadLoadsNothing)
{
    // A cancelled open before any load must leave typed text and the whole empty state alone.
    Text1(3)->setText("typed");
    window->SetOpenDialog([](const QString&) { return std::nullopt; });
    window->OpenKissFiles();
    EXPECT_EQ(Text1(3)->text(), "typed");
    EXPECT_EQ(window->model().records().recordCount(), 0);
    EXPECT_TRUE(window->lastInputPath().isEmpty());
    EXPECT_EQ(window->frameLog().rowCount(), 0);
    EXPECT_EQ(Text2(), "#0 / 0");
}

TEST_F(MainWindowTest, CancelKeepsRecordsGridChartBrowserAndLogAsTheyWere)
{
    const QString log = SampleLog("day.kss", 30);
    OpenKiss({log});
    window->model().ChooseField(11);
    Browser()->setValue(12);
    // The lambda gathers the browser text, status, span, header, input path, record and chart
    // counts, and the first and last frame-log lines. It adds all 64 boxes so one comparison
    // covers everything.
    const auto state = [this] {
        const auto& frames = window->frameLog();
        QStringList texts = {Text2(),
                             Text4(),
                             LabelText("Label3"),
                             LabelText("Label4"),
                             window->lastInputPath(),
                             QString::number(window->model().records().recordCount()),
                             QString::number(window->chart().rows()),
                             QString::number(frames.rowCount()),
                             QString::fromStdString(frames.Line(0)),
                             QString::fromStdString(frames.Line(frames.rowCount() - 1))};
        for (int i = 0; i < 64; ++i)
            texts << Text1(i)->text();
        return texts;
    };
    const QStringList before = state();
    const std::vector<double> charted = window->chart().seriesValues(0);

    // Cancelled dialogs: no files, or an empty choice.
    const std::vector<std::function<std::optional<QStringList>(const QString&)>> cancels = {
        [](const QString&) { return std::nullopt; },
        [](const QString&) { return std::optional<QStringList>(QStringList{}); },
    };
    for (const auto& cancel : cancels)
        for (auto open : {&ui::MainWindow::OpenKissFiles, &ui::MainWindow::OpenSatnogsFiles}) {
            window->SetOpenDialog(cancel);
            (window.get()->*open)();
            EXPECT_EQ(state(), before);
            EXPECT_EQ(window->chart().seriesValues(0), charted);
            EXPECT_EQ(window->openedFiles(), QStringList{log});
        }
}

TEST_F(MainWindowTest, FileNamesThatAreNotUtf8AreOpenedByTheirBytes)
{
    const std::filesystem::path sample = SampleLog("day.kss", 7).toStdString();
    // The byte 0xFF makes the name invalid UTF-8. The sample is removed after copying, so the 7
    // records can only come from opening the odd name by its path bytes.
    const std::filesystem::path odd = std::filesystem::path(dir.path()) / "bad\xff.kss";
    std::filesystem::copy_file(sample, odd);
    std::filesystem::remove(sample);

    OpenAndWait(*window, [&] { window->OpenAtStart(std::vector<std::filesystem::path>{odd}); });
    EXPECT_EQ(window->model().records().recordCount(), 7);
    EXPECT_TRUE(window->readFailures().isEmpty()) << window->readFailures().join("\n").toStdString();
    EXPECT_EQ(Text2(), "#1 / 7");
    ASSERT_EQ(window->openedFiles().size(), 1);
    // The displayed name carries the replacement character where the byte could not be decoded.
    EXPECT_TRUE(window->openedFiles()[0].endsWith(QString("bad") + QChar::ReplacementCharacter + ".kss"));
}

TEST_F(MainWindowTest, RightClickSelectsAndAsksForTheGroup)
{
    OpenKiss({SampleLog("day.kss", 3)});
    auto* option = Find<QRadioButton>("Option1_19");
    // A right click checks the option and selects its field like a left click, and it titles the
    // chart.
    QTest::mouseClick(option, Qt::RightButton);
    EXPECT_TRUE(option->isChecked());
    EXPECT_EQ(window->model().selectedField(), 19);
    EXPECT_EQ(Find<QGroupBox>("Frame1")->title(), "Solar Array 2 Volt (V)");
}

TEST_F(MainWindowTest, StartUpSettings)
{
    struct Case {
        std::string conf;
        QString label2;
        bool screenshot;
        QString imagePath;
    };
    // Label2 shows "[server:port]" only when both keys are given. "NO" hides the screenshot
    // button, while "yes" or no key shows it. IMAGE_PATH replaces the default "/tmp/" passed to
    // ApplySettings.
    const std::vector<Case> cases = {
        {"", "", true, "/tmp/"},
        {"TCP_PORT = 8100\nTCP_SERVER = localhost\n", "[localhost:8100]", true, "/tmp/"},
        {"SCREENSHOT = NO\nIMAGE_PATH = /srv/Shots/\n", "", false, "/srv/Shots/"},
        {"SCREENSHOT = yes\n", "", true, "/tmp/"},
    };
    for (const Case& c : cases) {
        ui::MainWindow w;
        w.ApplySettings(ParseConfIni(c.conf), "/tmp/");
        w.show();
        EXPECT_EQ(w.findChild<QLabel*>("Label2")->text(), c.label2) << c.conf;
        EXPECT_EQ(w.findChild<QPushButton*>("Command1")->isVisible(), c.screenshot) << c.conf;
        EXPECT_EQ(w.imagePath(), c.imagePath) << c.conf;
        w.close();
    }
}

TEST_F(MainWindowTest, TheInfoTabSaysWhereTheFilesGo)
{
    // The second and third arguments become the day-log folder and the picture folder named on the
    // Info tab.
    window->ApplySettings(ConfIni{}, "/home/op/.local/share/orva-decoder/", "/home/op/Pictures/orva-decoder/");
    window->show();
    Find<QTabWidget>("SSTab1")->setCurrentIndex(1);
    auto* logs = Find<QLabel>("DayLogFolder");
    auto* pictures = Find<QLabel>("PictureFolder");
    EXPECT_EQ(logs->text(), "Day's KISS logs: /home/op/.local/share/orva-decoder/");
    EXPECT_EQ(pictures->text(), "Screenshots and exports with no input file: /home/op/Pictures/orva-decoder/");
    // On the Info tab, below the frame log, whole and in sight.
    const QWidget* info = Find("Info");
    const QRect log = Find("Frame3")->geometry();
    // Each label must sit on the Info page, inside its rectangle and below Frame3, and be wide
    // enough for its whole text.
    for (const QLabel* label : {logs, pictures}) {
        EXPECT_EQ(label->parentWidget(), info);
        EXPECT_TRUE(label->isVisible());
        EXPECT_TRUE(info->rect().contains(label->geometry())) << label->objectName().toStdString();
        EXPECT_GE(label->geometry().top(), log.bottom());
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
    }
}

TEST_F(MainWindowTest, TimerShowsTheConnectionState)
{
    // At first Label2 names the configured target. Within 2.5 s the timer replaces it with the
    // state "Closed" and paints Shape10 grey.
    window->ApplySettings(ParseConfIni("TCP_SERVER = localhost\nTCP_PORT = 8001\n"), "/tmp/");
    EXPECT_EQ(LabelText("Label2"), "[localhost:8001]");
    QTRY_COMPARE_WITH_TIMEOUT(LabelText("Label2"), QString("Closed"), 2500);
    EXPECT_EQ(Find("Shape10")->palette().color(QPalette::Window), QColor(192, 192, 192));
    auto* status = Find<ui::LiveStatus>("LiveStatus");
    // State 9 shows "Error" in red; state 10 is out of range and must leave both the text and the
    // colour as they were.
    status->ShowState(9);
    EXPECT_EQ(LabelText("Label2"), "Error");
    EXPECT_EQ(Find("Shape10")->palette().color(QPalette::Window), QColor(255, 0, 0));
    status->ShowState(10);  // no such state: the display stays
    EXPECT_EQ(LabelText("Label2"), "Error");
    EXPECT_EQ(Find("Shape10")->palette().color(QPalette::Window), QColor(255, 0, 0));
}

TEST_F(MainWindowTest, ClosingDuringALoadStopsIt)
{
    const QString big = SampleLog("big.kss", 20000);
    bool finished = false;
    // The single-shot connection closes the window on the first RecordsAppended. LoadFinished must
    // still be emitted, and fewer than all 20000 records may be stored.
    QObject::connect(window.get(), &ui::MainWindow::LoadFinished, [&] { finished = true; });
    // Closed as the first records come: the reading is never far ahead of them.
    QObject::connect(
        &window->model(), &ui::TelemetryModel::RecordsAppended, window.get(), [this] { window->close(); },
        Qt::SingleShotConnection);
    window->SetOpenDialog([big](const QString&) { return std::optional<QStringList>(QStringList{big}); });
    window->OpenKissFiles();
    QTRY_VERIFY(finished);  // said before the close returned
    EXPECT_LT(window->model().records().recordCount(), 20000);
}

TEST_F(MainWindowTest, BadFilesInASelectionAreReportedAndLoseNothing)
{
    const QString good = SampleLog("a.kss", 2000);
    // b.kss was chosen but is gone by the time it is read; the folder has
    // nothing in it to read, which is said before the reading starts.
    const QString vanishing = QString::fromStdString(dir.File("b.kss"));
    std::filesystem::create_directory(dir.File("notes"));
    dir.Write("notes/notes.txt", "no frames here");
    const QString folder = QString::fromStdString(dir.File("notes"));
    OpenKiss({good, vanishing, folder});
    EXPECT_EQ(window->model().records().recordCount(), 2000);
    EXPECT_EQ(Text4(), vanishing + ": could not be read: No such file or directory");
    EXPECT_EQ(window->frameLog().Line(0), (folder + ": no ORVA-KX frame found").toStdString());
}

}  // namespace
}  // namespace orva::test
