#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "live/replay_beacons.h"
#include "examples/sample_data.h"
#include "tests/support/archive_uploads.h"
#include "tests/support/marked_beacon.h"
#include "tests/support/temp_dir.h"
#include "tests/support/timed_recordings.h"

namespace orva::test {
namespace {

constexpr std::size_t kMarkByte = 50;  // MarkedBeacon's mark, counted from 0

std::vector<int> MarksOf(const ReplayRecording& recording)
{
    std::vector<int> marks;
    for (const ReplayBeacon& beacon : recording.beacons)
        marks.push_back(static_cast<unsigned char>(beacon.payload.at(kMarkByte)));
    return marks;
}

// KISS logs and SatNOGS exports go together into one time order; equal
// times keep the order of the files on the command line, then within each
// file; a beacon without a readable time stays behind the one before it in
// its file, or at the head of its file before the file's first time.
TEST(ReadRecording, PutsTheFilesBeaconsInTimeOrder)
{
    TempDir dir;
    const std::string kiss = dir.Write("a.kss",
                                       KissLogOf({{"", MarkedBeacon(10)},  // no time, at the head
                                                  {"2026-12-12 10:00:00.000", MarkedBeacon(11)},
                                                  {"2026-12-12 10:00:02.000", MarkedBeacon(12)},
                                                  {"not a time at all, is it?", MarkedBeacon(13)},
                                                  {"2026-12-12 10:00:02.000", MarkedBeacon(14)},
                                                  {"2026-12-12 10:00:04.500", MarkedBeacon(15)}}));
    const std::string satnogs = dir.Write("b.csv",
                                          SatnogsExportOf({{"2026-12-12 10:00:02", MarkedBeacon(20)},
                                                           {"2026-12-12 10:00:00", MarkedBeacon(22)},
                                                           {"2026-12-12T10:00:01Z", MarkedBeacon(23)}}));
    const ReplayRecording recording = ReadRecording({kiss, satnogs}, std::nullopt);
    EXPECT_TRUE(recording.failures.empty());
    EXPECT_EQ(MarksOf(recording), (std::vector<int>{10, 11, 22, 23, 12, 13, 14, 20, 15}));

    // The other way round on the command line, equal times change places.
    EXPECT_EQ(MarksOf(ReadRecording({satnogs, kiss}, std::nullopt)),
              (std::vector<int>{22, 10, 11, 23, 20, 12, 13, 14, 15}));
}

TEST(ReadRecording, KeepsEachBeaconsTimeAndBytes)
{
    TempDir dir;
    const std::string kiss = dir.Write("a.kss",
                                       KissLogOf({{"2026-12-12 10:00:00.250", MarkedBeacon(1)},
                                                  {"not a time at all, is it?", MarkedBeacon(2)}}));
    const ReplayRecording recording = ReadRecording({kiss}, std::nullopt);
    ASSERT_EQ(recording.beacons.size(), 2u);
    EXPECT_EQ(recording.beacons[0].payload, MarkedBeacon(1));
    EXPECT_EQ(recording.beacons[0].receiveTime, "2026-12-12 10:00:00.250 UTC");
    ASSERT_TRUE(recording.beacons[0].time.has_value());
    EXPECT_EQ(FormatIsoUtc(*recording.beacons[0].time), "2026-12-12T10:00:00.250Z");
    EXPECT_EQ(recording.beacons[1].payload, MarkedBeacon(2));
    EXPECT_FALSE(recording.beacons[1].time.has_value()) << recording.beacons[1].receiveTime;
}

// A modem sends each beacon once: the uploads of other stations, in an
// archive folder beside our own log, add nothing to a replay.
TEST(ReadRecording, AnArchiveFolderAndOurLogGiveEachBeaconOnce)
{
    TempDir dir;
    samples::SampleShape shape;
    shape.frames = 12;
    const std::string kiss = dir.Write("2026-12-12_orva.kss", samples::SampleKissLog(shape));
    std::filesystem::create_directory(dir.File("archive"));
    dir.Write("archive/2026-12-12_satnogs.csv", ArchiveDayFile(shape, {"DL1ABC-JO62", "OK1XYZ-JN79", "W1AW-FN31"}));
    dir.Write("archive/.fetch-state", "satellite 99999\n");

    const ReplayRecording both = ReadRecording({kiss, dir.File("archive")}, std::nullopt);
    EXPECT_TRUE(both.failures.empty());
    const ReplayRecording ours = ReadRecording({kiss}, std::nullopt);
    ASSERT_EQ(ours.beacons.size(), 12u);
    ASSERT_EQ(both.beacons.size(), ours.beacons.size());
    for (std::size_t i = 0; i < ours.beacons.size(); ++i) {
        EXPECT_EQ(both.beacons[i].payload, ours.beacons[i].payload) << i;
        EXPECT_EQ(both.beacons[i].time, ours.beacons[i].time) << i;  // the earliest upload's time
    }
    // The archive alone: once each, at the first station's time.
    const ReplayRecording archive = ReadRecording({dir.File("archive")}, std::nullopt);
    ASSERT_EQ(archive.beacons.size(), 12u);
    EXPECT_EQ(archive.beacons[0].time, *ours.beacons[0].time + std::chrono::seconds{1});
}

TEST(ReadRecording, AForcedReaderReadsEveryFile)
{
    TempDir dir;
    const std::string satnogs = dir.Write("b.kss", SatnogsExportOf({{"2026-12-12 10:00:02", MarkedBeacon(7)}}));
    EXPECT_TRUE(ReadRecording({satnogs}, std::nullopt).beacons.empty()) << "read as a KISS log by its name";
    EXPECT_EQ(MarksOf(ReadRecording({satnogs}, SourceKind::Satnogs)), std::vector<int>{7});
}

TEST(ReadRecording, SaysWhichFilesCouldNotBeRead)
{
    TempDir dir;
    const std::string kiss = dir.Write("a.kss", KissLogOf({{"2026-12-12 10:00:00.000", MarkedBeacon(1)}}));
    const ReplayRecording recording = ReadRecording({kiss, dir.File("missing.kss")}, std::nullopt);
    ASSERT_EQ(recording.failures.size(), 1u);
    EXPECT_EQ(recording.failures[0].subject(), dir.File("missing.kss"));
    EXPECT_EQ(MarksOf(recording), std::vector<int>{1});
}

}  // namespace
}  // namespace orva::test
