/*
 * Checks the --serve, --speed and --loop options of orva-decode: that the usage text carries their
 * lines, and that ParseDecodeOptions fills options.serve with the host, port, speed and loop
 * given. It also checks that wrong values and combinations are refused both by the parser and,
 * through RunCli, by the command itself with exit status 2.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/decode_options.h"
#include "tests/support/run_cli.h"

namespace orva {
namespace {

// Each option of the replay server has its line in --help, and the
// command its usage line.
TEST(ServeOptions, EveryOptionIsInTheHelp)
{
    const std::string help = kDecodeUsage;
    // Each expected piece begins with a newline, so it must start a line of the help.
    for (const char* line : {"\n  or:  orva-decode --serve [HOST:]PORT [--speed X] [--loop] FILE...\n",
                             "\n  --serve PORT, --serve HOST:PORT\n",
                             "\n  --speed X, --loop   with --serve:", "\n                      --loop: "})
        EXPECT_NE(help.find(line), std::string::npos) << line;
}

struct ServeCase {
    std::vector<std::string> args;
    std::string host;
    int port;
    double speed;
    bool loop;
};

class ServeOptionsAccepted : public ::testing::TestWithParam<ServeCase> {};

TEST_P(ServeOptionsAccepted, AsGiven)
{
    const ServeCase& c = GetParam();
    const ParsedOptions parsed = ParseDecodeOptions(c.args);
    ASSERT_EQ(parsed.error, "");
    ASSERT_TRUE(parsed.options.serve.has_value());
    EXPECT_EQ(parsed.options.serve->host, c.host);
    EXPECT_EQ(parsed.options.serve->port, c.port);
    // Compared exactly, which holds as 1, 60, 0.5 and 1e3 are all exact doubles.
    EXPECT_EQ(parsed.options.serve->speed, c.speed);
    EXPECT_EQ(parsed.options.serve->loop, c.loop);
    // With --serve no receiver is set up.
    EXPECT_FALSE(parsed.options.receiver.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ServeOptionsAccepted,
    ::testing::Values(
        ServeCase{{"--serve", "8001", "a.kss"}, "", 8001, 1, false},
        ServeCase{{"--serve", "0.0.0.0:8001", "--speed", "60", "--loop", "a.kss"}, "0.0.0.0", 8001, 60, true},
        ServeCase{{"--serve=[::1]:0", "--speed=0.5", "a.kss", "b.csv"}, "::1", 0, 0.5, false},
        ServeCase{{"--loop", "--speed", "1e3", "--serve", "localhost:65535"}, "localhost", 65535, 1000, true}));

struct RefusedCase {
    std::vector<std::string> args;
    std::string error;  // the start of the message
};

class ServeOptionsRefused : public ::testing::TestWithParam<RefusedCase> {};

// A usage error, exit status 2, like any other bad option.
TEST_P(ServeOptionsRefused, WithAMessageAndStatusTwo)
{
    const RefusedCase& c = GetParam();
    const ParsedOptions parsed = ParseDecodeOptions(c.args);
    // The parser's error must begin with the expected text; the running command need only hold it
    // somewhere in its error output.
    EXPECT_EQ(parsed.error.substr(0, c.error.size()), c.error) << parsed.error;
    const test::CliResult r = test::RunCli(c.args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
}

const std::string kSpeed = "--speed needs a number above 0";
const std::string kServe = "--serve needs [HOST:]PORT";

INSTANTIATE_TEST_SUITE_P(
    Table, ServeOptionsRefused,
    ::testing::Values(
        RefusedCase{{"--serve", "8001", "--speed", "0", "a.kss"}, kSpeed + " (60 plays"},
        RefusedCase{{"--serve", "8001", "--speed", "-2", "a.kss"}, kSpeed},
        RefusedCase{{"--serve", "8001", "--speed", "nan", "a.kss"}, kSpeed},
        RefusedCase{{"--serve", "8001", "--speed", "NaN", "a.kss"}, kSpeed},
        RefusedCase{{"--serve", "8001", "--speed", "inf", "a.kss"}, kSpeed},
        RefusedCase{{"--serve", "8001", "--speed", "2x", "a.kss"}, kSpeed},
        RefusedCase{{"--serve", "8001", "--speed=", "a.kss"}, kSpeed},
        RefusedCase{{"--serve", "65536", "a.kss"}, kServe}, RefusedCase{{"--serve", "eight", "a.kss"}, kServe},
        RefusedCase{{"--serve", "::1:8001", "a.kss"}, kServe}, RefusedCase{{"--serve", ":8001", "a.kss"}, kServe},
        RefusedCase{{"--speed", "2", "a.kss"}, "--speed and --loop only go with --serve"},
        RefusedCase{{"--loop", "a.kss"}, "--speed and --loop only go with --serve"},
        RefusedCase{{"--serve", "8001", "--connect", "localhost:8001"}, "--serve and --connect exclude each other"},
        RefusedCase{{"--serve", "8001", "--csv", "out.csv", "a.kss"}, "--serve plays FILEs back"},
        RefusedCase{{"--serve", "8001", "--log-dir", "logs", "a.kss"}, "--log-dir and --reconnect"}));

}  // namespace
}  // namespace orva
