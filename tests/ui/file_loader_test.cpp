#include <QCoreApplication>
#include <QProgressBar>
#include <QSettings>
#include <QSignalSpy>
#include <QWidget>

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "examples/sample_data.h"
#include "tests/support/archive_uploads.h"
#include "tests/support/temp_dir.h"
#include "ui/file_loader.h"
#include "ui/frame_log_model.h"
#include "ui/input_files.h"
#include "ui/telemetry_model.h"
#include "ui/window_settings.h"

namespace orva::test {
namespace {

using ui::TelemetryModel;

// A loader as the window has one, on a model of its own.
class FileLoaderTest : public ::testing::Test {
protected:
    // A KISS log of `frames` sample beacons, 10 s apart from 08:00.
    std::filesystem::path SampleLog(const std::string& name, int frames) const
    {
        samples::SampleShape shape;
        shape.frames = frames;
        shape.start = std::chrono::sys_days{std::chrono::year{2022} / 8 / 18} + std::chrono::hours{8};
        return dir.Write(name, samples::SampleKissLog(shape));
    }
    void WaitForTheLoad(QSignalSpy& finished) { ASSERT_TRUE(!finished.isEmpty() || finished.wait(60000)); }

    TempDir dir;
    QWidget parent;
    TelemetryModel model;
    ui::FrameLogModel frameLog;
    QProgressBar progress;
    ui::WindowSettings settings;
    ui::InputFiles inputs;
    ui::FileLoader loader{model, frameLog, progress, settings, inputs, &parent};
};

TEST_F(FileLoaderTest, ALiveRecordThatComesDuringALoadFollowsAllOfItsRecords)
{
    QSignalSpy finished(&loader, &ui::FileLoader::LoadFinished);
    loader.OpenAtStart({SampleLog("a.kss", 600), SampleLog("b.kss", 600)});
    ASSERT_TRUE(loader.loading());
    TelemetryRecord live;
    live.rxTimestamp = "live";
    model.Append(live, TelemetryModel::Origin::Live);
    WaitForTheLoad(finished);
    const RecordStore& records = model.records();
    ASSERT_EQ(records.recordCount(), 1201);
    EXPECT_EQ(records.slot(1201).rxTimestamp, "live");
    for (int n = 1; n <= 1200; ++n)
        ASSERT_NE(records.slot(n).rxTimestamp, "live") << n;
}

TEST_F(FileLoaderTest, CancelStopsALoadAndSaysItFinished)
{
    QSignalSpy finished(&loader, &ui::FileLoader::LoadFinished);
    loader.OpenAtStart({SampleLog("big.kss", 20000), SampleLog("next.kss", 10)});
    // The reading waits for the window after a few batches: it cannot have read the file yet.
    loader.Cancel();
    EXPECT_EQ(finished.count(), 1);  // at once, not at the next turn of the event loop
    EXPECT_FALSE(loader.loading());
    EXPECT_LT(model.records().recordCount(), 20000);
    EXPECT_FALSE(model.loading());
    // Nothing more comes later either: the reading has ended.
    const int held = model.records().recordCount();
    QCoreApplication::processEvents();
    EXPECT_EQ(model.records().recordCount(), held);
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(FileLoaderTest, ProgressAdvancesThroughTheFile)
{
    QSignalSpy finished(&loader, &ui::FileLoader::LoadFinished);
    QSignalSpy values(&progress, &QProgressBar::valueChanged);
    loader.OpenAtStart({SampleLog("day.kss", 3000)});
    WaitForTheLoad(finished);
    std::vector<int> seen;
    for (const QList<QVariant>& value : values)
        seen.push_back(value.at(0).toInt());
    ASSERT_GE(seen.size(), 3u);  // 0, then several steps on
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.back(), progress.maximum() / 2);
    EXPECT_EQ(model.records().recordCount(), 3000);
}

// Opening our log and the archive's day file in one folder: a record per
// beacon, heard by us and the stations that uploaded it.
TEST_F(FileLoaderTest, AFolderOfOurLogAndAnArchiveGivesARecordPerBeaconWithItsStations)
{
    samples::SampleShape shape;
    shape.frames = 700;  // more than a batch of the load
    std::filesystem::create_directory(dir.File("station"));
    dir.Write("station/2026-12-12_orva.kss", samples::SampleKissLog(shape));
    dir.Write("station/2026-12-12_satnogs.csv", ArchiveDayFile(shape, {"DL1ABC", "OK2XY"}));
    dir.Write("station/.fetch-state", "2026-12-12\n");
    loader.SetOwnStation("OWN");
    QSignalSpy finished(&loader, &ui::FileLoader::LoadFinished);
    QSignalSpy loaded(&loader, &ui::FileLoader::FileLoaded);
    loader.OpenAtStart({dir.File("station")});
    WaitForTheLoad(finished);
    const RecordStore& records = model.records();
    ASSERT_EQ(records.recordCount(), shape.frames);
    const std::vector<std::string> stations = {"OWN", "DL1ABC", "OK2XY"};
    for (int n = 1; n <= shape.frames; ++n)
        ASSERT_EQ(records.slot(n).heardBy, stations) << n;
    EXPECT_EQ(records.slot(1).rxTimestamp, "2026-12-12 08:14:05.000 UTC");  // the earliest: our own
    EXPECT_TRUE(loader.readFailures().isEmpty());
    EXPECT_TRUE(loader.filesWithoutFrames().isEmpty());  // the export's frames all went into our log's records
    EXPECT_GE(loaded.count(), 1);
}

// File -> Open Folder: the folder chosen is loaded as one run and is where
// the dialog opens next time; a cancelled dialog keeps what is loaded.
TEST_F(FileLoaderTest, OpenFolderLoadsTheChosenFolderAndOpensThereNextTime)
{
    QSettings remembered(QString::fromStdString(dir.File("window.conf")), QSettings::IniFormat);
    settings = ui::WindowSettings(&remembered);
    samples::SampleShape shape;
    shape.frames = 30;
    std::filesystem::create_directory(dir.File("archive"));
    dir.Write("archive/2026-12-12_satnogs.csv", ArchiveDayFile(shape, {"DL1ABC", "OK2XY"}));
    QStringList starts;
    QString choice = QString::fromStdString(dir.File("archive"));
    loader.SetFolderDialog([&](const QString& start) {
        starts << start;
        return choice;
    });
    QSignalSpy finished(&loader, &ui::FileLoader::LoadFinished);
    loader.OpenFolder();
    WaitForTheLoad(finished);
    ASSERT_EQ(model.records().recordCount(), shape.frames);
    EXPECT_EQ(model.records().slot(1).heardBy, (std::vector<std::string>{"DL1ABC", "OK2XY"}));

    choice.clear();  // cancelled
    loader.OpenFolder();
    EXPECT_FALSE(loader.loading());
    EXPECT_EQ(model.records().recordCount(), shape.frames);
    ASSERT_EQ(starts.size(), 2);
    EXPECT_EQ(starts[1].toStdString(), dir.File("archive"));
    settings = ui::WindowSettings();
}

// A second load into the same store's slots: a record never keeps the
// stations of the one that held its slot before.
TEST_F(FileLoaderTest, ReloadedSlotsHoldOnlyTheirOwnStations)
{
    samples::SampleShape shape;
    shape.frames = 20;
    const std::string archive = dir.Write("2026-12-12_satnogs.csv", ArchiveDayFile(shape, {"A", "B", "C"}));
    const std::string log = dir.Write("2026-12-12_orva.kss", samples::SampleKissLog(shape));
    for (const std::vector<std::string>& stations :
         {std::vector<std::string>{"A", "B", "C"}, std::vector<std::string>{}}) {
        QSignalSpy finished(&loader, &ui::FileLoader::LoadFinished);
        loader.OpenAtStart({stations.empty() ? log : archive});
        WaitForTheLoad(finished);
        ASSERT_EQ(model.records().recordCount(), shape.frames);
        for (int n = 1; n <= shape.frames; ++n)
            ASSERT_EQ(model.records().slot(n).heardBy, stations) << n;
    }
}

}  // namespace
}  // namespace orva::test
