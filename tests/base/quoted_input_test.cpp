#include <gtest/gtest.h>

#include <string>

#include "base/quoted_input.h"

namespace orva {
namespace {

TEST(QuotedInput, ControlBytesAndBrokenUtf8AreEscaped)
{
    const struct {
        std::string given;
        std::string shown;
    } cases[] = {
        {"Bus Voltage", "Bus Voltage"},
        {"\x1b[2J\x1b]0;owned\x07", "\\x1b[2J\\x1b]0;owned\\x07"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\there\r\n", "tab\\x09here\\x0d\\x0a"},
        {"\x7f", "\\x7f"},
        {"back\\x1b", "back\\\\x1b"},  // a backslash in the input cannot pass for an escape
        {"Temp \xc2\xb0"
         "C, \xe2\x86\x92",
         "Temp \xc2\xb0"
         "C, \xe2\x86\x92"},  // UTF-8 stays readable
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m"},  // C1 control CSI, in UTF-8
        {"\x9b"
         "31m",
         "\\x9b31m"},  // the same as one byte
        {"\xc0\xaf \xed\xa0\x80 \xe2\x86", "\\xc0\\xaf \\xed\\xa0\\x80 \\xe2\\x86"},  // overlong, surrogate, cut short
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapedInput(c.given), c.shown) << c.shown;
}

TEST(QuotedInput, AQuoteStopsAfterItsCharacters)
{
    EXPECT_EQ(QuotedInput(std::string(kQuotedCharacters, 'x')), std::string(kQuotedCharacters, 'x'));
    EXPECT_EQ(QuotedInput(std::string(kQuotedCharacters + 1, 'x')), std::string(kQuotedCharacters, 'x') + "...");
    // Characters, not bytes: an escape counts as the one byte it shows.
    const std::string escaped = QuotedInput(std::string(1000, '\x1b'));
    EXPECT_EQ(escaped.size(), 4 * kQuotedCharacters + 3);
}

TEST(QuotedInput, AFilesProblemsStopAfterTwentyThenCount)
{
    for (const std::size_t added : {std::size_t{0}, kQuotedLinesPerFile, kQuotedLinesPerFile + 453}) {
        FileProblems problems("log\x1b.kss");
        for (std::size_t i = 0; i < added; ++i)
            problems.Add("line " + std::to_string(i + 1));
        const std::vector<std::string> lines = problems.Lines();
        EXPECT_EQ(problems.count(), added);
        if (added <= kQuotedLinesPerFile) {
            EXPECT_EQ(lines.size(), added);
            continue;
        }
        ASSERT_EQ(lines.size(), kQuotedLinesPerFile + 1);
        EXPECT_EQ(lines[kQuotedLinesPerFile - 1], "line 20");
        EXPECT_EQ(lines.back(), "log\\x1b.kss: 453 more");
    }
}

}  // namespace
}  // namespace orva
