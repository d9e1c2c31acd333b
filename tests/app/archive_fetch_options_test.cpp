/*
 * Tests for the options that fetch a SatNOGS telemetry archive, run both through
 * ParseDecodeOptions and through the whole program via RunCli. Each case starts from the base
 * arguments in kFetch and adds what it tests. The checks cover the ArchiveFetchRequest fields the
 * parser fills, how --until widens the time it is given to the end of the day, minute, second or
 * millisecond it names, the usage errors with exit status 2, and the lines that --help must print.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/decode_options.h"
#include "tests/support/run_cli.h"

namespace orva {
namespace {

// The smallest complete fetch: a URL, a NORAD id and an archive folder. The usage cases below show
// that --satnogs-db needs the other two.
const std::vector<std::string> kFetch = {"--satnogs-db", "https://db.satnogs.org/api/telemetry/",
                                         "--norad-id",   "99999",
                                         "--archive",    "/tmp/archive"};

// Copies kFetch before appending, so each case starts from the same valid base and no case changes
// it for the next.
std::vector<std::string> FetchWith(std::vector<std::string> more)
{
    std::vector<std::string> args = kFetch;
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Turns a UTC time text into UtcMilliseconds so that expected values are written as readable
// times; every text passed here is one that parses.
UtcMilliseconds At(const char* text) { return *ParseUtcTime(text); }

TEST(ArchiveFetchOptions, MakeTheRequest)
{
    // The token comes from the command line here, and --since is given without --until.
    const ParsedOptions parsed = ParseDecodeOptions(FetchWith({"--since", "2026-12-01", "--satnogs-token", "T0K"}));
    ASSERT_EQ(parsed.error, "");
    ASSERT_TRUE(parsed.options.fetch);
    const ArchiveFetchRequest& request = *parsed.options.fetch;
    EXPECT_EQ(request.url, "https://db.satnogs.org/api/telemetry/");
    EXPECT_EQ(request.noradId, "99999");
    EXPECT_EQ(request.archive, "/tmp/archive");
    EXPECT_EQ(request.token, "T0K");
    EXPECT_EQ(request.since, At("2026-12-01"));
    // With no --until, the request has no end time.
    EXPECT_EQ(request.until, std::nullopt);
}

// --until takes in the whole day, minute or second it names, as --to does.
TEST(ArchiveFetchOptions, SinceAndUntilTakeTheFormsOfFromAndTo)
{
    // Each pair is a text given to --until and the first instant after the span it names: the day
    // 2026-12-12 ends at 2026-12-13 00:00:00, and 08:00 ends at 08:01:00.
    const std::pair<const char*, const char*> untils[] = {
        {"2026-12-12", "2026-12-13 00:00:00"},
        {"2026-12-12 08:00", "2026-12-12 08:01:00"},
        {"2026-12-12T08:00:05Z", "2026-12-12 08:00:06"},
        {"2026-12-12 08:00:05.123 UTC", "2026-12-12 08:00:05.124"},
    };
    for (const auto& [given, end] : untils) {
        const ParsedOptions parsed = ParseDecodeOptions(FetchWith({"--until", given}));
        ASSERT_EQ(parsed.error, "") << given;
        EXPECT_EQ(parsed.options.fetch->until, At(end)) << given;
    }
    // --since is the start instant and is not widened: ".5" reads as 500 ms.
    const ParsedOptions since = ParseDecodeOptions(FetchWith({"--since", "2026-12-12T08:00:05.5Z"}));
    ASSERT_EQ(since.error, "");
    EXPECT_EQ(since.options.fetch->since, At("2026-12-12 08:00:05.500"));
}

TEST(ArchiveFetchOptions, UsageErrors)
{
    // Each case pairs arguments with a fragment of the message it must give. The "it takes no
    // FILE" cases show that an input file, a --csv output and --connect are all refused beside a
    // fetch.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--satnogs-db", "db.satnogs.org", "--norad-id", "1", "--archive", "a"}, "--satnogs-db needs an http://"},
        {{"--satnogs-db", "https://db.example/", "--archive", "a"}, "--satnogs-db needs --norad-id and --archive"},
        {{"--satnogs-db", "https://db.example/", "--norad-id", "1"}, "--satnogs-db needs --norad-id and --archive"},
        {FetchWith({"day.kss"}), "it takes no FILE"},
        {FetchWith({"--csv", "out.csv"}), "it takes no FILE"},
        {FetchWith({"--connect", "localhost:8001"}), "it takes no FILE"},
        {FetchWith({"--since", "2026-12-12", "--until", "2026-12-11"}), "--until is before --since"},
        {FetchWith({"--since", "yesterday"}), "--since needs a UTC time"},
        {FetchWith({"--satnogs-token", ""}), "--satnogs-token needs a token"},
        {{"--archive", "a", "day.kss"}, "only go with --satnogs-db"},
        {{"--since", "2026-12-12", "day.kss"}, "only go with --satnogs-db"},
    };
    for (const auto& [args, error] : cases) {
        const ParsedOptions parsed = ParseDecodeOptions(args);
        // The message only has to contain the fragment, and the actual message is printed when it
        // does not.
        EXPECT_NE(parsed.error.find(error), std::string::npos) << error << " / " << parsed.error;
        // The same arguments also end the whole program with usage status 2.
        EXPECT_EQ(test::RunCli(args).status, 2) << error;
    }
}

TEST(ArchiveFetchOptions, HelpNamesThem)
{
    const std::string help = test::RunCli({"--help"}).out;
    // The leading "\n  " makes sure each option starts its own line with a two-space indent, and
    // the trailing space or newline makes sure the match is not just the start of a longer option
    // name.
    for (const char* line : {"\n  --satnogs-db URL ", "\n  --archive DIR ", "\n  --since TIME, --until TIME\n",
                             "\n  --satnogs-token T ", "ORVA_SATNOGS_TOKEN", "https://db.satnogs.org/api/telemetry/",
                             "orva-decode --satnogs-db URL --norad-id N --archive DIR"})
        EXPECT_NE(help.find(line), std::string::npos) << line;
}

}  // namespace
}  // namespace orva
