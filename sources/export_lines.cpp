#include "sources/export_lines.h"

#include <algorithm>
#include <string>

namespace orva {
namespace {

void AppendCapped(std::string& line, std::string_view part)
{
    if (line.size() < kMaxLineBytes)
        line.append(part.substr(0, kMaxLineBytes - line.size()));
}

// The offset of the last CR or LF in [start, end), or `end` when there is none.
std::uint64_t LastBreakBefore(ByteSource& bytes, std::uint64_t start, std::uint64_t end)
{
    for (std::uint64_t pieceEnd = end; pieceEnd > start;) {
        const std::uint64_t pieceStart = pieceEnd - std::min<std::uint64_t>(pieceEnd - start, bytes.pieceBytes());
        const std::string_view piece = bytes.Read(pieceStart, static_cast<std::size_t>(pieceEnd - pieceStart));
        const std::size_t at = piece.find_last_of("\r\n");
        if (at != std::string_view::npos)
            return pieceStart + at;
        if (piece.size() != pieceEnd - pieceStart)
            return end;  // a read error: the text ends for us
        pieceEnd = pieceStart;
    }
    return end;
}

char ByteAt(ByteSource& bytes, std::uint64_t offset)
{
    const std::string_view one = bytes.Read(offset, 1);
    return one.empty() ? '\0' : one.front();
}

}  // namespace

std::uint64_t TextStart(ByteSource& bytes)
{
    return bytes.Read(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

void ForEachLine(ByteSource& bytes, std::uint64_t start, const LineVisitor& visit)
{
    std::string carried;      // the start of a line that began in an earlier piece
    bool inBreak = false;     // after a CR: more CRs and one LF still belong to it
    bool anyText = false;
    bool stopped = false;
    ForEachPiece(bytes, start, [&](std::string_view piece) {
        anyText = true;
        std::size_t at = 0;
        while (!stopped && at < piece.size()) {
            if (inBreak) {
                while (at < piece.size() && piece[at] == '\r')
                    ++at;
                if (at == piece.size())
                    return;
                if (piece[at] == '\n')
                    ++at;
                inBreak = false;
                continue;
            }
            const std::size_t end = piece.find_first_of("\r\n", at);
            const std::string_view part = piece.substr(at, end == std::string_view::npos ? end : end - at);
            if (end == std::string_view::npos) {
                AppendCapped(carried, part);
                return;
            }
            if (carried.empty()) {
                stopped = !visit(part.substr(0, kMaxLineBytes));
            } else {
                AppendCapped(carried, part);
                stopped = !visit(carried);
                carried.clear();
            }
            inBreak = piece[end] == '\r';
            at = end + 1;
        }
    });
    if (anyText && !stopped)
        visit(carried);
}

void ForEachLineBackward(ByteSource& bytes, std::uint64_t start, const LineVisitor& visit)
{
    std::uint64_t end = bytes.size();  // the text not walked yet is [start, end)
    if (end <= start)
        return;
    std::string line;
    for (;;) {
        const std::uint64_t lastBreak = LastBreakBefore(bytes, start, end);
        const std::uint64_t lineStart = lastBreak == end ? start : lastBreak + 1;
        const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(end - lineStart, kMaxLineBytes));
        line.assign(bytes.Read(lineStart, length));
        if (!visit(line) || lastBreak == end)
            return;
        // The break before the line: an LF with the CRs before it, or a run
        // of CRs. An LF before such a run is a break of its own.
        end = lastBreak;
        while (end > start && ByteAt(bytes, end - 1) == '\r')
            --end;
    }
}

}  // namespace orva
