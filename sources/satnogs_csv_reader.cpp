#include "sources/satnogs_csv_reader.h"

#include <algorithm>
#include <optional>

#include "decoder/hex_text.h"
#include "sources/file_content.h"
#include "sources/kiss_framing.h"

namespace orva {
namespace {

constexpr std::size_t kTimestampLength = 19;
constexpr std::size_t kHexStart = 20;  // the frame's hex text starts at character 21

// Where the frame's hex text starts: after the first "|", or at character 21
// of a line without one.
std::size_t HexStart(std::string_view line)
{
    const std::size_t bar = line.find('|');
    return bar == std::string_view::npos ? kHexStart : bar + 1;
}

std::string_view HexText(std::string_view line)
{
    const std::size_t start = HexStart(line);
    if (line.size() <= start)
        return {};
    std::string_view hex = line.substr(start);
    // Newer exports go on with "||observer" after the frame.
    return hex.substr(0, hex.find('|'));
}

bool IsDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "2026-12-12T08:14:55Z" (ISO 8601, as some tools write it) in the usual
// form "2026-12-12 08:14:55", keeping any fraction of a second; nothing for
// other texts.
std::optional<std::string> UsualFormOfIsoTime(std::string_view time)
{
    if (time.size() < kTimestampLength + 1 || time.back() != 'Z')
        return std::nullopt;
    if (time[4] != '-' || time[7] != '-' || time[10] != 'T' || time[13] != ':' || time[16] != ':')
        return std::nullopt;
    for (std::size_t at : {0, 5, 8, 11, 14, 17})
        if (!IsDigits(time.substr(at, at == 0 ? 4 : 2)))
            return std::nullopt;
    std::string usual(time.substr(0, kTimestampLength));
    usual[10] = ' ';
    usual.append(time.substr(kTimestampLength, time.size() - kTimestampLength - 1));
    return usual;
}

// The receive time of a line: the text before its first "|" as the file
// gives it (the first 19 characters of a line without one), with ISO 8601
// times in the usual form.
void AssignTimestamp(std::string& target, std::string_view line)
{
    const std::size_t bar = line.find('|');
    const std::string_view time = line.substr(0, bar == std::string_view::npos ? kTimestampLength : bar);
    if (const auto usual = UsualFormOfIsoTime(time))
        target = *usual;
    else
        target.assign(time);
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
    AssignTimestamp(session.currentTimestamp, line);
    session.currentHexDump.assign(hex);
    run.Decode();
}

}  // namespace

std::vector<std::string_view> SplitExportLines(std::string_view content)
{
    std::vector<std::string_view> lines;
    content = WithoutByteOrderMark(content);
    if (content.empty())
        return lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = content.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(content.substr(start));
            return lines;
        }
        lines.push_back(content.substr(start, end - start));
        // One break: LF, CR LF, CR CR LF, or CR alone (old Mac files).
        start = content.find_first_not_of('\r', end);
        if (start != std::string_view::npos && content[start] == '\n')
            ++start;
        else if (start == std::string_view::npos)
            start = content.size();
    }
}

std::string_view FrameKey(std::string_view line)
{
    const std::size_t start = HexStart(line);
    if (line.size() <= start)
        return line;
    return line.substr(0, start + HexText(line).size());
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
