#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "app/decode_cli.h"
#include "examples/sample_data.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

namespace orva {
namespace {

using test::CliResult;
using test::RunCli;

// No control byte but the line breaks. (Printable UTF-8 may pass: the
// escaping of the rest is checked where it is done.)
bool Printable(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '\n' || (byte >= 0x20 && byte != 0x7f);
    });
}

class DecodeCliIoTest : public ::testing::Test {
protected:
    DecodeCliIoTest()
    {
        samples::SampleShape shape;
        shape.frames = 6;  // at 08:14:05, :15, :25, :35, :45 and :55, and a fraction
        kiss = dir.Write("2026-12-12_orva.kss", samples::SampleKissLog(shape));
    }

    test::TempDir dir;
    std::string kiss;
};

// A KISS log given as the limits file: its bytes stay off the terminal and
// it is told in a screenful.
TEST_F(DecodeCliIoTest, ALimitsFileOfBytesIsQuotedEscapedAndShort)
{
    std::string log;
    for (int copy = 0; copy < 40; ++copy)
        log += samples::SampleKissLog({});
    log += "\x1b]0;owned\x07\x1b[2J = 1, 2, 3, 4\n";
    const std::string binary = dir.Write("limits\x1b[31m.kss", log);
    const CliResult r = RunCli({"--limits", binary, kiss});
    EXPECT_TRUE(Printable(r.err)) << r.err;
    const auto lines = std::count(r.err.begin(), r.err.end(), '\n');
    EXPECT_LE(lines, 23) << r.err;
    EXPECT_NE(r.err.find("more\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("limits\\x1b[31m.kss"), std::string::npos) << r.err;
    std::istringstream in(r.err);
    for (std::string line; std::getline(in, line);)
        EXPECT_LT(line.size(), 4 * 200 + 200u) << line;
}

TEST_F(DecodeCliIoTest, ArgumentsAreQuotedEscaped)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--from", "\x1b[2J", kiss},
                                                 {"--record",
                                                  "\x9b"
                                                  "31m",
                                                  "--tlm", dir.File("x.tlm"), kiss},
                                                 {"--bogus\x1b[2J", kiss}}) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(Printable(r.err)) << r.err;
        EXPECT_TRUE(r.err.find("\\x1b[2J") != std::string::npos || r.err.find("\\x9b31m") != std::string::npos)
            << r.err;
    }
}

// A SatNOGS export's time texts are input too: the summary quotes them.
TEST_F(DecodeCliIoTest, TheSummaryQuotesTheTimesEscaped)
{
    samples::SampleShape shape;
    shape.frames = 2;
    std::string csv;
    std::istringstream lines(samples::SampleSatnogsExport(shape));
    for (std::string line; std::getline(lines, line);)
        csv += "\x1b]0;owned\x07" + std::string(300, '\x1b') + line + "\n";
    const CliResult r = RunCli({dir.Write("export.csv", csv)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("records:   2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\\x1b]0;owned\\x07"), std::string::npos) << r.out;
    EXPECT_TRUE(Printable(r.out)) << r.out;
    EXPECT_LT(r.out.size(), 2000u) << r.out;
}

// --from and --to take what the go-to box takes, which is every form the
// program writes a time in.
TEST_F(DecodeCliIoTest, FromAndToTakeEveryFormOfTime)
{
    struct Case {
        std::string from, to;
        int records;
    };
    const std::vector<Case> cases = {
        {"2026-12-12T08:14:15Z", "2026-12-12T08:14:45Z", 4},  // the seconds named in whole
        {"2026-12-12T08:14:15+00:00", "2026-12-12T08:14:45+00:00", 4},
        {"2026-12-12T08:14:15", "2026-12-12T08:14:45", 4},
        {"2026-12-12 08:14:15 UTC", "2026-12-12 08:14:45 UTC", 4},  // as the summary writes it
        {"2026-12-12T08:14:15.000Z", "2026-12-12T08:14:45.000Z", 3},  // the millisecond: :45.xxx is after
        {"2026-12-12 08:14:15.000 UTC", "2026-12-12 08:14:45.000 UTC", 3},
        {"2026-12-12T08:14Z", "2026-12-12 08:14 UTC", 6},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli({"--from", c.from, "--to", c.to, "--csv", dir.File("range.csv"), kiss});
        ASSERT_EQ(r.status, 0) << c.from << ' ' << r.err;
        const std::string csv = test::ReadFile(dir.File("range.csv"));
        EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), c.records + 1) << c.from << " to " << c.to;
    }
    for (const char* wrong : {"2026-12-12T08:14:15+01:00", "2026-12-12T08:14:15ZZ", "2026-12-12 UTC UTC"})
        EXPECT_EQ(RunCli({"--from", wrong, kiss}).status, 2) << wrong;
}

// "-" is standard output for every output; the same bytes as in a file.
TEST_F(DecodeCliIoTest, ADashIsStandardOutputForEveryOutput)
{
    const std::string limits = dir.Write("limits.ini", "Bus Voltage = 7.0, 7.4, 8.4, 8.6\n");
    const test::WorkingDirectory here(dir.path());
    for (const std::string option : {"--csv", "--tlm", "--mag", "--jsonl", "--table", "--passes-csv", "--frame-log"}) {
        const std::string file = dir.File("out" + option.substr(2));
        ASSERT_EQ(RunCli({option, file, "--limits", limits, kiss}).status, 0) << option;
        const CliResult r = RunCli({option, "-", "--limits", limits, kiss});
        ASSERT_EQ(r.status, 0) << option << ": " << r.err;
        EXPECT_EQ(r.out, test::ReadFile(file)) << option;
        EXPECT_FALSE(r.out.empty()) << option;
        EXPECT_FALSE(std::filesystem::exists(dir.File("-"))) << option;
    }
    // One standard output: for one output, and not beside --stats or --passes.
    EXPECT_EQ(RunCli({"--csv", "-", "--table", "-", kiss}).status, 2);
    EXPECT_EQ(RunCli({"--csv", "-", "--stats", kiss}).status, 2);
    EXPECT_EQ(RunCli({"--table", "-", "--passes", kiss}).status, 2);
    // A run that fails writes nothing there either.
    const CliResult failed = RunCli({"--csv", "-", kiss, dir.File("missing.kss")});
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.out.empty());
}

TEST_F(DecodeCliIoTest, AnOutputInAMissingFolderSaysSo)
{
    const std::string missing = dir.File("no/such/x.csv");
    const CliResult r = RunCli({"--csv", missing, kiss});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "orva-decode: " + missing + ": could not be written: the folder " + dir.File("no/such")
                  + " does not exist\n");
}

}  // namespace
}  // namespace orva
