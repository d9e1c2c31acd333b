/*
 * Runs ArchiveFetch against local HTTP servers that serve pages of SatNOGS-style uploads. It
 * checks what the fetch asks for, what it writes to the archive's day files and what it reports.
 * The fixture's Run starts a fetch with a fixed clock and shortened waits, collects its Said lines
 * and waits for Finished, whose status and summary form the Outcome. Uploads builds the served
 * uploads; ExpectedLines and ArchiveLines turn uploads and day files into sorted lines, so the two
 * compare whole. Cases cover paging, token refusal, redirects, retries, oversize answers,
 * resuming, a run with nothing new, skipped entries, a foreign next page and cancelling.
 */
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "live/archive_fetch.h"
#include "tests/support/gtest_qtry.h"
#include "tests/support/http_test_server.h"
#include "tests/support/satnogs_db_stand_in.h"
#include "tests/support/temp_dir.h"

namespace orva {
namespace {

using namespace std::chrono_literals;
using StandIn = test::SatnogsDbStandIn;
using Fault = StandIn::Fault;

// The only token the test server accepts; tests check that it is sent in a Token header and kept
// out of summaries.
constexpr const char* kToken = "secret-token";

// `count` uploads 7 s apart going back from `newest`, newest first: frames
// of several lengths, a few heard by two stations, in mixed case.
std::vector<StandIn::Upload>
Uploads(int count, std::chrono::sys_seconds newest = std::chrono::sys_days{std::chrono::year{2026} / 12 / 12} + 10min)
{
    std::vector<StandIn::Upload> uploads;
    for (int i = 0; i < count; ++i) {
        // Uploads come in pairs sharing a time: i / 2 steps back 7 s. Uploads 0 and 1 share the
        // newest time, 2 and 3 are 7 s older, and 250 uploads span 124 × 7 = 868 s.
        std::string time = FormatTimestamp(newest - std::chrono::seconds{7 * (i / 2)});
        // Index 10 is the date–time separator; the upload form has T there and a trailing Z.
        time[10] = 'T';
        // Every fifth frame is lowercase a's and the rest zeros, all 2 × 272 = 544 characters
        // long, the length Holds counts as a beacon.
        std::string frame = i % 5 == 0 ? std::string(2 * 272, 'a') : std::string(2 * 272, '0');
        const std::string number = std::to_string(i);
        // The index overwrites the frame's first characters, so no two frames are alike.
        frame.replace(0, number.size(), number);
        // Even uploads come from one observer, odd uploads from the other.
        uploads.push_back({time + "Z", frame, i % 2 == 0 ? "DL1ABC-JN49" : "OK2XYZ-JN79"});
    }
    return uploads;
}

// "2026-12-12 08:00:00" of an upload's "2026-12-12T08:00:00Z".
std::string Seconds(const StandIn::Upload& upload)
{
    // Keeps date and time to the second, dropping any fraction and the Z.
    std::string time = upload.timestamp.substr(0, 19);
    time[10] = ' ';
    return time;
}

// The summary's account of the archive, from the uploads it should hold.
std::string Holds(const std::vector<StandIn::Upload>& uploads)
{
    std::vector<std::string> beacons;
    for (const StandIn::Upload& upload : uploads)
        if (upload.frame.size() == 2 * 272)
            beacons.push_back(Seconds(upload));
    // All times share one fixed-width form, so sorting as text sorts them by time.
    std::sort(beacons.begin(), beacons.end());
    // front() and back() need at least one beacon; every caller's uploads include some.
    return "the archive holds " + std::to_string(beacons.size()) + " beacons from " + beacons.front() + " to "
        + beacons.back() + " UTC";
}

// The line each upload should have in the archive, sorted as text.
std::vector<std::string> ExpectedLines(const std::vector<StandIn::Upload>& uploads)
{
    std::vector<std::string> lines;
    for (const StandIn::Upload& upload : uploads) {
        std::string time = upload.timestamp.substr(0, 19);
        time[10] = ' ';
        // Frames are stored uppercased, so the mixed-case uploads are changed the same way. Each
        // line is time|frame|observer.
        std::string frame = upload.frame;
        for (char& c : frame)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        lines.push_back(time + "|" + frame + "|" + upload.observer);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Every line of the archive's day files, sorted as text.
std::vector<std::string> ArchiveLines(const std::string& folder)
{
    std::vector<std::string> lines;
    // A missing archive folder gives no lines, as after a refused token.
    if (!std::filesystem::exists(folder))
        return lines;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Only day files count; the state file kept beside them is skipped.
        if (!entry.path().filename().string().ends_with("_satnogs.csv"))
            continue;
        std::string content = test::ReadFile(entry.path().string());
        for (std::size_t at = 0; at < content.size();) {
            // A last line without a newline is taken whole through npos, and a trailing newline
            // adds no empty line.
            const std::size_t end = content.find('\n', at);
            lines.push_back(content.substr(at, end - at));
            at = end == std::string::npos ? content.size() : end + 1;
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

class ArchiveFetchTest : public ::testing::Test {
protected:
    struct Outcome {
        Status status;
        std::string summary;
        std::vector<std::string> said;
    };

    ArchiveFetchRequest Request(const StandIn& server, std::string token = kToken) const
    {
        // In order: server URL, satellite number, token, archive folder, and no since or until
        // limit.
        return {server.url(), "99999", std::move(token), archive, std::nullopt, std::nullopt};
    }

    Outcome Run(ArchiveFetchRequest request, const std::function<void(ArchiveFetch&)>& started = {})
    {
        // The clock and waits are the fixture's, so a test may change them before calling Run.
        ArchiveFetch fetch(std::move(request), clock, waits);
        Outcome outcome;
        bool finished = false;
        QObject::connect(&fetch, &ArchiveFetch::Said,
                         [&](const QString& line) { outcome.said.push_back(line.toStdString()); });
        QObject::connect(&fetch, &ArchiveFetch::Finished, [&](const Status& status, const QString& summary) {
            outcome.status = status;
            outcome.summary = summary.toStdString();
            finished = true;
        });
        // started runs after Start, so a test can act on a fetch in progress, as the cancel test
        // does.
        fetch.Start();
        if (started)
            started(fetch);
        // On timeout the expectation fails, and the Outcome holds whatever had arrived.
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 30000));
        return outcome;
    }

    // True when any line said so far contains text.
    static bool Said(const Outcome& outcome, const std::string& text)
    {
        return std::any_of(outcome.said.begin(), outcome.said.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    test::TempDir dir;
    // The archive folder lies inside a temporary directory, so each test starts without one.
    std::string archive = dir.File("archive");
    // The clock gives a fixed now; the resume and rerun tests move it an hour on before running
    // again.
    FixedClock clock{std::chrono::sys_days{std::chrono::year{2026} / 12 / 13}};
    // Milliseconds, so retries run fast. answer is how long one request may go unanswered, and
    // giveUp how long failures may last before the run ends.
    ArchiveFetchWaits waits{.answer = 10s, .first = 1ms, .giveUp = 60s, .longestPause = 1ms};
};

// Runs the paging test once for each way the server can point to the next page.
class ArchiveFetchPagingTest : public ArchiveFetchTest, public ::testing::WithParamInterface<StandIn::Paging> {};

TEST_P(ArchiveFetchPagingTest, FollowsThePagesToTheEndAndStoresEveryUpload)
{
    const auto uploads = Uploads(250);
    // 250 uploads at 100 a page take three requests, the last one holding 50.
    StandIn server(uploads, 100, GetParam(), kToken);
    ASSERT_TRUE(server.listening());
    const Outcome outcome = Run(Request(server));
    ASSERT_TRUE(outcome.status.ok()) << Describe(outcome.status);
    ASSERT_EQ(server.requests().size(), 3u);
    for (const auto& request : server.requests())
        EXPECT_EQ(request.authorization, QByteArray("Token ") + kToken);
    EXPECT_EQ(StandIn::Value(server.requests()[2].target, "page"), "2");
    EXPECT_EQ(ArchiveLines(archive), ExpectedLines(uploads));
    // On a first run every upload is new, so the fetched and stored counts match.
    EXPECT_EQ(outcome.summary, "fetched 250 uploads, 250 new stored; " + Holds(uploads));
}

INSTANTIATE_TEST_SUITE_P(LinkHeaderAndResultsBody, ArchiveFetchPagingTest,
                         ::testing::Values(StandIn::Paging::LinkHeader, StandIn::Paging::ResultsBody));

TEST_F(ArchiveFetchTest, AMissingOrWrongTokenIsRefusedAfterOneRequest)
{
    // An empty token and a wrong one must both be refused after the first request, with no retry.
    for (const char* token : {"", "wrong"}) {
        StandIn server(Uploads(10), 100, StandIn::Paging::LinkHeader, kToken);
        const Outcome outcome = Run(Request(server, token));
        EXPECT_FALSE(outcome.status.ok());
        EXPECT_NE(outcome.status.reason().find("the server refused the token"), std::string::npos) << token;
        EXPECT_EQ(server.requests().size(), 1u) << token;
        // With an empty token, no Authorization header is sent at all.
        EXPECT_EQ(server.requests()[0].authorization, token[0] ? QByteArray("Token ") + token : QByteArray()) << token;
        EXPECT_TRUE(ArchiveLines(archive).empty());
        // The summary must not echo the token, nor the word Token in the empty case.
        EXPECT_EQ(outcome.summary.find(token[0] ? token : "Token"), std::string::npos);
    }
}

// The token goes only to the URL given: a redirect is an answer, not a way on.
TEST_F(ArchiveFetchTest, ARedirectIsNotFollowed)
{
    StandIn server(Uploads(10), 100, StandIn::Paging::LinkHeader, kToken);
    // Every request is answered 301, with a Location on the same server, and still must not be
    // followed.
    server.SetFaults([&server](std::size_t, const QByteArray&) {
        return Fault{Fault::Kind::Status, 301, QByteArray::fromStdString("Location: " + server.url() + "?moved=1\r\n")};
    });
    const Outcome outcome = Run(Request(server));
    EXPECT_EQ(outcome.status.reason(),
              "the server answered HTTP 301 (redirects are not followed: the token goes only "
              "to the URL given); fetched 0 pages");
    EXPECT_EQ(server.requests().size(), 1u);
}

// An answer that is no list of frames would be no better when asked again.
TEST_F(ArchiveFetchTest, AnAnswerThatIsNotJsonEndsTheRunAtOnce)
{
    // A 200 answer in HTML: the run must stop after one request instead of retrying as it does
    // after a server error.
    test::HttpTestServer db([](const test::HttpTestServer::Request&) {
        return test::HttpTestServer::Answer{200, "<html><body>Maintenance</body></html>"};
    });
    ArchiveFetchRequest request{"http://127.0.0.1:" + std::to_string(db.port()) + "/api/telemetry/",
                                "99999",
                                kToken,
                                archive,
                                std::nullopt,
                                std::nullopt};
    const Outcome outcome = Run(request);
    EXPECT_EQ(outcome.status.reason(), "the server's answer is not JSON; fetched 0 pages");
    EXPECT_EQ(db.requests().size(), 1u);
}

// An archive holds one satellite's frames: another's would mix with them.
TEST_F(ArchiveFetchTest, AnArchiveOfAnotherSatelliteIsLeftAlone)
{
    StandIn server(Uploads(10), 100, StandIn::Paging::LinkHeader, kToken);
    // The first run ties the archive to satellite 99999. The run for another number is refused
    // before any request, so the server has seen only the first run's request.
    ASSERT_TRUE(Run(Request(server)).status.ok());
    auto other = Request(server);
    other.noradId = "11111";
    const Outcome outcome = Run(other);
    EXPECT_EQ(Describe(outcome.status), archive + ": holds the frames of satellite 99999, not 11111");
    EXPECT_EQ(server.requests().size(), 1u);
}

// A throttled or failing page is asked for again, and nothing is skipped.
TEST_F(ArchiveFetchTest, APauseOrAFailureAsksForTheSamePageAgain)
{
    struct Case {
        Fault fault;
        const char* said;
    };
    // Each fault hits only the second request. A Retry-After in seconds is reported as given, and
    // a far-off Retry-After date as a pause of 3600 s. A 503 or a stalled page is retried after
    // the first wait.
    const Case cases[] = {
        {{Fault::Kind::Status, 429, "Retry-After: 7\r\n"}, "the server asks for a pause of 7 s"},
        {{Fault::Kind::Status, 429, "Retry-After: Wed, 21 Oct 2099 07:28:00 GMT\r\n"}, "a pause of 3600 s"},
        {{Fault::Kind::Status, 503, ""}, "HTTP 503; asking again in 1 ms"},
        {{Fault::Kind::StallMidPage, 0, ""}, "no answer within 500 ms; asking again in 1 ms"},
    };
    // A shorter answer wait, so the stalled page times out after 500 ms.
    waits.answer = 500ms;
    for (const Case& c : cases) {
        // Each case starts from an empty archive.
        std::filesystem::remove_all(archive);
        const auto uploads = Uploads(250);
        StandIn server(uploads, 100, StandIn::Paging::LinkHeader, kToken);
        server.SetFaults([&c](std::size_t index, const QByteArray&) { return index == 1 ? c.fault : Fault{}; });
        const Outcome outcome = Run(Request(server));
        ASSERT_TRUE(outcome.status.ok()) << c.said << ": " << Describe(outcome.status);
        EXPECT_TRUE(Said(outcome, c.said)) << c.said;
        // Three pages plus the repeated second request make four.
        ASSERT_EQ(server.requests().size(), 4u) << c.said;
        // The retry asks for the failed request's target, so no page is skipped.
        EXPECT_EQ(server.requests()[2].target, server.requests()[1].target) << c.said;
        EXPECT_EQ(ArchiveLines(archive), ExpectedLines(uploads)) << c.said;
    }
}

// Waits of 1, 2, 4 and 8 ms and the 5 left of 20: six requests, then the run fails.
TEST_F(ArchiveFetchTest, AServerFailingForTheWholeWaitEndsTheRun)
{
    waits.giveUp = 20ms;
    StandIn server(Uploads(10), 100, StandIn::Paging::LinkHeader, kToken);
    // Every request fails with 502, so only the give-up wait ends the run.
    server.SetFaults([](std::size_t, const QByteArray&) { return Fault{Fault::Kind::Status, 502, ""}; });
    const Outcome outcome = Run(Request(server));
    EXPECT_FALSE(outcome.status.ok());
    EXPECT_EQ(outcome.status.reason(), "the server did not answer for 20 ms (HTTP 502); fetched 0 pages");
    EXPECT_EQ(server.requests().size(), 6u);
}

// An answer over the limit ends the run at once; the pages stored stay, and
// the next run takes up the rest of the range, then what came since.
TEST_F(ArchiveFetchTest, AnEndlessAnswerEndsTheRunAndTheNextRunFinishesTheRange)
{
    // A 256 KiB limit, which the endless second answer passes.
    waits.answerLimit = 256 * 1024;
    const auto uploads = Uploads(250);
    StandIn server(uploads, 100, StandIn::Paging::LinkHeader, kToken);
    server.SetFaults([](std::size_t index, const QByteArray&) {
        return index == 1 ? Fault{Fault::Kind::Endless, 0, ""} : Fault{};
    });
    const Outcome failed = Run(Request(server));
    ASSERT_FALSE(failed.status.ok());
    // The reason tells how far the stored page reaches: uploads[99] is the first page's oldest
    // upload.
    EXPECT_EQ(failed.status.reason(),
              "the server sent an answer longer than 256 KiB; fetched 1 page, down to " + Seconds(uploads[99])
                  + " UTC");
    EXPECT_EQ(server.requests().size(), 2u);
    const std::vector<StandIn::Upload> firstPage(uploads.begin(), uploads.begin() + 100);
    // The first page's 100 uploads stay in the archive.
    EXPECT_EQ(ArchiveLines(archive), ExpectedLines(firstPage));

    // Newer uploads came meanwhile.
    auto more = Uploads(20, std::chrono::sys_days{std::chrono::year{2026} / 12 / 12} + 9h);
    more.insert(more.end(), uploads.begin(), uploads.end());
    server.SetUploads(more);
    server.SetFaults({});
    // An hour later, so the resumed run's newer range ends an hour after the first run's now.
    clock.Set(clock.Now() + 1h);
    const Outcome resumed = Run(Request(server));
    ASSERT_TRUE(resumed.status.ok()) << Describe(resumed.status);
    EXPECT_EQ(ArchiveLines(archive), ExpectedLines(more));
    // The rest of the first range, from below the last page stored ...
    const QByteArray& rest = server.requests()[2].target;
    // The rest of the old range has no start.
    EXPECT_EQ(StandIn::Value(rest, "start"), "");
    // The end is the oldest stored time floored to the second plus one second, so the range still
    // covers that second.
    std::string justBelow = FormatTimestamp(
        std::chrono::floor<std::chrono::seconds>(*ParseUtcTime(Seconds(uploads[99]))) + std::chrono::seconds{1});
    justBelow[10] = 'T';
    EXPECT_EQ(StandIn::Value(rest, "end"), justBelow + "Z");
    // ... then from the newest frame the first run stored up to now.
    const QByteArray& newer = server.requests().back().target;
    // The newer range starts at the newest upload already stored.
    EXPECT_EQ(StandIn::Value(newer, "start"), uploads[0].timestamp);
    EXPECT_EQ(StandIn::Value(newer, "end"), "2026-12-13T01:00:00Z");
}

// A page that cannot be taken in whole (here a day "file" that is a folder)
// ends the run without moving the range past it: the next run asks again.
TEST_F(ArchiveFetchTest, APageNotTakenInIsFetchedAgainByTheNextRun)
{
    const auto uploads = Uploads(250);
    // The second page reaches back into 2026-12-11.
    ASSERT_EQ(uploads[100].timestamp.substr(0, 10), "2026-12-12");
    // Uploads 100 to 199 form the second page. Its oldest falls on the day before, whose day file
    // is blocked by a folder of that name.
    ASSERT_EQ(uploads[199].timestamp.substr(0, 10), "2026-12-11");
    const std::string blocked = archive + "/2026-12-11_satnogs.csv";
    std::filesystem::create_directories(blocked);
    StandIn server(uploads, 100, StandIn::Paging::LinkHeader, kToken);
    const Outcome failed = Run(Request(server));
    EXPECT_FALSE(failed.status.ok());
    // The failure names the blocked day file as its subject.
    EXPECT_EQ(failed.status.subject(), blocked);
    // The run stops at the second page and never asks for the third.
    EXPECT_EQ(server.requests().size(), 2u);

    std::filesystem::remove(blocked);
    // With the block gone, the next run asks for the second page again, so the archive ends up
    // whole.
    const Outcome resumed = Run(Request(server));
    ASSERT_TRUE(resumed.status.ok()) << Describe(resumed.status);
    EXPECT_EQ(ArchiveLines(archive), ExpectedLines(uploads));
}

// A second run against the same server fetches from the newest frame on,
// finds nothing new and leaves every file as it was.
TEST_F(ArchiveFetchTest, ASecondRunWithNothingNewChangesNoFile)
{
    const auto uploads = Uploads(250);
    StandIn server(uploads, 100, StandIn::Paging::ResultsBody, kToken);
    ASSERT_TRUE(Run(Request(server)).status.ok());
    std::map<std::string, std::string> before;
    // File times are set 400 days back, so any rewrite, even of the same bytes, would show as a
    // changed time.
    const auto old = std::filesystem::file_time_type::clock::now() - 24h * 400;
    for (const auto& entry : std::filesystem::directory_iterator(archive)) {
        before[entry.path().string()] = test::ReadFile(entry.path().string());
        std::filesystem::last_write_time(entry.path(), old);
    }
    ASSERT_EQ(before.size(), 3u);  // two days and the state
    const std::size_t firstRun = server.requests().size();
    // An hour on, so the second run's range is not empty.
    clock.Set(clock.Now() + 1h);
    const Outcome again = Run(Request(server));
    ASSERT_TRUE(again.status.ok()) << Describe(again.status);
    // The second run starts at the newest stored upload's time.
    EXPECT_EQ(StandIn::Value(server.requests()[firstRun].target, "start"), uploads[0].timestamp);
    // Uploads 0 and 1 share the newest time, so asking from it returns those two again, both
    // already stored.
    EXPECT_EQ(again.summary.substr(0, again.summary.find(';')), "fetched 2 uploads, 0 new stored");
    std::map<std::string, std::string> after;
    for (const auto& entry : std::filesystem::directory_iterator(archive)) {
        after[entry.path().string()] = test::ReadFile(entry.path().string());
        EXPECT_EQ(std::filesystem::last_write_time(entry.path()), old) << entry.path();
    }
    EXPECT_EQ(after, before);
}

TEST_F(ArchiveFetchTest, SinceAndUntilAreTheRequestsStartAndEnd)
{
    // Thirty uploads span 14 × 7 = 98 s, within one page.
    StandIn server(Uploads(30), 100, StandIn::Paging::LinkHeader, kToken);
    auto request = Request(server);
    request.since = *ParseUtcTime("2026-12-12 00:05:00");
    request.until = *ParseUtcTime("2026-12-12 00:08:30.250");
    const Outcome outcome = Run(request);
    ASSERT_TRUE(outcome.status.ok()) << Describe(outcome.status);
    ASSERT_EQ(server.requests().size(), 1u);
    const QByteArray& target = server.requests()[0].target;
    EXPECT_EQ(StandIn::Value(target, "satellite"), "99999");
    EXPECT_EQ(StandIn::Value(target, "start"), "2026-12-12T00:05:00Z");
    // until, which has milliseconds, is sent as the end rounded up to the next whole second.
    EXPECT_EQ(StandIn::Value(target, "end"), "2026-12-12T00:08:31Z");
}

TEST_F(ArchiveFetchTest, UnusableEntriesAreSkippedAndCounted)
{
    auto uploads = Uploads(6);
    // Three uploads are spoiled: a frame with a non-hex digit, an observer holding the archive's |
    // separator, and a time without T.
    uploads[1].frame = "0G";
    uploads[2].observer = "A|B";
    uploads[3].timestamp = "2026-12-12 00:09:53";  // no "T"

    StandIn server(uploads, 100, StandIn::Paging::LinkHeader, kToken);
    const Outcome outcome = Run(Request(server));
    ASSERT_TRUE(outcome.status.ok()) << Describe(outcome.status);
    // Only uploads 0, 4 and 5 remain, and the summary counts the three skipped.
    EXPECT_EQ(outcome.summary.substr(0, outcome.summary.find(';')),
              "fetched 3 uploads (3 entries without a usable time, frame or observer skipped), 3 new stored");
    EXPECT_EQ(ArchiveLines(archive), ExpectedLines({uploads[0], uploads[4], uploads[5]}));
}

// The token goes only to the server the operator named.
TEST_F(ArchiveFetchTest, ANextPageOnAnotherServerIsNotAskedFor)
{
    test::HttpTestServer elsewhere([](const test::HttpTestServer::Request&) {
        return test::HttpTestServer::Answer{200, "[]"};
    });
    const std::string elsewhereUrl = "http://127.0.0.1:" + std::to_string(elsewhere.port()) + "/api/telemetry/";
    // A next page on another port and one over https both count as another server.
    for (const std::string& next : {elsewhereUrl, std::string("https://127.0.0.1:1/api/telemetry/")}) {
        test::HttpTestServer db([&next](const test::HttpTestServer::Request&) {
            // One upload, with a Link header naming the other server's page 2 as next.
            return test::HttpTestServer::Answer{
                200,
                R"([{"timestamp": "2026-12-12T08:00:00Z", "frame": "AA", "observer": "A-JN49"}])",
                {{"Link", QByteArray::fromStdString("<" + next + "?page=2>; rel=\"next\"")}}};
        });
        ArchiveFetchRequest request{"http://127.0.0.1:" + std::to_string(db.port()) + "/api/telemetry/",
                                    "99999",
                                    kToken,
                                    archive,
                                    std::nullopt,
                                    std::nullopt};
        const Outcome outcome = Run(request);
        EXPECT_FALSE(outcome.status.ok());
        EXPECT_NE(outcome.status.reason().find("the server's next page is on another server"), std::string::npos)
            << next;
        // The named server is asked once, and the other server never.
        EXPECT_EQ(db.requests().size(), 1u);
        EXPECT_EQ(elsewhere.requests().size(), 0u);
        // The page that came is kept.
        EXPECT_EQ(ArchiveLines(archive), std::vector<std::string>{"2026-12-12 08:00:00|AA|A-JN49"});
    }
}

TEST_F(ArchiveFetchTest, CancelStopsAskingAndKeepsWhatWasStored)
{
    const auto uploads = Uploads(250);
    StandIn server(uploads, 100, StandIn::Paging::LinkHeader, kToken);
    // The second request is never answered, so the fetch waits until it is cancelled.
    server.SetFaults([](std::size_t index, const QByteArray&) {
        return index == 1 ? Fault{Fault::Kind::Silence, 0, ""} : Fault{};
    });
    const Outcome outcome = Run(Request(server), [&server](ArchiveFetch& fetch) {
        // Cancels once the second request has reached the server.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 2; }, 10000));
        fetch.Cancel();
    });
    EXPECT_FALSE(outcome.status.ok());
    EXPECT_NE(outcome.status.reason().find("stopped before the range was fetched whole"), std::string::npos);
    EXPECT_EQ(server.requests().size(), 2u);
    // Only the first page, stored before the silence, remains.
    EXPECT_EQ(ArchiveLines(archive), ExpectedLines({uploads.begin(), uploads.begin() + 100}));
}

}  // namespace
}  // namespace orva
