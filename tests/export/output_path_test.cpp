/*
 * Checks three path helpers. OutputPathFor replaces only the file name's extension with a suffix.
 * SameFile compares the files that spellings lead to, following symlinks and "..", whether or not
 * the file exists yet. ExportNameAvoiding picks an export path that overwrites no loaded file,
 * stepping through _decoded, _decoded_2 and on. It also reports the loaded input it kept the name
 * of.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "export/output_path.h"
#include "tests/support/temp_dir.h"

namespace orva {
namespace {

TEST(OutputPathFor, ReplacesTheExtensionOfTheFileNameOnly)
{
    // A dot in a directory name is not an extension: "/my.logs/day1" just gains ".csv". ".hidden"
    // counts as the extension and is replaced whole.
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

// Files are compared, not spellings.
TEST(SameFile, EverySpellingOfOneFileIsThatFileWhetherOrNotItExists)
{
    namespace fs = std::filesystem;
    test::TempDir dir;
    fs::create_directories(dir.File("sub/deeper"));
    // The relative link dangles until X is written in the second round, so SameFile must resolve
    // it both ways.
    fs::create_symlink("X", dir.File("link-to-X"));  // dangling while X is missing
    fs::create_symlink(dir.File("X"), dir.File("absolute-link-to-X"));
    fs::create_symlink("sub/deeper", dir.File("deep"));
    fs::create_symlink("Y", dir.File("link-to-Y"));
    // Relative spellings below resolve against dir, since the working directory is switched there.
    const test::WorkingDirectory inside(dir.path());
    struct Case {
        std::string spelling;
        bool isX;
    };
    // Worked case: "deep/../../X" goes deep to sub/deeper, then up to sub and to dir, and so
    // reaches X. "deep/../X" stops at sub/X.
    const std::vector<Case> cases = {
        {"X", true},
        {"./X", true},
        {"sub/../X", true},
        {"missing/../X", true},
        {"sub/deeper/../../X", true},
        {"sub/./../X", true},
        {dir.File("X"), true},
        {dir.path() + "//./X", true},
        {dir.path() + "/./X", true},
        {dir.path() + "/missing/../X", true},
        {"link-to-X", true},
        {"absolute-link-to-X", true},
        {"deep/../../X", true},  // ".." steps back from where the link led
        {"Y", false},
        {dir.File("Y"), false},
        {"sub/X", false},
        {"deep/../X", false},  // that is sub/X
        {"link-to-Y", false},
    };
    // The first round has X missing and the second has it present. Every spelling must give the
    // same answer both times.
    for (const bool exists : {false, true}) {
        if (exists)
            dir.Write("X", "written");
        for (const Case& c : cases) {
            EXPECT_EQ(SameFile(c.spelling, "X"), c.isX) << c.spelling << (exists ? " (X exists)" : " (X is new)");
            // The arguments are swapped here to check that SameFile is symmetric.
            EXPECT_EQ(SameFile(dir.File("X"), c.spelling), c.isX)
                << c.spelling << (exists ? " (X exists)" : " (X is new)");
        }
    }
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
    // With x unloaded, x itself is used and keptInput is empty. With x loaded, the name steps past
    // every loaded _decoded file, whatever the list's order. Loading x, _decoded_2 and _decoded
    // yields x_decoded_3.csv.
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
