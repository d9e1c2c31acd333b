/*
 * Tests the SatNOGS DB client's pure parts, with no network involved. ReadSatnogsDbPage turns a
 * response body into uploads (time, upper-case frame hex, observer), a count of skipped items and
 * an optional next-page URL. NextLink reads a Link header, and SatnogsDbQueryUrl builds the query
 * URL. SatnogsDbRequest attaches the token, and JudgeSatnogsDbStatus maps an HTTP status to a
 * verdict. The helpers At, Item and List build the expected times and the JSON inputs.
 */
#include <gtest/gtest.h>

#include <string>

#include "station/satnogs_db_page.h"

namespace orva {
namespace {

// The expected time is written in the log's "YYYY-MM-DD hh:mm:ss[.mmm]" form and read by
// ParseUtcTime, so the text must be one that parser accepts.
UtcMilliseconds At(const char* text) { return *ParseUtcTime(text); }

// The values are pasted into the JSON without escaping, so callers pass only text with no quotes
// or backslashes. The extra sat_id and station_id fields show the reader ignores fields it does
// not use.
std::string Item(const std::string& timestamp, const std::string& frame, const std::string& observer)
{
    return R"({"sat_id": "X", "timestamp": ")" + timestamp + R"(", "frame": ")" + frame + R"(", "observer": ")"
        + observer + R"(", "station_id": 7})";
}

// "[items]", appended piece by piece: GCC 12 warns (-Wrestrict) of a
// false overlap in "[" + std::string.
std::string List(const std::string& items)
{
    std::string list = "[";
    list += items;
    list += ']';
    return list;
}

TEST(SatnogsDbPage, ReadsAListOrAResultsObject)
{
    // The second item shows more than the first: a "+00:00" offset, a half-second fraction, and
    // lower-case hex "0aff" that must come back as "0AFF".
    const std::string items = List(Item("2026-12-12T08:00:05Z", "0aff", "DL1ABC-JN49") + ","
                                   + Item("2026-12-12T08:00:01.5+00:00", "AA", "OK2XYZ-JN79"));
    struct Case {
        std::string body;
        std::optional<std::string> next;
    };
    // Three shapes give the same two uploads: a bare array, a results object whose next is null,
    // and a results object whose next URL is copied into page->next.
    const Case cases[] = {
        {items, std::nullopt},
        {R"({"count": 2, "next": null, "previous": null, "results": )" + items + "}", std::nullopt},
        {R"({"next": "https://db.example/api/telemetry/?cursor=abc", "results": )" + items + "}",
         "https://db.example/api/telemetry/?cursor=abc"},
    };
    for (const Case& c : cases) {
        const auto page = ReadSatnogsDbPage(c.body);
        ASSERT_TRUE(page.ok()) << c.body;
        ASSERT_EQ(page->uploads.size(), 2u);
        EXPECT_EQ(page->uploads[0].time, At("2026-12-12 08:00:05"));
        EXPECT_EQ(page->uploads[0].frameHex, "0AFF");
        EXPECT_EQ(page->uploads[0].observer, "DL1ABC-JN49");
        // The fraction ".5" becomes 500 ms.
        EXPECT_EQ(page->uploads[1].time, At("2026-12-12 08:00:01.500"));
        EXPECT_EQ(page->skipped, 0);
        EXPECT_EQ(page->next, c.next);
    }
}

TEST(SatnogsDbPage, TakesEveryTimeTheDbWrites)
{
    // Both "Z" and "+00:00" are accepted. Fractions of any length are kept to milliseconds: ".1"
    // gives .100, and ".123456789" gives .123.
    const std::pair<const char*, const char*> cases[] = {
        {"2026-12-12T08:00:05Z", "2026-12-12 08:00:05"},
        {"2026-12-12T08:00:05+00:00", "2026-12-12 08:00:05"},
        {"2026-12-12T08:00:05.1Z", "2026-12-12 08:00:05.100"},
        {"2026-12-12T08:00:05.123456789Z", "2026-12-12 08:00:05.123"},
        {"2026-12-12T08:00:05.123456+00:00", "2026-12-12 08:00:05.123"},
    };
    for (const auto& [timestamp, expected] : cases) {
        const auto page = ReadSatnogsDbPage(List(Item(timestamp, "AA", "A-JN49")));
        ASSERT_TRUE(page.ok());
        ASSERT_EQ(page->uploads.size(), 1u) << timestamp;
        EXPECT_EQ(page->uploads[0].time, At(expected)) << timestamp;
    }
}

TEST(SatnogsDbPage, SkipsAndCountsWhatIsNoUpload)
{
    const std::string good = Item("2026-12-12T08:00:05Z", "AA", "A-JN49");
    // Each item fails on one thing: a missing observer, frame or timestamp; a null or numeric
    // frame; odd-length, non-hex or empty hex; an empty observer or one holding '|'; a space
    // instead of 'T'; hour 25; a non-zero offset; or an item that is not an object.
    const std::string bad[] = {
        R"({"timestamp": "2026-12-12T08:00:05Z", "frame": "AA"})",
        R"({"timestamp": "2026-12-12T08:00:05Z", "observer": "A-JN49"})",
        R"({"frame": "AA", "observer": "A-JN49"})",
        R"({"timestamp": "2026-12-12T08:00:05Z", "frame": null, "observer": "A-JN49"})",
        R"({"timestamp": "2026-12-12T08:00:05Z", "frame": 170, "observer": "A-JN49"})",
        Item("2026-12-12T08:00:05Z", "AAA", "A-JN49"),
        Item("2026-12-12T08:00:05Z", "AG", "A-JN49"),
        Item("2026-12-12T08:00:05Z", "", "A-JN49"),
        Item("2026-12-12T08:00:05Z", "AA", ""),
        Item("2026-12-12T08:00:05Z", "AA", "A|B"),
        Item("2026-12-12 08:00:05", "AA", "A-JN49"),
        Item("2026-12-12T25:00:05Z", "AA", "A-JN49"),
        Item("2026-12-12T08:00:05+02:00", "AA", "A-JN49"),
        R"("2026-12-12T08:00:05Z")",
    };
    for (const std::string& item : bad) {
        // The bad item sits between two good ones, so skipping it must neither stop the read nor
        // fail the page: two uploads and one skip.
        const auto page = ReadSatnogsDbPage(List(good + "," + item + "," + good));
        ASSERT_TRUE(page.ok()) << item;
        EXPECT_EQ(page->uploads.size(), 2u) << item;
        EXPECT_EQ(page->skipped, 1) << item;
    }
}

