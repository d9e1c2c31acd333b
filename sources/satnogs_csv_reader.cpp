#include "sources/satnogs_csv_reader.h"

#include <algorithm>

#include "decoder/hex_text.h"
#include "sources/file_content.h"
#include "sources/kiss_framing.h"

namespace orva {
namespace {

constexpr std::size_t kTimestampLength = 19;
constexpr std::size_t kHexStart = 20;  // the frame's hex text starts at character 21

std::string_view HexText(std::string_view line)
{
    if (line.size() <= kHexStart)
        return {};
    std::string_view hex = line.substr(kHexStart);
    // Newer exports go on with "||observer" after the frame.
    return hex.substr(0, hex.find('|'));
}

void DecodeLine(std::string_view line, LoadRun& run)
{
    DecoderSession& session = run.session;
    const std::string_view hex = HexText(line);
    const std::size_t byteCount = (hex.size() + 1) / 2;

    for (std::size_t k = 1; k <= byteCount && k < FrameBuffer::kSize; ++k) {
        const std::string_view pair = hex.substr(2 * (k - 1), 2);
        session.frameBuffer.bytes[k] = static_cast<std::uint8_t>(HexTextToNumber(pair) & 0xFF);
    }
    if (byteCount != kBeaconLength)
        return;
    session.currentTimestamp.assign(line.substr(0, kTimestampLength));
    session.currentHexDump.assign(hex);
    run.Decode();
}

}  // namespace

std::vector<std::string_view> SplitExportLines(std::string_view content)
{
    std::vector<std::string_view> lines;
    if (content.empty())
        return lines;
    const bool crlf = content.find("\r\n") != std::string_view::npos;
    const std::string_view breakText = crlf ? "\r\n" : "\n";
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = content.find(breakText, start);
        if (end == std::string_view::npos) {
            lines.push_back(content.substr(start));
            return lines;
        }
        lines.push_back(content.substr(start, end - start));
        start = end + breakText.size();
    }
}

std::string_view FrameKey(std::string_view line)
{
    if (line.size() <= kHexStart)
        return line;
    return line.substr(0, kHexStart + HexText(line).size());
}

std::vector<std::string_view> RemoveAdjacentDuplicates(const std::vector<std::string_view>& lines)
{
    std::vector<std::string_view> kept;
    for (std::string_view line : lines)
        if (kept.empty() || FrameKey(line) != FrameKey(kept.back()))
            kept.push_back(line);
    return kept;
}

void LoadSatnogsBytes(std::string_view content, LoadRun& run)
{
    const std::vector<std::string_view> lines = SplitExportLines(content);
    const auto lineBreaks = lines.empty() ? 0 : static_cast<std::int32_t>(lines.size() - 1);
    run.sink.AppendFrameLog("records from SatNOGS: " + std::to_string(lineBreaks));

    const std::vector<std::string_view> entries = RemoveAdjacentDuplicates(lines);
    const auto u = static_cast<std::int32_t>(entries.size());
    run.sink.AppendFrameLog("after removing duplicates: " + std::to_string(u));
    run.sink.AppendFrameLog("");
    run.observer.ProgressMaximum(u);

    for (std::int32_t j = u; j >= 1 && !run.observer.Cancelled(); --j) {
        run.observer.Progress(j);
        DecodeLine(entries[static_cast<std::size_t>(j - 1)], run);
    }
}

void LoadSatnogsCsv(const std::string& path, LoadRun& run)
{
    ++run.counts.files;
    run.observer.ProgressMaximum(0);
    run.sink.AppendFrameLog("file: " + path);
    run.observer.Progress(0);
    FileContent content = ReadWholeFile(path);
    if (!content.ok()) {
        ++run.counts.unreadable;
        run.observer.ReadFailed(path, content.error);
    }
    LoadSatnogsBytes(content.bytes, run);
    run.observer.FileFinished(path);
}

}  // namespace orva
