#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "decoder/field_catalogue.h"
#include "decoder/field_statistics.h"
#include "decoder/limits.h"
#include "decoder/render_field_value.h"
#include "sources/byte_source.h"
#include "tests/support/temp_dir.h"

namespace orva {
namespace {

TEST(Limits, GoodLinesApplyAndBadOnesAreNamedWithTheirLine)
{
    const std::string text =
        "# limits\n"
        "Bus Voltage = 7.0, 7.4, 8.4, 8.6\n"           // 2: by caption
        "cdh temperature = , , 50, 60\r\n"             // 3: any case, open below
        "16 = -20, -10, 45, 55\n"                      // 4: by number, later lines win
        "\n"
        "Warp Core = 1, 2, 3, 4\n"                     // 6: unknown field
        "Battery 1 Voltage = 7, seven, 8, 9\n"         // 7: bad number
        "Battery 2 Voltage = 8, 7, 9, 10\n"            // 8: out of order
        "EPS Board Temp = 1, 2, 3\n"                   // 9: three places
        "just words\n"                                 // 10: no "="
        "64 = 1, 2, 3, 4\n"                            // 11: no field 64
        "Wheel 1 Temp = , 0, 45,\n";                   // 12: open above
    const LimitsFile file = ParseLimits(text, "limits.ini");
    const std::vector<std::string> lines = {"limits.ini:6: ", "limits.ini:7: ", "limits.ini:8: ",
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
    EXPECT_EQ(limits.fields[44].yellowLow, 0.0);
    EXPECT_FALSE(limits.fields[44].redHigh.has_value());
}

TEST(Limits, ACommentMayEndALine)
{
    struct Case {
        std::string line;
        std::optional<double> yellowHigh;  // nothing when the line is refused
    };
    const std::vector<Case> cases = {
        {"EPS Bus Current = , , 700, 900        # an empty place: no limit there", 700.0},
        {"EPS Bus Current = , , 700, 900 ; said otherwise", 700.0},
        {"EPS Bus Current = , , 700, 900\t# after a tab", 700.0},
        {"EPS Bus Current = , , 700, 900#glued", std::nullopt},      // a typing slip, not a comment
        {"EPS Bus Current = , , 700, 900;5", std::nullopt},
        {"EPS Bus Current = , , # 700, 900", std::nullopt},          // three places left
        {"EPS Bus Current # = , , 700, 900", std::nullopt},          // no "=" left
    };
    for (const Case& c : cases) {
        const LimitsFile file = ParseLimits(c.line + "\n", "limits.ini");
        const FieldLimits& current = file.limits.fields[25];
        EXPECT_EQ(current.yellowHigh, c.yellowHigh) << c.line;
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
    EXPECT_GE(examples, 1) << "README.md shows no limits example";
}

TEST(Limits, AFileOfAnySizeIsReadInPiecesAndOverlongLinesAreSkipped)
{
    test::TempDir dir;
    std::string text = "Bus Voltage = 7.0, 7.4, 8.4, 8.6\n";
    while (text.size() < 3 * ByteSource::kPieceBytes)
        text += "# " + std::string(997, '-') + "\n";
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    text += "; " + std::string(kMaxLimitsLineBytes, 'x') + "\n";  // even a comment has its bound
    text += "CDH Temperature = -20, -10, 42, 50";  // and no line end
    const LimitsFile file = ReadLimits(dir.Write("limits.ini", text));
    EXPECT_TRUE(file.readError.empty());
    ASSERT_EQ(file.problems.size(), 1u);
    EXPECT_TRUE(file.problems[0].starts_with(dir.File("limits.ini") + ":" + std::to_string(lines + 1) + ": longer than 64 KiB"))
        << file.problems[0];
    EXPECT_EQ(file.limits.fields[11].redHigh, 8.6);
    EXPECT_EQ(file.limits.fields[16].yellowHigh, 42.0);

    for (const std::string& path : {dir.File("missing.ini"), dir.path()}) {
        const LimitsFile unread = ReadLimits(path);
        EXPECT_TRUE(unread.readError.starts_with(path + ": ")) << unread.readError;
        EXPECT_EQ(unread.problems, std::vector<std::string>{unread.readError});
        EXPECT_FALSE(unread.limits.any());
    }
}

TEST(Limits, LevelsBelowBetweenAndAbove)
{
    const FieldLimits bus{7.0, 7.4, 8.4, 8.6};
    const std::vector<std::pair<double, LimitLevel>> cases = {
        {6.9, LimitLevel::Red},    {7.0, LimitLevel::Yellow}, {7.3, LimitLevel::Yellow}, {7.4, LimitLevel::Within},
        {8.0, LimitLevel::Within}, {8.4, LimitLevel::Within}, {8.5, LimitLevel::Yellow}, {8.6, LimitLevel::Yellow},
        {8.7, LimitLevel::Red},
    };
    for (const auto& [value, level] : cases)
        EXPECT_EQ(bus.Check(value), level) << value;
    const FieldLimits upperOnly{std::nullopt, std::nullopt, 50.0, 60.0};
    EXPECT_EQ(upperOnly.Check(-1000), LimitLevel::Within);
    EXPECT_EQ(upperOnly.Check(61), LimitLevel::Red);
}

TEST(StatisticsGatherer, MinimumMaximumMeanLastAndLimitCounts)
{
    Limits limits;
    limits.fields[11] = {7.0, 7.4, 8.4, 8.6};
    StatisticsGatherer gatherer(&limits);
    for (double bus : {8.0, 6.5, 8.5, 9.0}) {
        TelemetryRecord record;
        record.values[11] = bus;
        record.values[0] = 2;
        gatherer.Add(record);
    }
    EXPECT_EQ(gatherer.records(), 4);
    EXPECT_EQ(gatherer.field(11).minimum, 6.5);
    EXPECT_EQ(gatherer.field(11).maximum, 9.0);
    EXPECT_DOUBLE_EQ(gatherer.Mean(11), 8.0);
    EXPECT_EQ(gatherer.field(11).last, 9.0);
    EXPECT_EQ(gatherer.field(11).outsideYellow, 3);
    EXPECT_EQ(gatherer.field(11).outsideRed, 2);
    EXPECT_EQ(gatherer.recordsOutsideRed(), 2);

    const std::string report = gatherer.Report('.');
    EXPECT_NE(report.find("\nBus Voltage           V             6.5            9            8         9.00        3        2\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("\nSystem Mode                           2            2            2      NOMINAL\n"),
              std::string::npos);
}

std::vector<std::string> Words(const std::string& text)
{
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

int FieldCaptioned(std::string_view caption)
{
    const auto& catalogue = FieldCatalogue();
    for (std::size_t i = 0; i < catalogue.size(); ++i)
        if (catalogue[i].caption == caption)
            return static_cast<int>(i);
    ADD_FAILURE() << "no field " << caption;
    return 0;
}

TEST(StatisticsGatherer, ValuesAsWideAsTheirColumnsStaySeparate)
{
    // Two records; minimum, maximum and mean as the table must show them.
    struct Case {
        std::string caption;
        double first, second;
        std::string minimum, maximum, mean;
    };
    const std::vector<Case> cases = {
        {"ADCS Sun Vector 1", -0.2638621052, 0, "-0.2638621052", "0", "-0.1319310526"},  // a mean 13 wide
        {"ORVA PWM Temp", -99999.99999, -99999.99999, "-99999.99999", "-99999.99999", "-99999.99999"},  // 12 wide
        {"Bus Voltage", -1.234567891e100, 1.234567891e100, "-1.234567891e+100", "1.234567891e+100", "0"},  // wider
    };
    Limits limits;
    limits.fields[11] = {7.0, 7.4, 8.4, 8.6};
    const Limits* const withAndWithout[] = {nullptr, &limits};
    for (const Limits* withLimits : withAndWithout) {
        TelemetryRecord first, second;
        for (const Case& c : cases) {
            first.values[static_cast<std::size_t>(FieldCaptioned(c.caption))] = c.first;
            second.values[static_cast<std::size_t>(FieldCaptioned(c.caption))] = c.second;
        }
        StatisticsGatherer gatherer(withLimits);
        gatherer.Add(first);
        gatherer.Add(second);

        std::istringstream report(gatherer.Report('.'));
        std::string line;
        ASSERT_TRUE(std::getline(report, line));
        const std::size_t heads = withLimits ? 8 : 6;
        ASSERT_EQ(Words(line).size(), heads) << line;
        for (const FieldInfo& info : FieldCatalogue()) {
            ASSERT_TRUE(std::getline(report, line));
            // Caption and unit words, the three numbers, the last value's
            // words and, with limits, two counts (or none for a field
            // without limits).
            std::vector<std::string> expected = Words(std::string(info.caption));
            const auto unit = Words(std::string(info.unit));
            expected.insert(expected.end(), unit.begin(), unit.end());
            const int field = FieldCaptioned(info.caption);
            const auto c = std::find_if(cases.begin(), cases.end(), [&](const Case& x) { return x.caption == info.caption; });
            const double last = c == cases.end() ? 0 : c->second;
            if (c == cases.end())
                expected.insert(expected.end(), {"0", "0", "0"});
            else
                expected.insert(expected.end(), {c->minimum, c->maximum, c->mean});
            // (a state code without a name as its number)
            const auto lastWords = Words(RenderFieldValue(field, last, '.').value_or("0"));
            expected.insert(expected.end(), lastWords.begin(), lastWords.end());
            if (withLimits && limits.fields[static_cast<std::size_t>(field)].any())
                expected.insert(expected.end(), {"2", "2"});  // both beyond red
            EXPECT_EQ(Words(line), expected) << line;
        }
    }
}

}  // namespace
}  // namespace orva
