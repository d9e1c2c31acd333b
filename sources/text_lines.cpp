#include "sources/text_lines.h"

#include <algorithm>
#include <string>

namespace orva {
namespace {

void AppendCapped(std::string& line, std::string_view part)
{
    if (line.size() < kMaxLineBytes)
        line.append(part.substr(0, kMaxLineBytes - line.size()));
}

// Puts `part`, the bytes just before the carried end of a line, in front
// of it, keeping only the line's first kMaxLineBytes bytes.
void PrependCapped(std::string& line, std::string_view part)
{
    line.insert(0, part.substr(0, kMaxLineBytes));
    if (line.size() > kMaxLineBytes)
        line.resize(kMaxLineBytes);
}

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// The first CR or LF at or after `from`, or npos. find_first_of("\r\n")
// would ask memchr about the pair for every byte, the bulk of the time
// spent on a large export.
std::size_t FirstBreak(std::string_view text, std::size_t from)
{
    for (std::size_t at = from; at < text.size(); ++at)
        if (IsBreak(text[at]))
            return at;
    return std::string_view::npos;
}

// The last CR or LF before `end`, or npos.
std::size_t LastBreak(std::string_view text, std::size_t end)
{
    for (std::size_t at = end; at > 0; --at)
        if (IsBreak(text[at - 1]))
            return at - 1;
    return std::string_view::npos;
}

}  // namespace

std::uint64_t TextStart(ByteSource& bytes) { return bytes.Read(0, 3) == "\xEF\xBB\xBF" ? 3 : 0; }

void ForEachLine(ByteSource& bytes, std::uint64_t start, const LineVisitor& visit)
{
    std::string carried;  // the start of a line that began in an earlier piece
    bool inBreak = false;  // after a CR: more CRs and one LF still belong to it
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
            const std::size_t end = FirstBreak(piece, at);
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
    // Each piece is read once, from the last to the first: the end of a
    // line that began in an earlier piece is carried until its start comes.
    const std::uint64_t end = bytes.size();
    if (end <= start)
        return;
    std::string carried;
    bool inBreak = false;  // after a line: the CRs before its break still belong to the break
    for (std::uint64_t pieceEnd = end; pieceEnd > start;) {
        const std::uint64_t pieceStart = pieceEnd - std::min<std::uint64_t>(pieceEnd - start, bytes.pieceBytes());
        const std::string_view piece = bytes.Read(pieceStart, static_cast<std::size_t>(pieceEnd - pieceStart));
        if (piece.size() != pieceEnd - pieceStart)
            return;  // a read error, which the source reports
        std::size_t at = piece.size();  // the piece not walked yet is [0, at)
        while (at > 0) {
            if (inBreak) {
                // An LF with the CRs before it, or a run of CRs: an LF
                // before such a run is a break of its own.
                while (at > 0 && piece[at - 1] == '\r')
                    --at;
                if (at == 0)
                    break;
                inBreak = false;
            }
            const std::size_t lastBreak = LastBreak(piece, at);
            if (lastBreak == std::string_view::npos) {
                PrependCapped(carried, piece.substr(0, at));
                break;
            }
            const std::string_view part = piece.substr(lastBreak + 1, at - lastBreak - 1);
            bool goOn = true;
            if (carried.empty()) {
                goOn = visit(part.substr(0, kMaxLineBytes));
            } else {
                PrependCapped(carried, part);
                goOn = visit(carried);
                carried.clear();
            }
            if (!goOn)
                return;
            inBreak = true;
            at = lastBreak;
        }
        pieceEnd = pieceStart;
    }
    // The first line: empty when the text starts with a break.
    visit(carried);
}

}  // namespace orva
