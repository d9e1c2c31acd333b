/*
 * Checks the line walkers over a ByteSource: ForEachLine from the start and ForEachLineBackward
 * from the end must split text into the same lines, beginning at the offset TextStart gives,
 * whatever size the source's pieces are. Each walk calls a visitor per line and stops once it
 * returns false. CountingBytes wraps MemoryBytes to prove every byte is read exactly once, in the
 * fewest reads.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "sources/text_lines.h"

namespace orva {
namespace {

std::vector<std::string> Forward(ByteSource& bytes)
{
    std::vector<std::string> lines;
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
    // The backward walk visits the last line first, so the list is reversed to compare it with the
    // forward one.
    std::reverse(lines.begin(), lines.end());
    return lines;
}

// Bytes in memory that count what the walks ask of them.
class CountingBytes final : public ByteSource {
public:
    CountingBytes(std::string_view text, std::size_t pieceBytes) : inner_(text, pieceBytes)
    {
        pieceBytes_ = pieceBytes;
    }
    std::uint64_t size() const override { return inner_.size(); }
    std::string_view Read(std::uint64_t offset, std::size_t length) override
    {
        // Passes the call on to the memory source and tallies each call and the bytes it returns.
        const std::string_view bytes = inner_.Read(offset, length);
        ++reads;
        bytesRead += bytes.size();
        return bytes;
    }

    std::size_t reads = 0;
    std::uint64_t bytesRead = 0;

private:
    MemoryBytes inner_;
};

TEST(TextLines, BothDirectionsSplitAlikeWhereverPiecesEnd)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // These cases fix the break rules: a lone LF, or a run of CRs with at most one LF after it, is
    // one break. Text after the last break is a line even when empty, while empty text has none. A
    // byte-order mark is skipped only at the very start.
    const std::vector<Case> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nbc\r\n", {"a", "bc", ""}},
        {"a\nbc", {"a", "bc"}},
        {"a\nb\r\nc\n", {"a", "b", "c", ""}},
        {"a\rb\rc", {"a", "b", "c"}},
        {"a\r\r\nb\r\r\n", {"a", "b", ""}},
        {"a\r\r\r\nb", {"a", "b"}},
        {"a\n\r\n\rb", {"a", "", "", "b"}},
        {"\r\r", {"", ""}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\r\rb", {"a", "", "b"}},
        {"a\n\nb\r", {"a", "", "b", ""}},
        {"\r\n", {"", ""}},
        {"\na", {"", "a"}},
        {"\xEF\xBB\xBF"
         "a\nb",
         {"a", "b"}},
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

TEST(TextLines, AnOverlongLineIsCutToItsStart)
{
    // The line is kMaxLineBytes + 11 bytes; only its first kMaxLineBytes come back, and the lines
    // on either side are untouched.
    const std::string huge = "a" + std::string(kMaxLineBytes + 10, 'x');
    const std::string text = "first\n" + huge + "\nlast";
    MemoryBytes bytes(text, 4096);
    const std::vector<std::string> expected = {"first", huge.substr(0, kMaxLineBytes), "last"};
    EXPECT_EQ(Forward(bytes), expected);
    EXPECT_EQ(Backward(bytes), expected);
}

TEST(TextLines, BothDirectionsReadEachByteOnce)
{
    // Long and short lines, every kind of break, breaks across piece ends.
    std::string text = "\xEF\xBB\xBF";
    const char* breaks[] = {"\n", "\r\n", "\r\r\n", "\r"};
    for (int i = 0; i < 400; ++i)
        text += std::string(i % 5 == 0 ? 90 : 1, 'x') + breaks[i % 4];
    text += "last";
    for (std::size_t piece : {1, 7, 64, 4096}) {
        // Walks begin at 3, just past the byte-order mark. `pieces` is the ceiling of the
        // remaining bytes over the piece size: 14 bytes in pieces of 4 take 4 reads.
        const std::uint64_t start = 3;
        const std::size_t pieces = (text.size() - start + piece - 1) / piece;
        for (bool backward : {false, true}) {
            CountingBytes bytes(text, piece);
            std::size_t lines = 0;
            const auto count = [&lines](std::string_view) {
                ++lines;
                return true;
            };
            if (backward)
                ForEachLineBackward(bytes, start, count);
            else
                ForEachLine(bytes, start, count);
            const std::string what = std::string(backward ? "backward" : "forward") + ", pieces of "
                + std::to_string(piece);
            // 400 breaks make 401 lines, the last being "last".
            EXPECT_EQ(lines, 401u) << what;
            EXPECT_EQ(bytes.bytesRead, text.size() - start) << what;
            EXPECT_EQ(bytes.reads, pieces) << what;
        }
    }
}

TEST(TextLines, AVisitorCanStopTheWalk)
{
    MemoryBytes bytes("a\nb\nc\n", 2);
    int seen = 0;
    // Returning false on the second line stops the walk there, in either direction.
    ForEachLineBackward(bytes, 0, [&seen](std::string_view) { return ++seen < 2; });
    EXPECT_EQ(seen, 2);
    seen = 0;
    ForEachLine(bytes, 0, [&seen](std::string_view) { return ++seen < 2; });
    EXPECT_EQ(seen, 2);
}

}  // namespace
}  // namespace orva
