/*
 * Checks how limits are read. ParseLimits turns text into per-field limits plus problems, each
 * prefixed with the given name and line number. ReadLimits reads a file from disk in pieces and
 * reports a failed read in readStatus as its only problem. A field is named by caption in any case
 * or by number, and a later line replaces an earlier one. The four places are red low, yellow low,
 * yellow high and red high; an empty place sets no limit. Problems never carry raw control bytes,
 * and their number is capped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "config/limits_file.h"
#include "config/regular_file.h"
#include "tests/support/temp_dir.h"

namespace orva {
namespace {

// Six of the twelve lines are refused and told in order; each bad line is skipped while the good
// ones around it still apply.
TEST(Limits, GoodLinesApplyAndBadOnesAreNamedWithTheirLine)
{
    const std::string text = "# limits\n"
                             "Bus Voltage = 7.0, 7.4, 8.4, 8.6\n"  // 2: by caption
                             "cdh temperature = , , 50, 60\r\n"  // 3: any case, open below
                             "16 = -20, -10, 45, 55\n"  // 4: by number, later lines win
                             "\n"
                             "Warp Core = 1, 2, 3, 4\n"  // 6: unknown field
                             "Battery 1 Voltage = 7, seven, 8, 9\n"  // 7: bad number
                             "Battery 2 Voltage = 8, 7, 9, 10\n"  // 8: out of order
                             "EPS Board Temp = 1, 2, 3\n"  // 9: three places
                             "just words\n"  // 10: no "="
                             "64 = 1, 2, 3, 4\n"  // 11: no field 64
                             "Wheel 1 Temp = , 0, 45,\n";  // 12: open above
    const LimitsFile file = ParseLimits(text, "limits.ini");
    const std::vector<std::string> lines = {"limits.ini:6: ", "limits.ini:7: ",  "limits.ini:8: ",
                                            "limits.ini:9: ", "limits.ini:10: ", "limits.ini:11: "};
    ASSERT_EQ(file.problems.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(file.problems[i].starts_with(lines[i])) << file.problems[i];
    EXPECT_NE(file.problems[0].find("Warp Core"), std::string::npos);
    EXPECT_NE(file.problems[1].find("seven"), std::string::npos);

    const Limits& limits = file.limits;
    EXPECT_TRUE(limits.fields[11].any());
    EXPECT_EQ(limits.fields[16].redLow, -20.0);  // line 4 replaced line 3
    EXPECT_FALSE(limits.fields[21].any());
    EXPECT_FALSE(limits.fields[22].any());
    EXPECT_FALSE(limits.fields[23].any());
    // The Wheel 1 Temp line leaves its first and last places empty, so only the middle two limits
    // are set.
    EXPECT_EQ(limits.fields[44].yellowLow, 0.0);
    EXPECT_FALSE(limits.fields[44].redHigh.has_value());
}

// A binary file given by mistake: its bytes never reach the terminal, and
// it is told in a screenful.
TEST(Limits, AFileOfBytesIsToldEscapedAndInAScreenful)
{
    // 473 lines, all bad: even lines put a 0xC0 byte, an escape sequence and 500 BEL bytes in the
    // caption, and odd lines name a real field but give an escape sequence as the second place.
    std::string text;
    for (int i = 0; i < 473; ++i)
        text += (i % 2 == 0 ? "\xc0\x1b[31m" + std::string(500, '\x07') : std::string("Bus Voltage"))
            + " = 1, \x1b]0;x\x07, 3, 4\n";
    const LimitsFile file = ParseLimits(text, "day\x1b.kss");
    // Twenty problems are told, then one summary counts the rest: 20 + 453 = 473.
    ASSERT_EQ(file.problems.size(), 21u);
    EXPECT_EQ(file.problems.back(), "day\\x1b.kss: 453 more");
    EXPECT_EQ(file.skippedLines, 473u);
    for (const std::string& problem : file.problems) {
        EXPECT_TRUE(std::none_of(problem.begin(), problem.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f;
        })) << problem;
        // A caption of 500 BEL bytes escapes to 2000 characters, so staying under 900 means the
        // quoted text is cut short.
        EXPECT_LT(problem.size(), 4 * 200 + 100) << problem;
    }
    // Escapes use lower-case hex, and an unknown caption is told as "no field" with its bytes
    // escaped.
    EXPECT_TRUE(file.problems[0].starts_with("day\\x1b.kss:1: no field \"\\xc0\\x1b[31m\\x07")) << file.problems[0];
    // The ";" inside the second place has no blank before it, so it stays in the value instead of
    // starting a comment.
    EXPECT_TRUE(file.problems[1].ends_with("\"\\x1b]0;x\\x07\" is not a number")) << file.problems[1];
}

// limits.ini and conf.ini are read by the same line reader: CR, LF and
// CR LF end a line, and a byte-order mark is not part of the first.
TEST(Limits, LinesEndAsInConfIni)
{
    // The byte-order mark is dropped and a lone CR ends the first line, so the first caption
    // matches and the Warp Core line is the third.
    const LimitsFile file = ParseLimits("\xEF\xBB\xBF"
                                        "Bus Voltage = 7.0, 7.4, 8.4, 8.6\r"
                                        "cdh temperature = , , 50, 60\r\n"
                                        "Warp Core = 1, 2, 3, 4\n",
                                        "limits.ini");
    EXPECT_EQ(file.limits.fields[11].redHigh, 8.6);
    EXPECT_EQ(file.limits.fields[16].redHigh, 60.0);
    ASSERT_EQ(file.problems.size(), 1u);
    EXPECT_TRUE(file.problems[0].starts_with("limits.ini:3: ")) << file.problems[0];
}

TEST(Limits, ACommentMayEndALine)
{
    struct Case {
        std::string line;
        std::optional<double> yellowHigh;  // nothing when the line is refused
    };
    // Glued to the number, a "#" or ";" stays in the value and makes it no number; a comment that
    // takes the last places or the "=" leaves a line that is refused.
    const std::vector<Case> cases = {
        {"EPS Bus Current = , , 700, 900        # an empty place: no limit there", 700.0},
        {"EPS Bus Current = , , 700, 900 ; said otherwise", 700.0},
        {"EPS Bus Current = , , 700, 900\t# after a tab", 700.0},
        {"EPS Bus Current = , , 700, 900#glued", std::nullopt},  // a typing slip, not a comment
        {"EPS Bus Current = , , 700, 900;5", std::nullopt},
        {"EPS Bus Current = , , # 700, 900", std::nullopt},  // three places left
        {"EPS Bus Current # = , , 700, 900", std::nullopt},  // no "=" left
    };
    for (const Case& c : cases) {
        const LimitsFile file = ParseLimits(c.line + "\n", "limits.ini");
        const FieldLimits& current = file.limits.fields[25];
        EXPECT_EQ(current.yellowHigh, c.yellowHigh) << c.line;
        // A line is refused exactly when it raises a problem, and then the field gets no yellow
        // high.
        EXPECT_EQ(file.problems.empty(), c.yellowHigh.has_value()) << c.line;
        if (c.yellowHigh) {
            EXPECT_EQ(current.redHigh, 900.0) << c.line;
        }
    }
}

// Every limits example the README shows is read as it stands.
TEST(Limits, TheReadmeExamplesParse)
{
    const std::string readme = test::ReadFile(ORVA_SOURCE_DIR "/README.md");
    const std::string opening = "```ini\n";
    int examples = 0;
    // Each ini block runs up to the next fence; at is moved past the opening so the next search
    // starts after it.
    for (auto at = readme.find(opening); at != std::string::npos; at = readme.find(opening, at)) {
        at += opening.size();
        const std::string block = readme.substr(at, readme.find("```", at) - at);
        // conf.ini examples name its keys; the others are limits.
        if (block.find("TCP_SERVER") != std::string::npos || block.find("IMAGE_PATH") != std::string::npos)
            continue;
        ++examples;
        const LimitsFile file = ParseLimits(block, "README.md");
        EXPECT_TRUE(file.problems.empty()) << block << file.problems.front();
        // Each line that is not a comment sets its field.
        std::istringstream lines(block);
        for (std::string line; std::getline(lines, line);) {
            if (line.empty() || line.front() == '#')
                continue;
            const LimitsFile one = ParseLimits(line, "README.md");
            EXPECT_TRUE(one.problems.empty() && one.limits.any()) << line;
        }
    }
    // The test fails if the README shows no limits block, so it cannot pass by finding nothing.
    EXPECT_GE(examples, 1) << "README.md shows no limits example";
}

TEST(Limits, AFileOfAnySizeIsReadInPiecesAndOverlongLinesAreSkipped)
{
    test::TempDir dir;
    std::string text = "Bus Voltage = 7.0, 7.4, 8.4, 8.6\n";
    // Each comment line is 1000 bytes, and they are added until the text spans at least three
    // pieces of kFilePieceBytes, so the file is read in several pieces.
    while (text.size() < 3 * kFilePieceBytes)
        text += "# " + std::string(997, '-') + "\n";
    // The overlong comment's line number is one more than the newlines counted so far.
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    text += "; " + std::string(kMaxLimitsLineBytes, 'x') + "\n";  // even a comment has its bound
    text += "CDH Temperature = -20, -10, 42, 50";  // and no line end
    const LimitsFile file = ReadLimits(dir.Write("limits.ini", text));
    EXPECT_TRUE(file.readStatus.ok());
    // Only the overlong line is a problem; the last line still applies though no line end follows
    // it.
    ASSERT_EQ(file.problems.size(), 1u);
    EXPECT_TRUE(
        file.problems[0].starts_with(dir.File("limits.ini") + ":" + std::to_string(lines + 1) + ": longer than 64 KiB"))
        << file.problems[0];
    EXPECT_EQ(file.limits.fields[11].redHigh, 8.6);
    EXPECT_EQ(file.limits.fields[16].yellowHigh, 42.0);

    // A missing path and a directory both fail the read; the failure, prefixed with the path, is
    // the only problem, and no field is set.
    for (const std::string& path : {dir.File("missing.ini"), dir.path()}) {
        const LimitsFile unread = ReadLimits(path);
        const std::string readError = Describe(unread.readStatus);
        EXPECT_TRUE(readError.starts_with(path + ": ")) << readError;
        EXPECT_EQ(unread.problems, std::vector<std::string>{readError});
        EXPECT_FALSE(unread.limits.any());
    }
}

}  // namespace
}  // namespace orva
