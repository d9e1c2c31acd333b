/*
 * Checks that export text splits into the same lines whether walked forward or backward, however
 * the bytes are cut. Forward and Backward collect every line a walker hands over, and Backward
 * reverses its list, so both can be compared with one expected vector. Each text is served by
 * MemoryBytes in pieces of several sizes, so a line break or a leading byte-order mark split
 * across pieces must still give the same lines. Other tests check that an overlong line is cut to
 * kMaxLineBytes and that a visitor returning false stops either walk.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "sources/export_lines.h"

namespace orva {
namespace {

std::vector<std::string> Forward(ByteSource& bytes)
{
    std::vector<std::string> lines;
    // The walk starts at TextStart(bytes); the cases show this skips a leading byte-order mark.
    // The visitor always returns true, so every line is collected.
    ForEachLine(bytes, TextStart(bytes), [&lines](std::string_view line) {
        lines.emplace_back(line);
        return true;
    });
    return lines;
}

std::vector<std::string> Backward(ByteSource& bytes)
{
    std::vector<std::string> lines;
    ForEachLineBackward(bytes, TextStart(bytes), [&lines](std::string_view line) {
        lines.emplace_back(line);
        return true;
    });
    // The backward walk hands over the last line first; reversing restores file order for the
    // comparison.
    std::reverse(lines.begin(), lines.end());
    return lines;
}

TEST(ExportLines, BothDirectionsSplitAlikeWhereverPiecesEnd)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // A text ending in a line break yields a trailing empty line, and "" yields none. The
    // byte-order mark is dropped only at the very start: after "x" it stays part of the line.
    const std::vector<Case> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nbc\r\n", {"a", "bc", ""}},
        {"a\nbc", {"a", "bc"}},
        {"a\nb\r\nc\n", {"a", "b", "c", ""}},
        {"a\rb\rc", {"a", "b", "c"}},
        {"a\r\r\nb\r\r\n", {"a", "b", ""}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\r\rb", {"a", "", "b"}},
        {"a\n\nb\r", {"a", "", "b", ""}},
        {"\r\n", {"", ""}},
        {"\na", {"", "a"}},
        {"\xEF\xBB\xBF" "a\nb", {"a", "b"}},
        {"\xEF\xBB\xBF", {}},
        {"x\xEF\xBB\xBF", {"x\xEF\xBB\xBF"}},
    };
    for (const Case& c : cases)
        for (std::size_t piece : {1, 2, 3, 5, 1 << 20}) {
            MemoryBytes bytes(c.text, piece);
            EXPECT_EQ(Forward(bytes), c.lines) << "forward, pieces of " << piece;
            EXPECT_EQ(Backward(bytes), c.lines) << "backward, pieces of " << piece;
        }
}

TEST(ExportLines, AnOverlongLineIsCutToItsStart)
{
    // huge is kMaxLineBytes + 11 bytes; only its first kMaxLineBytes are kept, and the walk still
    // finds "last" after it.
    const std::string huge = "a" + std::string(kMaxLineBytes + 10, 'x');
    const std::string text = "first\n" + huge + "\nlast";
    MemoryBytes bytes(text, 4096);
    const std::vector<std::string> expected = {"first", huge.substr(0, kMaxLineBytes), "last"};
    EXPECT_EQ(Forward(bytes), expected);
    EXPECT_EQ(Backward(bytes), expected);
}

TEST(ExportLines, AVisitorCanStopTheWalk)
{
    MemoryBytes bytes("a\nb\nc\n", 2);
    int seen = 0;
    // The visitor returns true for the first line and false for the second, so seen stops at 2.
    // With three lines and a trailing empty one, the walk had more to give.
    ForEachLineBackward(bytes, 0, [&seen](std::string_view) { return ++seen < 2; });
    EXPECT_EQ(seen, 2);
    seen = 0;
    ForEachLine(bytes, 0, [&seen](std::string_view) { return ++seen < 2; });
    EXPECT_EQ(seen, 2);
}

}  // namespace
}  // namespace orva
