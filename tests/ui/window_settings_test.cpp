/*
 * Checks what the main window remembers from one start to the next: geometry, splitter sizes,
 * charted field and chart style, chart axis, the folders offered by the open dialogs and the
 * folder of the last CSV export. Each test closes one window and starts another on the same
 * window.conf in a temporary folder. The fixture builds each window the program's way: a fresh
 * QSettings on that file, then ApplySettings with conf.ini values and the temporary folder.
 * Further tests check that a conf.ini time axis overrides the remembered axis, that an off-screen
 * geometry is moved in, and FitInto on plain rectangles.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "config/conf_ini.h"
#include "decoder/telemetry_record.h"
#include "examples/sample_data.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/window_fixture.h"
#include "ui/main_window.h"
#include "ui/parameter_chart.h"
#include "ui/window_settings.h"

namespace orva::test {
namespace {

// Each start is a new window on the same settings file, as the program
// starts it: settings first, then conf.ini.
class WindowSettingsTest : public ::testing::Test {
protected:
    ui::MainWindow& Start(const ConfIni& conf = {})
    {
        // Stopping first makes the previous window write its state before the new QSettings reads
        // the file.
        Stop();
        settings_ = std::make_unique<QSettings>(SettingsFile(), QSettings::IniFormat);
        window_ = std::make_unique<ui::MainWindow>();
        // The window gets a raw pointer, so settings_ must stay alive as long as window_.
        window_->SetSettings(settings_.get());
        window_->ApplySettings(conf, QString::fromStdString(dir.path() + "/"));
        return *window_;
    }
    void Show()
    {
        window_->show();
        // An expectation rather than an assertion, so a failed wait is recorded and the test goes
        // on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    // Closed as the operator closes it, so it keeps what it remembers.
    void Stop()
    {
        // Close runs while settings_ still exists, so whatever the window saves on close reaches
        // the file.
        if (window_)
            window_->close();
        // The window is dropped before the settings because it holds a pointer to them.
        window_.reset();
        settings_.reset();
    }
    ~WindowSettingsTest() override { Stop(); }

    // Every start in a test shares this file, and deleting it makes the next start a first start.
    QString SettingsFile() const { return QString::fromStdString(dir.File("window.conf")); }
    QString SampleLog(const std::string& name) const
    {
        // Four frames make a small but loadable KISS log.
        samples::SampleShape shape;
        shape.frames = 4;
        return QString::fromStdString(dir.Write(name, samples::SampleKissLog(shape)));
    }
    template <typename T>
    T* Find(const QString& name) const
    {
        auto* widget = window_->findChild<T*>(name);
        // A missing widget is recorded under its name, but null is still returned to the caller.
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    // The usable area of the window's current screen, which the geometry checks measure against.
    QRect Available() const { return window_->screen()->availableGeometry(); }

    TempDir dir;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<ui::MainWindow> window_;
};

TEST_F(WindowSettingsTest, ASecondStartRestoresGeometryChartAndDialogFolders)
{
    std::filesystem::create_directories(dir.File("passes"));
    const QString kissLog = SampleLog("passes/pass.kss");
    const QString satnogsExport = QString::fromStdString(dir.File("satnogs/export.csv"));

    ui::MainWindow& first = Start();
    Show();
    // Placed 40 px right and 30 px down from the usable area's corner, at 700 by 480.
    first.setGeometry(QRect(Available().topLeft() + QPoint(40, 30), QSize(700, 480)));
    const QRect placed = first.geometry();
    first.SetOpenDialog([&](const QString&) { return std::optional<QStringList>(QStringList{satnogsExport}); });
    OpenAndWait(first, [&] { first.OpenSatnogsFiles(); });
    first.SetOpenDialog([&](const QString&) { return std::optional<QStringList>(QStringList{kissLog}); });
    OpenAndWait(first, [&] { first.OpenKissFiles(); });
    // An export saved elsewhere, beside a file the operator keeps.
    std::filesystem::create_directories(dir.File("exports"));
    dir.Write("passes/pass.csv", "the operator's own file");
    // pass.csv already exists beside the log, so the question is asked and answered with Save As.
    first.SetReplaceQuestion([](const QString&) { return ui::MainWindow::ReplaceAnswer::SaveAs; });
    const QString mine = QString::fromStdString(dir.File("exports/mine.csv"));
    first.SetSaveAsDialog([&](const QString&) { return std::optional<QString>(mine); });
    first.WriteCsvFile();
    ASSERT_TRUE(std::filesystem::exists(dir.File("exports/mine.csv")));
    // Field 7 is chosen by hand, so the restore can be told apart from the default after a load.
    first.model().ChooseField(7);
    Find<QCheckBox>("Check1")->click();  // a line instead of bars
    Find<QComboBox>("ChartAxis")->setCurrentIndex(1);
    Stop();

    ui::MainWindow& second = Start();
    Show();
    const QRect restored = second.geometry();
    // Size may differ by up to 10 px, and position by a Manhattan distance of up to 30 px.
    EXPECT_LE(std::abs(restored.width() - placed.width()), 10);
    EXPECT_LE(std::abs(restored.height() - placed.height()), 10);
    EXPECT_LE((restored.topLeft() - placed.topLeft()).manhattanLength(), 30);
    EXPECT_EQ(second.model().selectedField(), 7);
    EXPECT_FALSE(Find<QCheckBox>("Check1")->isChecked());
    EXPECT_EQ(Find<QComboBox>("ChartAxis")->currentIndex(), 1);
    EXPECT_EQ(second.chart().axis(), ui::ParameterChart::Axis::Time);

    QStringList folders;
    // This stub takes the folder as well, so each open reports the folder it was offered.
    second.SetOpenDialog([&](const QString&, const QString& folder) {
        folders << folder;
        return std::optional<QStringList>(QStringList{kissLog});
    });
    OpenAndWait(second, [&] { second.OpenSatnogsFiles(); });
    OpenAndWait(second, [&] { second.OpenKissFiles(); });
    // Each kind of file keeps its own folder: the SatNOGS open gets satnogs, the KISS open gets
    // passes.
    EXPECT_EQ(folders,
              QStringList({QString::fromStdString(dir.File("satnogs")), QString::fromStdString(dir.File("passes"))}));
    QString proposed;
    second.SetReplaceQuestion([](const QString&) { return ui::MainWindow::ReplaceAnswer::SaveAs; });
    second.SetSaveAsDialog([&](const QString& name) {
        proposed = name;
        // Returning no name cancels the save, so only the proposed path is checked.
        return std::nullopt;
    });
    second.WriteCsvFile();
    // The proposed name comes from the loaded log, pass.kss, and its folder from the last export,
    // exports.
    EXPECT_EQ(proposed, QString::fromStdString(dir.File("exports/pass.csv")));  // the usual name, in the last folder
    // The first load charts the remembered field, in the remembered style.
    EXPECT_EQ(second.chart().fields(), std::vector<int>{7});
    EXPECT_FALSE(second.chart().bars());
}

TEST_F(WindowSettingsTest, TheChartedFieldsButtonIsCheckedAtStartAfterALoadAndAfterARestart)
{
    const QString log = SampleLog("day.kss");
    // Which caption buttons are checked: exactly the charted field's.
    const auto checked = [this] {
        // The fixture's Find records a failure for any of the kFieldCount buttons that is missing.
        std::vector<int> fields;
        for (int k = 0; k < kFieldCount; ++k)
            if (Find<QRadioButton>(QString("Option1_%1").arg(k))->isChecked())
                fields.push_back(k);
        return fields;
    };
    ui::MainWindow& first = Start();
    // Before any load, the checked button must already match the model's field.
    EXPECT_EQ(checked(), std::vector<int>{first.model().selectedField()});
    first.SetOpenDialog([&](const QString&) { return std::optional<QStringList>(QStringList{log}); });
    OpenAndWait(first, [&] { first.OpenKissFiles(); });
    // With empty settings, a load selects field 1.
    ASSERT_EQ(first.model().selectedField(), 1);
    EXPECT_EQ(checked(), std::vector<int>{1});
    Find<QRadioButton>("Option1_7")->click();
    EXPECT_EQ(checked(), std::vector<int>{7});

    // Start closes the first window itself, which saves field 7.
    ui::MainWindow& second = Start();
    ASSERT_EQ(second.model().selectedField(), 7);
    EXPECT_EQ(checked(), std::vector<int>{7});
    second.SetOpenDialog([&](const QString&) { return std::optional<QStringList>(QStringList{log}); });
    OpenAndWait(second, [&] { second.OpenKissFiles(); });
    // The load keeps the remembered field 7 instead of falling back to field 1.
    EXPECT_EQ(second.chart().fields(), std::vector<int>{7});
    EXPECT_EQ(checked(), std::vector<int>{7});
}

TEST_F(WindowSettingsTest, ASecondStartPutsTheSplitterWhereTheOperatorLeftIt)
{
    const QSize size(760, 520);  // inside the offscreen screen
    Start();
    Show();
    window_->resize(size);
    // Pending layout events run so the splitter sizes match the resized window.
    QApplication::processEvents();
    auto* splitter = Find<QSplitter>("GridAndChart");
    ASSERT_NE(splitter, nullptr);
    QList<int> sizes = splitter->sizes();
    ASSERT_EQ(sizes.size(), 2);
    // The operator gives the grid less room, as a drag of the handle would.
    sizes = {sizes[0] - 40, sizes[1] + 40};
    splitter->setSizes(sizes);
    // Read back after setSizes, since the splitter may adjust the requested values.
    const QList<int> placed = splitter->sizes();
    Stop();

    Start();
    Show();
    window_->resize(size);
    QApplication::processEvents();
    EXPECT_EQ(Find<QSplitter>("GridAndChart")->sizes(), placed);

    // Without settings kept the grid gets the room it needs.
    Stop();
    // Removing the file leaves nothing remembered, so the splitter falls back to its own sizing.
    std::filesystem::remove(SettingsFile().toStdString());
    Start();
    Show();
    window_->resize(size);
    QApplication::processEvents();
    EXPECT_NE(Find<QSplitter>("GridAndChart")->sizes(), placed);
}

TEST_F(WindowSettingsTest, ConfIniTimeAxisWinsOverTheRememberedAxis)
{
    struct Case {
        bool confTime;
        bool rememberedTime;
        int axisIndex;
    };
    // Index 1 is the time axis: time from either source gives 1, and only both false gives 0.
    for (const Case c : {Case{true, false, 1}, Case{false, true, 1}, Case{false, false, 0}}) {
        {
            // The block ends the QSettings before Start, so the stored chart is in the file when
            // the window reads it.
            QSettings settings(SettingsFile(), QSettings::IniFormat);
            // Only the last argument changes between cases: the remembered time axis.
            ui::WindowSettings(&settings).SetChart(3, true, c.rememberedTime);
        }
        ConfIni conf;
        conf.chartAxisTime = c.confTime;
        Start(conf);
        EXPECT_EQ(Find<QComboBox>("ChartAxis")->currentIndex(), c.axisIndex)
            << "conf.ini TIME " << c.confTime << ", remembered time " << c.rememberedTime;
        Stop();
    }
}

TEST_F(WindowSettingsTest, AGeometryOffTheScreenIsMovedIn)
{
    Start();
    Show();
    const QRect available = Available();
    // The left edge is 500 px past the usable area's right edge, so the window is wholly off
    // screen.
    window_->setGeometry(QRect(available.right() + 500, available.top() + 20, 600, 400));
    Stop();

    Start();
    Show();
    const QRect frame = window_->frameGeometry();
    EXPECT_TRUE(Available().contains(frame)) << frame.x() << "," << frame.y();
    // The right edges match, so the window was pulled left only until it fit.
    EXPECT_EQ(frame.right(), Available().right());  // moved in only as far as needed
}

TEST(FitInto, MovesAndShrinksIntoTheArea)
{
    // The area starts at y 30 and is 1024 by 570.
    const QRect area(0, 30, 1024, 570);
    struct Case {
        QRect frame;
        QRect fitted;
    };
    for (const Case& c : {
             // Off to the right, x becomes 1024 minus 800, which is 224. Above and to the left,
             // the frame moves to the area's corner at 0,30. A frame larger than the area becomes
             // the area itself.
             Case{{100, 100, 800, 400}, {100, 100, 800, 400}},  // fits: unchanged
             Case{{2000, 100, 800, 400}, {224, 100, 800, 400}},  // off to the right
             Case{{-900, -50, 800, 400}, {0, 30, 800, 400}},  // above and to the left
             Case{{50, 200, 1600, 1000}, {0, 30, 1024, 570}},  // larger than the area
         })
        EXPECT_EQ(ui::FitInto(c.frame, area), c.fitted) << c.frame.x() << "," << c.frame.y();
}

}  // namespace
}  // namespace orva::test
