#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "app/decode_options.h"
#include "examples/sample_data.h"
#include "export/export_formats.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

namespace orva {
namespace {

long Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// Every export format of the window is an option of the command line too,
// told in --help, taking a file name, and writing one line per record (or
// the report of one) under its header.
TEST(ExportOptions, EveryFormatIsAnOptionThatWritesItsFile)
{
    test::TempDir dir;
    samples::SampleShape shape;
    shape.frames = 6;
    const std::string kiss = dir.Write("day.kss", samples::SampleKissLog(shape));
    for (const ExportFormat& format : ExportFormats()) {
        const std::string option(format.option);
        SCOPED_TRACE(option);
        EXPECT_NE(std::string(kDecodeUsage).find("\n  " + option + " OUT "), std::string::npos);

        const ParsedOptions parsed = ParseDecodeOptions({option, "out", "day.kss"});
        ASSERT_EQ(parsed.error, "");
        for (const ExportFormat& other : ExportFormats())
            EXPECT_EQ(parsed.options.batch.PathOf(other), &other == &format ? "out" : "");
        EXPECT_EQ(ParseDecodeOptions({option + "=", "day.kss"}).error, "option " + option + " needs a file name");

        const std::string file = dir.File("out" + std::string(format.suffix));
        const test::CliResult r = test::RunCli({option, file, kiss});
        ASSERT_EQ(r.status, 0) << r.err;
        std::ostringstream empty;
        if (const auto* lines = std::get_if<RecordLines>(&format.writer)) {
            if (lines->writeHeader)
                lines->writeHeader(empty);
            EXPECT_EQ(Lines(test::ReadFile(file)), Lines(empty.str()) + shape.frames);
        } else {
            std::get<RecordReport>(format.writer)(empty, GridSnapshot{});
            EXPECT_EQ(Lines(test::ReadFile(file)), Lines(empty.str()));
        }
    }
}

}  // namespace
}  // namespace orva
