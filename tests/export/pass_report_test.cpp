#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "export/pass_report.h"

namespace orva {
namespace {

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Whatever the values, every cell stands apart and under its head.
TEST(PassReport, ColumnsWidenForLongValues)
{
    for (const double value : {8.3, 123456.0, -987654.25}) {
        Pass pass;
        pass.firstRecord = 1;
        pass.lastRecord = 1234567;
        pass.start = 1797033600;
        pass.end = pass.start + 400000;  // over 111 hours
        pass.frames = 1234567;
        for (Summary& range : pass.ranges) {
            range.Add(value);
            range.Add(value * 1.5);
        }
        pass.beyondYellow = 12345678;
        pass.beyondRed = 9876543;
        const std::vector<std::string> lines = Lines(PassReport({pass, pass}, true));
        ASSERT_EQ(lines.size(), 3u);
        for (const std::string& line : {lines[1], lines[2]}) {
            // pass, start date and time, end date and time, duration, frames,
            // per min, six ranges, yellow, red
            EXPECT_EQ(Words(line).size(), 16u) << line;
            EXPECT_EQ(line.size(), lines[0].size()) << line;  // right-aligned under the heads
        }
        EXPECT_EQ(Words(lines[1]).back(), "9876543");
        // Two spaces at least before each value after the times.
        const std::string values = lines[1].substr(48);
        EXPECT_EQ(values.find_first_not_of(' '), values.find("111:"));
        for (std::size_t at = values.find_first_not_of(' ');;) {
            const std::size_t space = values.find(' ', at);
            const std::size_t next = values.find_first_not_of(' ', space);
            if (space == std::string::npos || next == std::string::npos)
                break;
            EXPECT_GE(next - space, 2u) << values;
            at = next;
        }
    }
}

}  // namespace
}  // namespace orva