TEST(SatnogsDbPage, AnAnswerOfAnotherKindIsAFailure)
{
    // An HTML page, an empty or truncated body, an object without results, results that are not an
    // array, or a bare number makes the whole page fail instead of giving zero uploads.
    for (const char* body : {"<html>Bad gateway</html>", "", "[{\"timestamp\": ", R"({"detail": "Not found."})",
                             R"({"results": {"frame": "AA"}})", "42"})
        EXPECT_FALSE(ReadSatnogsDbPage(body).ok()) << body;
}

TEST(SatnogsDbPage, TheNextLinkIsTheOneMarkedNext)
{
    // Only a link whose rel holds the token "next" is chosen. The token may be quoted or unquoted,
    // have no spaces around it, carry an upper-case REL, or sit in a space-separated list. A comma
    // inside a quoted title does not split links, and "nextish" does not count.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {R"(<https://db.example/t/?page=2>; rel="next")", "https://db.example/t/?page=2"},
        {R"(<https://db.example/t/?page=1>; rel="prev", <https://db.example/t/?page=3>; rel="next")",
         "https://db.example/t/?page=3"},
        {R"(<https://db.example/t/?page=3>; rel=next)", "https://db.example/t/?page=3"},
        {R"(<https://db.example/t/?page=3>;rel="next",<https://db.example/t/?page=1>;rel="prev")",
         "https://db.example/t/?page=3"},
        {R"(<https://db.example/t/?page=3>; title="a, b"; REL="next last")", "https://db.example/t/?page=3"},
        {R"(<https://db.example/t/?page=1>; rel="prev")", std::nullopt},
        {R"(<https://db.example/t/?page=1>; rel="nextish")", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [header, expected] : cases)
        EXPECT_EQ(NextLink(header), expected) << header;
}

TEST(SatnogsDbPage, TheQueryNamesTheSatelliteAndTheRangeInWholeSeconds)
{
    // The first parameter follows '?', or '&' when the base already has a query. Start is rounded
    // down and end up to whole seconds, so 08:00:00.900 gives 08:00:00 and 09:00:00.001 gives
    // 09:00:01.
    const std::string url = "https://db.example/api/telemetry/";
    EXPECT_EQ(SatnogsDbQueryUrl(url, "99999", std::nullopt, std::nullopt), url + "?satellite=99999");
    // "2026-12-13" with no time parses as midnight.
    EXPECT_EQ(SatnogsDbQueryUrl(url, "99999", At("2026-12-12 08:00:00"), At("2026-12-13")),
              url + "?satellite=99999&start=2026-12-12T08:00:00Z&end=2026-12-13T00:00:00Z");
    // The range takes in the seconds of its ends.
    EXPECT_EQ(SatnogsDbQueryUrl(url + "?format=json", "7", At("2026-12-12 08:00:00.900"),
                                At("2026-12-12 09:00:00.001")),
              url + "?format=json&satellite=7&start=2026-12-12T08:00:00Z&end=2026-12-12T09:00:01Z");
}

TEST(SatnogsDbPage, TheTokenGoesInTheAuthorizationHeader)
{
    // An empty token must leave out the Authorization header entirely, not send an empty "Token ".
    const HttpRequest request = SatnogsDbRequest("https://db.example/", "abc");
    EXPECT_EQ(request.method, "GET");
    EXPECT_NE(std::find(request.headers.begin(), request.headers.end(),
                        std::pair<std::string, std::string>{"Authorization", "Token abc"}),
              request.headers.end());
    const HttpRequest without = SatnogsDbRequest("https://db.example/", "");
    for (const auto& [name, value] : without.headers)
        EXPECT_NE(name, "Authorization");
}

TEST(SatnogsDbPage, StatusesAreJudged)
{
    // 401 and 403 give Refused and 429 gives Pause. The 5xx codes and 0, which is no HTTP status,
    // give Retry. 404 and the redirect 301 give Fail.
    const std::pair<int, SatnogsDbVerdict> cases[] = {
        {200, SatnogsDbVerdict::Use},   {401, SatnogsDbVerdict::Refused}, {403, SatnogsDbVerdict::Refused},
        {429, SatnogsDbVerdict::Pause}, {500, SatnogsDbVerdict::Retry},   {503, SatnogsDbVerdict::Retry},
        {0, SatnogsDbVerdict::Retry},   {404, SatnogsDbVerdict::Fail},    {301, SatnogsDbVerdict::Fail},
    };
    for (const auto& [status, verdict] : cases)
        EXPECT_EQ(JudgeSatnogsDbStatus(status), verdict) << status;
}

}  // namespace
}  // namespace orva
