#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orva::test {

// The cells of one line as a CSV reader sees them: double quotes around a
// cell hold it together, doubled quotes inside stand for one.
inline std::vector<std::string> CsvCells(const std::string& line, char separator)
{
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            cells.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == separator && !quoted) {
            cells.emplace_back();
        } else {
            cells.back() += c;
        }
    }
    EXPECT_FALSE(quoted) << line;
    return cells;
}

}  // namespace orva::test
