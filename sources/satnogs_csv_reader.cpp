#include "sources/satnogs_csv_reader.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "decoder/hex_text.h"
#include "sources/kiss_framing.h"
#include "sources/text_lines.h"
#include "timebase/timestamp_text.h"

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

// "2026-12-12T08:14:55Z" (ISO 8601, as some tools write it) in the usual
// form "2026-12-12 08:14:55", keeping any fraction of a second as written.
// The zone may be "Z", "+00:00" or left out: a SatNOGS export's times are
// all UTC. Nothing for a text that is not such a time whole; that one is
// kept as the file gives it.
std::optional<std::string> UsualFormOfIsoTime(std::string_view time)
{
    constexpr std::size_t kDateLength = 10;
    if (time.size() <= kDateLength || time[kDateLength] != 'T')
        return std::nullopt;
    std::string usual = WithoutIsoMarks(time);
    // The usual form may end in " UTC"; an ISO time may not.
    if (usual.find(' ', kDateLength + 1) != std::string::npos || !ParseReceiveTime(usual))
        return std::nullopt;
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

// The byte a pair of the hex text gives, as HexTextToNumber reads it. Two
// plain digits, by far the most common pair, are read here: the general
// reader with its prefix checks took a third of the time of a large export.
std::uint8_t PairValue(std::string_view pair)
{
    if (pair.size() == 2) {
        const int high = HexDigitValue(pair[0]);
        const int low = HexDigitValue(pair[1]);
        if (high >= 0 && low >= 0)
            return static_cast<std::uint8_t>(high << 4 | low);
    }
    return static_cast<std::uint8_t>(HexTextToNumber(pair) & 0xFF);
}

void DecodeLine(std::string_view line, LoadRun& run, std::string& receiveTime)
{
    const std::string_view hex = HexText(line);
    const std::size_t byteCount = (hex.size() + 1) / 2;

    // The session keeps the bytes of the last line read, beacon or not.
    std::array<std::uint8_t, FrameBuffer::kSize>& bytes = run.session.frameBuffer.bytes;
    for (std::size_t k = 1; k <= byteCount && k < FrameBuffer::kSize; ++k) {
        bytes[k] = PairValue(hex.substr(2 * (k - 1), 2));
    }
    if (byteCount != kBeaconLength)
        return;
    AssignTimestamp(receiveTime, line);
    run.Decode(run.session.frameBuffer.beacon(), receiveTime, hex);
}

// The part of a line that identifies its frame: the receive time and the
// hex text, leaving out any further columns (observer and the like).
std::string_view FrameKey(std::string_view line)
{
    const std::size_t start = HexStart(line);
    if (line.size() <= start)
        return line;
    return line.substr(0, start + HexText(line).size());
}

}  // namespace

void LoadSatnogs(ByteSource& bytes, LoadRun& run)
{
    const std::uint64_t start = TextStart(bytes);

    // The counts come first in the frame log, so one pass counts lines and
    // entries (a run of neighbouring lines of the same frame is one entry).
    // A line without text, such as the one after the final line break, is
    // no record; it ends a run all the same.
    std::int64_t lines = 0;
    std::int64_t entries = 0;
    std::string previousKey;
    bool inRun = false;
    ForEachLine(bytes, start, [&](std::string_view line) {
        if (line.empty()) {
            inRun = false;
            return true;
        }
        ++lines;
        const std::string_view key = FrameKey(line);
        if (!inRun || key != previousKey) {
            ++entries;
            previousKey.assign(key);
            inRun = true;
        }
        return true;
    });
    run.sink.AppendFrameLog("records from SatNOGS: " + std::to_string(lines));
    run.sink.AppendFrameLog("after removing duplicates: " + std::to_string(entries));
    run.sink.AppendFrameLog("");
    const auto u = static_cast<std::int32_t>(std::min<std::int64_t>(entries, INT32_MAX));
    run.observer.ProgressMaximum(u);

    // The export is newest first: decode from its last line to its first.
    // Walking backwards, the first line of a run (the one that counts) is
    // the last one met.
    std::string entry;
    std::string receiveTime;
    std::int32_t j = u;
    auto decodeEntry = [&] {
        run.observer.Progress(j--);
        DecodeLine(entry, run, receiveTime);
    };
    bool holding = false;
    ForEachLineBackward(bytes, start, [&](std::string_view line) {
        if (holding && FrameKey(line) == FrameKey(entry)) {
            entry.assign(line);
            return true;
        }
        if (holding)
            decodeEntry();
        if (run.observer.Cancelled())
            return false;
        entry.assign(line);
        holding = !line.empty();
        return true;
    });
    if (holding && !run.observer.Cancelled())
        decodeEntry();
}

void LoadSatnogsBytes(std::string_view content, LoadRun& run)
{
    MemoryBytes bytes(content);
    LoadSatnogs(bytes, run);
}

void LoadSatnogsCsv(const std::string& path, LoadRun& run)
{
    ++run.counts.files;
    run.observer.ProgressMaximum(0);
    run.sink.AppendFrameLog("file: " + path);
    run.observer.Progress(0);
    ReadFileInto(path, run, [&run](ByteSource& bytes) { LoadSatnogs(bytes, run); });
}

}  // namespace orva
