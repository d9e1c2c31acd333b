/*
 * Checks the SatnogsArchive store of uploaded frames. Open reads an existing folder, Add holds new
 * uploads in memory, and Write puts them into per-day files. Day files are named by UTC date and
 * hold "time|HEX|observer" lines, newest first. An upload already stored, regardless of hex case,
 * is not added twice. A day that gains nothing is not rewritten, and unreadable lines are kept at
 * the end. The fetch state round-trips through text into a hidden file that is rewritten only on
 * change. Summarize counts a beacon heard by several stations once.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "export/satnogs_archive.h"
#include "tests/support/temp_dir.h"

namespace orva {
namespace {

using namespace std::chrono_literals;

// Used only with times that parse, so the optional is dereferenced directly.
UtcMilliseconds At(const char* text) { return *ParseUtcTime(text); }

ArchivedUpload Upload(const char* time, std::string hex, std::string observer)
{
    return {At(time), std::move(hex), std::move(observer)};
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Marks a file as old, so that a rewrite shows whatever the clock's grain.
void MakeOld(const std::string& path)
{
    // The file is set 400 days back while StillOld checks against 300. Any rewrite then shows
    // clearly, whatever the file clock's resolution.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - 24h * 400);
}

bool StillOld(const std::string& path)
{
    return std::filesystem::last_write_time(path) < std::filesystem::file_time_type::clock::now() - 24h * 300;
}

TEST(SatnogsArchive, DayFilesHoldTheUploadsNewestFirstAndAFramesUploadsTogether)
{
    test::TempDir dir;
    const std::string folder = dir.File("archive/sub");
    SatnogsArchive archive(folder);
    ASSERT_TRUE(archive.Open().ok());
    const auto added = archive.Add({
        Upload("2026-12-11 23:59:59", "0a0b", "B-JN49"),
        Upload("2026-12-12 08:00:01", "aa", "Z-JN49"),
        Upload("2026-12-12 08:00:01.250", "ff", "A-JN49"),
        Upload("2026-12-12 08:00:05", "bb", "A-JN49"),
        Upload("2026-12-12 08:00:01", "AA", "C-JN49"),
        Upload("2026-12-12 08:00:01", "0A", "Y-JN49"),
    });
    ASSERT_TRUE(added.ok());
    EXPECT_EQ(*added, 6);
    // Nothing is visible before the write.
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{});
    ASSERT_TRUE(archive.Write().ok());
    // Write creates the missing nested folder and writes one file per UTC date, here the 11th and
    // the 12th.
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"2026-12-11_satnogs.csv", "2026-12-12_satnogs.csv"}));
    // Hex is written upper case. Uploads with equal times are ordered by hex, then by observer.
    // "aa" and "AA" stay two lines because their observers differ.
    EXPECT_EQ(test::ReadFile(folder + "/2026-12-12_satnogs.csv"),
              "2026-12-12 08:00:05|BB|A-JN49\n"
              "2026-12-12 08:00:01.250|FF|A-JN49\n"
              "2026-12-12 08:00:01|0A|Y-JN49\n"
              "2026-12-12 08:00:01|AA|C-JN49\n"
              "2026-12-12 08:00:01|AA|Z-JN49\n");
    EXPECT_EQ(test::ReadFile(folder + "/2026-12-11_satnogs.csv"), "2026-12-11 23:59:59|0A0B|B-JN49\n");
}

// An upload is the same whatever the case of its hex, and a day that gains
// nothing is not written again; lines the archive cannot read stay.
TEST(SatnogsArchive, AnUploadAlreadyStoredIsNotStoredTwice)
{
    test::TempDir dir;
    // The day file holds lower-case hex, a free-text line and a line with a doubled separator.
    const std::string day = dir.Write("2026-12-12_satnogs.csv",
                                      "2026-12-12 08:00:05|bbcc|A-JN49\n"
                                      "a note someone left\n"
                                      "2026-12-12 08:00:01|AA||C-JN49\n");
    const std::string otherDay = dir.Write("2026-12-13_satnogs.csv", "2026-12-13 00:00:00|01|A-JN49\n");
    MakeOld(day);
    MakeOld(otherDay);
    {
        SatnogsArchive archive(dir.path());
        ASSERT_TRUE(archive.Open().ok());
        const auto added = archive.Add(
            {Upload("2026-12-12 08:00:05", "BBCC", "A-JN49"), Upload("2026-12-12 08:00:01", "aa", "C-JN49")});
        ASSERT_TRUE(added.ok());
        // Both uploads match lines already in the file, one of them only after case is ignored, so
        // nothing is added and the file keeps its old time.
        EXPECT_EQ(*added, 0);
        ASSERT_TRUE(archive.Write().ok());
        EXPECT_TRUE(StillOld(day));
    }
    SatnogsArchive archive(dir.path());
    ASSERT_TRUE(archive.Open().ok());
    const auto added = archive.Add(
        {Upload("2026-12-12 08:00:05", "bbcc", "B-JN49"), Upload("2026-12-12 08:00:05", "BBCC", "A-JN49")});
    ASSERT_TRUE(added.ok());
    // The B-JN49 upload is new, while the A-JN49 one repeats a stored line in another case, so the
    // count is 1.
    EXPECT_EQ(*added, 1);
    ASSERT_TRUE(archive.Write().ok());
    // The rewrite upper-cases the stored hex, fits the new line in order and moves the unreadable
    // note to the end.
    EXPECT_EQ(test::ReadFile(day),
              "2026-12-12 08:00:05|BBCC|A-JN49\n"
              "2026-12-12 08:00:05|BBCC|B-JN49\n"
              "2026-12-12 08:00:01|AA|C-JN49\n"
              "a note someone left\n");
    EXPECT_TRUE(StillOld(otherDay));
    // Written through a hidden temporary file that is gone.
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"2026-12-12_satnogs.csv", "2026-12-13_satnogs.csv"}));
}

TEST(SatnogsArchive, TheStateReadsBackAsItWasWritten)
{
    FetchState full;
    full.satellite = "99999";
    full.resumeFrom = At("2026-12-12 09:10:00.5");
    full.pending = FetchState::Pending{At("2026-12-01"), At("2026-12-12 09:00:01"), At("2026-12-12 09:10:00")};
    FetchState openStart = full;
    openStart.pending->start.reset();
    openStart.pending->newest.reset();
    FetchState nothingPending = full;
    nothingPending.pending.reset();
    // Four shapes are round-tripped: full, pending with start and newest cleared, nothing pending,
    // and the default state.
    for (const FetchState& state : {full, openStart, nothingPending, FetchState{}}) {
        const auto read = ParseFetchState(FetchStateText(state));
        ASSERT_TRUE(read.ok()) << FetchStateText(state);
        EXPECT_EQ(*read, state) << FetchStateText(state);
    }
    // Each of these lines must make parsing fail rather than be skipped.
    for (const char* garbled :
         {"resume-from yesterday\n", "pending-end 2026-12-12T09:00:00Z\n", "pending-start -\n", "colour blue\n"})
        EXPECT_FALSE(ParseFetchState(garbled).ok()) << garbled;
}

TEST(SatnogsArchive, TheStateIsWrittenHiddenAndOnlyWhenItChanges)
{
    test::TempDir dir;
    FetchState state;
    state.satellite = "99999";
    state.resumeFrom = At("2026-12-12 09:10:00");
    {
        SatnogsArchive archive(dir.path());
        ASSERT_TRUE(archive.Open().ok());
        ASSERT_TRUE(archive.SaveState(state).ok());
    }
    const std::string path = dir.File(".fetch-state");
    MakeOld(path);
    SatnogsArchive archive(dir.path());
    ASSERT_TRUE(archive.Open().ok());
    EXPECT_EQ(archive.state(), state);
    // Saving an equal state leaves the file untouched, while a changed resumeFrom rewrites it.
    ASSERT_TRUE(archive.SaveState(state).ok());
    EXPECT_TRUE(StillOld(path));
    state.resumeFrom = At("2026-12-12 10:00:00");
    ASSERT_TRUE(archive.SaveState(state).ok());
    EXPECT_FALSE(StillOld(path));
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{".fetch-state"});

    // A state file that cannot be read makes Open fail, and the status names that file's path.
    dir.Write(".fetch-state", "resume-from soon\n");
    SatnogsArchive garbled(dir.path());
    const Status opened = garbled.Open();
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.subject(), path);
}

// A beacon heard by several stations is one beacon; frames of other lengths
// are kept but are no beacons.
TEST(SatnogsArchive, TheSummaryCountsBeaconsOnceAndSpansThem)
{
    test::TempDir dir;
    // Both frames are four bytes of hex, matching the 4 passed to Summarize. The two-byte "0102"
    // frames are kept but are not beacons.
    const std::string beacon(2 * 4, 'A');
    const std::string other(2 * 4, 'B');
    dir.Write("2026-12-10_satnogs.csv", "2026-12-10 07:00:00|" + beacon + "|A-JN49\n2026-12-10 06:00:00|0102|A-JN49\n");
    {
        SatnogsArchive archive(dir.path());
        ASSERT_TRUE(archive.Open().ok());
        ASSERT_TRUE(
            archive
                .Add({Upload("2026-12-12 08:00:00", beacon, "A-JN49"), Upload("2026-12-12 08:00:00", beacon, "B-JN49"),
                      Upload("2026-12-12 08:00:00", other, "B-JN49"), Upload("2026-12-12 09:00:00", "0102", "B-JN49")})
                .ok());
        ASSERT_TRUE(archive.Write().ok());
    }
    SatnogsArchive archive(dir.path());
    ASSERT_TRUE(archive.Open().ok());
    // Uploads of the same beacon by other stations a few seconds later, one
    // across midnight, count as that beacon, as decoding counts them; the
    // same frame a minute later, or from a station already counted, is another.
    ASSERT_TRUE(
        archive
            .Add({Upload("2026-12-12 08:30:00", beacon, "C-JN49"), Upload("2026-12-12 08:30:03", beacon, "D-JN49"),
                  Upload("2026-12-12 08:30:04", beacon, "C-JN49"), Upload("2026-12-12 08:31:00", beacon, "D-JN49"),
                  Upload("2026-12-12 23:59:59", other, "C-JN49"), Upload("2026-12-13 00:00:02", other, "D-JN49")})
            .ok());
    // Worked count: the earlier files give 3 beacons, namely 07:00, the 08:00 beacon heard by two
    // stations, and the 08:00 other frame. The new adds give 4: the 08:30:00 and 08:30:03 pair,
    // the repeat by C, the 08:31 frame, and the other frame across midnight. That makes 7.
    const auto summary = archive.Summarize(4);
    ASSERT_TRUE(summary.ok());
    EXPECT_EQ(summary->beacons, 4 + 3);
    EXPECT_EQ(summary->first, At("2026-12-10 07:00:00"));
    // The merged midnight beacon takes its earliest upload's time. The 06:00 two-byte frame is no
    // beacon, so it cannot be first.
    EXPECT_EQ(summary->last, At("2026-12-12 23:59:59"));
}

}  // namespace
}  // namespace orva
