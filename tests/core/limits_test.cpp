/*
 * Tests limit checking against red and yellow bounds, and the statistics gatherer's running
 * figures and text report. A FieldLimits holds up to four optional bounds, red low, yellow low,
 * yellow high and red high. Check gives a level, and Crossing adds the side and the bound passed.
 * The gatherer takes records one by one through Add and keeps each field's minimum, maximum, mean,
 * last value and limit counts. Report formats these with the given decimal character, adding two
 * count columns only when limits were passed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "decoder/field_catalogue.h"
#include "decoder/field_statistics.h"
#include "decoder/limits.h"
#include "decoder/render_field_value.h"

namespace orva {
namespace {

// Strictly beyond a limit, red before yellow, as the grid colours it; the
// crossing names the side and the limit passed as well.
TEST(Limits, LevelsBelowBetweenAndAboveAndTheCrossingNamesTheSideAndTheLimit)
{
    const FieldLimits bus{7.0, 7.4, 8.4, 8.6};
    const FieldLimits upperOnly{std::nullopt, std::nullopt, 50.0, 60.0};
    const FieldLimits yellowLowOnly{std::nullopt, 7.4, std::nullopt, std::nullopt};
    struct Case {
        const char* name;
        const FieldLimits& limits;
        double value;
        LimitLevel level;
        bool high;
        std::optional<double> limit;
    };
    // The bounds are strict, so 8.6 is still yellow and only 8.7 is red. A value on the safe side
    // of both bounds has no limit and counts as low.
    const Case cases[] = {
        {"bus", bus, 6.9, LimitLevel::Red, false, 7.0},
        {"bus", bus, 7.0, LimitLevel::Yellow, false, 7.4},
        {"bus", bus, 7.3, LimitLevel::Yellow, false, 7.4},
        {"bus", bus, 7.4, LimitLevel::Within, false, {}},
        {"bus", bus, 8.0, LimitLevel::Within, false, {}},
        {"bus", bus, 8.4, LimitLevel::Within, false, {}},
        {"bus", bus, 8.5, LimitLevel::Yellow, true, 8.4},
        {"bus", bus, 8.6, LimitLevel::Yellow, true, 8.4},
        {"bus", bus, 8.7, LimitLevel::Red, true, 8.6},
        {"upper only", upperOnly, -1000, LimitLevel::Within, false, {}},
        {"upper only", upperOnly, 61, LimitLevel::Red, true, 60.0},
        // Without a red low limit a value below the yellow one is yellow, on the low side.
        {"yellow low only", yellowLowOnly, -100, LimitLevel::Yellow, false, 7.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " limits, " + std::to_string(c.value));
        EXPECT_EQ(c.limits.Check(c.value), c.level);
        const LimitCrossing crossing = c.limits.Crossing(c.value);
        EXPECT_EQ(crossing.level, c.level);
        EXPECT_EQ(crossing.high, c.high);
        EXPECT_EQ(crossing.limit, c.limit);
    }
}

TEST(StatisticsGatherer, MinimumMaximumMeanLastAndLimitCounts)
{
    Limits limits;
    limits.fields[11] = {7.0, 7.4, 8.4, 8.6};
    StatisticsGatherer gatherer(&limits);
    // Against the limits 7.0, 7.4, 8.4 and 8.6, the values 6.5, 8.5 and 9.0 lie beyond yellow, and
    // 6.5 and 9.0 also lie beyond red. That gives counts of 3 and 2, and the mean is 32 / 4 = 8.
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

    // The '.' argument is the decimal character used in the report.
    const std::string report = gatherer.Report('.');
    EXPECT_NE(
        report.find(
            "\nBus Voltage           V             6.5            9            8         9.00        3        2\n"),
        std::string::npos)
        << report;
    // Field 0 has no limits here, so its row has no count columns and its last value is shown by
    // name.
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
    // The report is checked both without limits (a null pointer) and with them, since the header
    // and the rows differ in width.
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
        // With limits, the header has two more words for the two count columns.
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
            const auto c = std::find_if(cases.begin(), cases.end(),
                                        [&](const Case& x) { return x.caption == info.caption; });
            // Fields not set in the cases stay at 0 in both records, so their minimum, maximum and
            // mean are all 0.
            const double last = c == cases.end() ? 0 : c->second;
            if (c == cases.end())
                expected.insert(expected.end(), {"0", "0", "0"});
            else
                expected.insert(expected.end(), {c->minimum, c->maximum, c->mean});
            // (a state code without a name as its number)
            const auto lastWords = Words(RenderFieldValue(field, last, '.').value_or("0"));
            expected.insert(expected.end(), lastWords.begin(), lastWords.end());
            // The two records hold -1.23e100 and 1.23e100, one beyond each red bound, so both
            // counts for Bus Voltage are 2.
            if (withLimits && limits.fields[static_cast<std::size_t>(field)].any())
                expected.insert(expected.end(), {"2", "2"});  // both beyond red
            EXPECT_EQ(Words(line), expected) << line;
        }
    }
}

}  // namespace
}  // namespace orva
