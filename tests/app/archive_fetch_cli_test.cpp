#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/archive_fetch_cli.h"
#include "tests/support/satnogs_db_stand_in.h"
#include "tests/support/temp_dir.h"

namespace orva::test {
namespace {

using StandIn = SatnogsDbStandIn;
using Fault = StandIn::Fault;

constexpr const char* kToken = "cli-secret";

// `count` uploads a minute apart, newest first, from 2026-12-12 01:30 back
// into the day before, each frame a beacon's length of its own.
std::vector<StandIn::Upload> Uploads(int count)
{
    std::vector<StandIn::Upload> uploads;
    for (int i = 0; i < count; ++i) {
        const int minutes = 90 - i;
        const int day = minutes >= 0 ? 12 : 11;
        const int ofDay = (minutes + 24 * 60) % (24 * 60);
        char time[32];
        std::snprintf(time, sizeof time, "2026-12-%02dT%02d:%02d:00Z", day, ofDay / 60, ofDay % 60);
        std::string frame(2 * 272, 'c');
        const std::string number = std::to_string(1000 + i);
        frame.replace(0, number.size(), number);
        uploads.push_back({time, frame, "DL1ABC-JN49"});
    }
    return uploads;
}

std::vector<std::string> ExpectedLines(const std::vector<StandIn::Upload>& uploads)
{
    std::vector<std::string> lines;
    for (const auto& upload : uploads) {
        std::string time = upload.timestamp.substr(0, 19);
        time[10] = ' ';
        std::string frame = upload.frame;
        std::transform(frame.begin(), frame.end(), frame.begin(), [](unsigned char c) { return std::toupper(c); });
        lines.push_back(time + "|" + frame + "|" + upload.observer);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The lines of the visible files, which must all be day files of whole
// lines: a file cut short would end without its line break or hold a
// line of no upload.
std::vector<std::string> WholeArchiveLines(const std::string& folder, const std::vector<std::string>& possible)
{
    std::vector<std::string> lines;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.front() == '.')
            continue;
        EXPECT_TRUE(name.ends_with("_satnogs.csv")) << name;
        const std::string content = ReadFile(entry.path().string());
        EXPECT_TRUE(content.empty() || content.back() == '\n') << name;
        for (std::size_t at = 0; at < content.size();) {
            const std::size_t end = content.find('\n', at);
            lines.push_back(content.substr(at, end - at));
            EXPECT_TRUE(std::binary_search(possible.begin(), possible.end(), lines.back())) << lines.back();
            at = end == std::string::npos ? content.size() : end + 1;
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Equal lists of lines, or how they differ in short: a beacon's line is long.
::testing::AssertionResult SameLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    const auto differ = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    return ::testing::AssertionFailure() << actual.size() << " lines instead of " << expected.size()
                                         << "; the first that differs: "
                                         << (differ.first == actual.end() ? "(none)" : differ.first->substr(0, 40));
}

class ArchiveFetchCliTest : public ::testing::Test {
protected:
    // Starts orva-decode --satnogs-db against `server`, the token in the environment.
    void Start(QProcess& process, const StandIn& server, const char* token = kToken)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ORVA_SATNOGS_TOKEN", token);
        process.setProcessEnvironment(environment);
        process.start(ORVA_DECODE_PATH,
                      {"--satnogs-db", QString::fromStdString(server.url()), "--norad-id", "99999", "--archive",
                       QString::fromStdString(archive)});
        ASSERT_TRUE(process.waitForStarted());
    }

    // Its exit status and what it said, once it ended by itself.
    int Finish(QProcess& process, std::string& said)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000));
        said = process.readAllStandardError().toStdString();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    TempDir dir;
    std::string archive = dir.File("archive");
};

TEST_F(ArchiveFetchCliTest, ARefusedTokenExitsOneSayingSo)
{
    StandIn server(Uploads(5), 100, StandIn::Paging::LinkHeader, kToken);
    QProcess process;
    Start(process, server, "not-the-token");
    std::string said;
    EXPECT_EQ(Finish(process, said), 1);
    EXPECT_NE(said.find("orva-decode: the server refused the token"), std::string::npos) << said;
    EXPECT_EQ(said.find("not-the-token"), std::string::npos) << said;
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(ArchiveFetchCliTest, AWholeFetchExitsZeroWithItsSummary)
{
    const auto uploads = Uploads(120);
    StandIn server(uploads, 50, StandIn::Paging::ResultsBody, kToken);
    QProcess process;
    Start(process, server);
    std::string said;
    EXPECT_EQ(Finish(process, said), 0) << said;
    // Not a terminal: no progress line, only the summary.
    EXPECT_EQ(said,
              "orva-decode: fetched 120 uploads, 120 new stored; the archive holds 120 beacons from "
                  + ExpectedLines(uploads).front().substr(0, 19) + " to " + ExpectedLines(uploads).back().substr(0, 19)
                  + " UTC\n");
    EXPECT_EQ(said.find(kToken), std::string::npos);
    const auto expected = ExpectedLines(uploads);
    EXPECT_TRUE(SameLines(WholeArchiveLines(archive, expected), expected));
}

// On a terminal the progress is one line rewritten in place, cleared
// before the summary; elsewhere only the summary is written.
TEST_F(ArchiveFetchCliTest, AProgressLineOnlyOnATerminal)
{
    const auto uploads = Uploads(120);
    const auto expected = ExpectedLines(uploads);
    const std::string summary = "orva-decode: fetched 120 uploads, 120 new stored; the archive holds 120 beacons from "
        + expected.front().substr(0, 19) + " to " + expected.back().substr(0, 19) + " UTC\n";
    for (const bool terminal : {true, false}) {
        std::filesystem::remove_all(archive);
        StandIn server(uploads, 100, StandIn::Paging::LinkHeader, kToken);
        const FixedClock clock(std::chrono::sys_days{std::chrono::year{2026} / 12 / 13});
        ArchiveFetch fetch({server.url(), "99999", kToken, archive, std::nullopt, std::nullopt}, clock);
        std::ostringstream err;
        EXPECT_EQ(RunArchiveFetch(fetch, err, terminal), 0) << err.str();
        const std::string rewrite = "\r\033[K";
        if (terminal)
            EXPECT_EQ(err.str(),
                      rewrite + "fetching: 1 page, 100 uploads, down to " + expected[20].substr(0, 19) + " UTC"
                          + rewrite + "fetching: 2 pages, 120 uploads, down to " + expected.front().substr(0, 19)
                          + " UTC" + rewrite + summary);
        else
            EXPECT_EQ(err.str(), summary);
    }
}

// The answer cap is 64 MiB: a list that never ends is cut off there and
// the run ends at once, keeping the page stored before it.
TEST_F(ArchiveFetchCliTest, AnEndlessAnswerExitsOneKeepingWhatWasStored)
{
    const auto uploads = Uploads(100);
    StandIn server(uploads, 50, StandIn::Paging::LinkHeader, kToken);
    server.SetFaults([](std::size_t index, const QByteArray&) {
        return index == 1 ? Fault{Fault::Kind::Endless, 0, ""} : Fault{};
    });
    QProcess process;
    Start(process, server);
    std::string said;
    EXPECT_EQ(Finish(process, said), 1);
    EXPECT_NE(said.find("orva-decode: the server sent an answer longer than 64 MiB; fetched 1 page"), std::string::npos)
        << said;
    EXPECT_EQ(server.requests().size(), 2u);
    const auto expected = ExpectedLines(uploads);
    EXPECT_TRUE(
        SameLines(WholeArchiveLines(archive, expected), ExpectedLines({uploads.begin(), uploads.begin() + 50})));
}

// Asked to stop, it stores what it fetched, says how far it got and exits 1;
// the next run takes up the rest.
TEST_F(ArchiveFetchCliTest, SigtermStopsTheRunCleanly)
{
    const auto uploads = Uploads(150);
    StandIn server(uploads, 50, StandIn::Paging::LinkHeader, kToken);
    server.SetFaults([](std::size_t index, const QByteArray&) {
        return index == 2 ? Fault{Fault::Kind::Silence, 0, ""} : Fault{};
    });
    QProcess process;
    Start(process, server);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 3; }, 60000));
    process.terminate();
    std::string said;
    EXPECT_EQ(Finish(process, said), 1);
    EXPECT_NE(said.find("orva-decode: stopped before the range was fetched whole; fetched 2 pages, down to "),
              std::string::npos)
        << said;
    const auto expected = ExpectedLines(uploads);
    EXPECT_TRUE(
        SameLines(WholeArchiveLines(archive, expected), ExpectedLines({uploads.begin(), uploads.begin() + 100})));
    EXPECT_NE(ReadFile(archive + "/.fetch-state").find("pending-end "), std::string::npos);

    server.SetFaults({});
    QProcess again;
    Start(again, server);
    EXPECT_EQ(Finish(again, said), 0) << said;
    EXPECT_TRUE(SameLines(WholeArchiveLines(archive, expected), expected));
}

// Killed while it waits for the third page, the program leaves whole files
// and no visible temporary file; the next run fetches the rest.
TEST_F(ArchiveFetchCliTest, AKilledRunLeavesWholeFilesAndTheNextRunCompletesTheArchive)
{
    const auto uploads = Uploads(250);
    StandIn server(uploads, 50, StandIn::Paging::LinkHeader, kToken);
    server.SetFaults([](std::size_t index, const QByteArray&) {
        return index == 2 ? Fault{Fault::Kind::Silence, 0, ""} : Fault{};
    });
    QProcess process;
    Start(process, server);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 3; }, 60000));
    ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000));
    const auto expected = ExpectedLines(uploads);
    WholeArchiveLines(archive, expected);

    server.SetFaults({});
    QProcess again;
    Start(again, server);
    std::string said;
    EXPECT_EQ(Finish(again, said), 0) << said;
    EXPECT_TRUE(SameLines(WholeArchiveLines(archive, expected), expected));
}

}  // namespace
}  // namespace orva::test
