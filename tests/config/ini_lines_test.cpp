/*
 * Checks the line reading and text helpers behind the ini files. IniLineReader is fed text in
 * pieces of any size and hands each finished line to a callback, and Finish gives the last line
 * when no line end follows it. ForEachIniLine reads a whole text with no bound on line length.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/ini_lines.h"

namespace orva {
namespace {

// One line as the callback saw it; an overlong line is expected with empty text, so printing shows
// a marker instead.
struct Seen {
    int number;
    std::string text;
    bool overlong;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& seen)
{
    return out << seen.number << ":" << (seen.overlong ? "<overlong>" : seen.text);
}

// The lines of `text` fed in pieces of `pieceBytes`.
std::vector<Seen> Lines(std::string_view text, std::size_t pieceBytes, std::size_t maxLineBytes = 100)
{
    std::vector<Seen> seen;
    auto keep = [&](const IniLine& line) { seen.push_back({line.number, std::string(line.text), line.overlong}); };
    IniLineReader reader(maxLineBytes);
    // substr clamps, so the last piece may be short; with empty text nothing is fed and only
    // Finish runs.
    for (std::size_t at = 0; at < text.size(); at += pieceBytes)
        reader.Feed(text.substr(at, pieceBytes), keep);
    reader.Finish(keep);
    return seen;
}

TEST(IniLineReader, LineEndsAndTheByteOrderMarkWhereverPiecesEnd)
{
    struct Case {
        std::string text;
        std::vector<Seen> lines;
    };
    const std::vector<Case> cases = {
        {"a\nb\r\nc\rd", {{1, "a", false}, {2, "b", false}, {3, "c", false}, {4, "d", false}}},
        {"\xEF\xBB\xBFkey = v\r\n", {{1, "key = v", false}}},
        {"a\r\r\nb\n\n", {{1, "a", false}, {2, "", false}, {3, "b", false}, {4, "", false}}},
        {"", {}},
        {"x\n" + std::string(101, 'y') + "\nz", {{1, "x", false}, {2, "", true}, {3, "z", false}}},
        {std::string(101, 'y'), {{1, "", true}}},
        {std::string(100, 'y') + "\r\n", {{1, std::string(100, 'y'), false}}},
    };
    // Every piece size up to one past the length is tried, so CR LF pairs and the three mark bytes
    // are split at every place; a line end at the very end yields no extra empty line, and an
    // overlong line keeps its number.
    for (const Case& c : cases)
        for (std::size_t piece = 1; piece <= c.text.size() + 1; ++piece)
            EXPECT_EQ(Lines(c.text, piece), c.lines) << c.text << " in pieces of " << piece;
}

TEST(IniLineReader, WholeTextHasNoLengthBound)
{
    const std::string line(1 << 20, 'a');
    std::vector<std::string> seen;
    ForEachIniLine(line + "\nb", [&](const IniLine& l) { seen.emplace_back(l.text); });
    EXPECT_EQ(seen, (std::vector<std::string>{line, "b"}));
}

TEST(IniLines, CommentsBlanksAndEntries)
{
    EXPECT_EQ(TrimBlanks(" \t a b \t "), "a b");
    EXPECT_EQ(TrimBlanks("\ta\t", " "), "\ta\t");
    EXPECT_EQ(TrimBlanks("  "), "");

    for (const char* comment : {"# x", ";x", " \t#", "  ; a = b"})
        EXPECT_TRUE(IsCommentLine(comment)) << comment;
    for (const char* line : {"", "a = #b", "a#"})
        EXPECT_FALSE(IsCommentLine(line)) << line;

    // A marker starts a comment only after a blank, and the blanks before it go too; leading
    // blanks stay, and "#at the start" is kept whole.
    const std::vector<std::pair<std::string, std::string>> values = {
        {" value  # note", " value"}, {"v ; note", "v"}, {"v\t#note", "v"},
        {"host#1", "host#1"},         {"a;b", "a;b"},    {"#at the start", "#at the start"},
        {" # all comment", ""},
    };
    for (const auto& [text, kept] : values)
        EXPECT_EQ(WithoutComment(text), kept) << text;

    // The split is at the first "=" and nothing is trimmed.
    const auto entry = SplitIniEntry(" KEY = a=b ");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->key, " KEY ");
    EXPECT_EQ(entry->value, " a=b ");
    EXPECT_FALSE(SplitIniEntry("no equals sign"));
}

}  // namespace
}  // namespace orva
