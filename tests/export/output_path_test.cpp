#include <gtest/gtest.h>

#include "export/output_path.h"
#include "tests/support/temp_dir.h"

namespace orva {
namespace {

TEST(OutputPathFor, ReplacesTheExtensionOfTheFileNameOnly)
{
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"/logs/day1.kss", ".csv", "/logs/day1.csv"},
        {"/logs/day1.kss", ".tlm", "/logs/day1.tlm"},
        {"/logs/day1.kss", "_mag.csv", "/logs/day1_mag.csv"},
        {"/my.logs/day1.kss", ".csv", "/my.logs/day1.csv"},
        {"/my.logs/day1", ".csv", "/my.logs/day1.csv"},
        {"/logs/day1.backup.kss", ".csv", "/logs/day1.backup.csv"},
        {"orva.tlm", ".csv", "orva.csv"},
        {"noext", ".tlm", "noext.tlm"},
        {"/logs/.hidden", ".csv", "/logs/.csv"},
    };
    for (const auto& [input, suffix, expected] : cases)
        EXPECT_EQ(OutputPathFor(input, suffix), expected) << input;
}

TEST(SameFile, ComparesFilesNotSpellings)
{
    test::TempDir dir;
    const std::string file = dir.Write("a.csv", "x");
    EXPECT_TRUE(SameFile(file, dir.path() + "/./a.csv"));
    EXPECT_TRUE(SameFile(file, dir.path() + "/sub/../a.csv"));
    EXPECT_FALSE(SameFile(file, dir.File("b.csv")));
    EXPECT_TRUE(SameFile(dir.File("new.csv"), dir.path() + "/./new.csv"));
}

TEST(ExportNameAvoiding, StepsPastEveryLoadedFile)
{
    test::TempDir dir;
    const std::string x = dir.Write("x.csv", "export");
    const std::string decoded = dir.Write("x_decoded.csv", "an earlier export, loaded again");
    const std::string decoded2 = dir.Write("x_decoded_2.csv", "loaded too");
    struct Case {
        std::vector<std::string> loaded;
        std::string path;
        std::string keptInput;
    };
    const std::vector<Case> cases = {
        {{}, x, ""},
        {{decoded}, x, ""},
        {{x}, decoded, x},
        {{x, decoded}, decoded2, x},
        {{decoded, x}, decoded2, x},
        {{x, decoded2, decoded}, dir.File("x_decoded_3.csv"), x},
    };
    for (const Case& c : cases) {
        const ExportName name = ExportNameAvoiding(x, ".csv", c.loaded);
        EXPECT_EQ(name.path, c.path) << c.loaded.size() << " loaded";
        EXPECT_EQ(name.keptInput, c.keptInput);
    }
}

}  // namespace
}  // namespace orva
