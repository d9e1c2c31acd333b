#include "sources/satnogs_csv_reader.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "decoder/frame_decoder.h"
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

// The station that uploaded a line: the text after the last "|" of a line
// of three or more fields ("time|hex|observer", newer exports
// "time|hex||observer"); none in older exports of two.
std::string_view Uploader(std::string_view line)
{
    const std::size_t first = line.find('|');
    const std::size_t last = line.rfind('|');
    if (first == std::string_view::npos || last == first)
        return {};
    std::string_view name = line.substr(last + 1);
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
        name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.remove_suffix(1);
    return name;
}

// Hands on the beacon of a line whose hex text gives exactly 272 bytes;
// any other line is no beacon.
void ReadLine(std::string_view line, FrameObserver& observer, std::string& receiveTime,
              std::array<std::uint8_t, kBeaconLength>& beacon, HeardBy heardBy)
{
    const std::string_view hex = HexText(line);
    if ((hex.size() + 1) / 2 != kBeaconLength)
        return;
    for (std::size_t k = 0; k < kBeaconLength; ++k)
        beacon[k] = PairValue(hex.substr(2 * k, 2));
    AssignTimestamp(receiveTime, line);
    if (observer.WantsFrameLog())
        observer.FrameLog(FrameLogLine(receiveTime, hex));
    observer.Beacon(receiveTime, beacon, heardBy);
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

void ReadSatnogs(ByteSource& bytes, FrameObserver& observer)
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
    observer.FrameLog("records from SatNOGS: " + std::to_string(lines));
    observer.FrameLog("after removing duplicates: " + std::to_string(entries));
    observer.FrameLog("");
    const auto u = static_cast<std::int32_t>(std::min<std::int64_t>(entries, INT32_MAX));
    observer.ProgressMaximum(u);

    // The export is newest first: decode from its last line to its first.
    // Walking backwards, the first line of a run (the one that counts) is
    // the last one met. The run is one beacon, heard by every station that
    // uploaded a line of it.
    std::string entry;
    std::string receiveTime;
    std::array<std::uint8_t, kBeaconLength> beacon{};
    std::vector<std::string> uploaders;  // of the run's lines, last line first
    std::vector<std::string> heardBy;
    std::int32_t j = u;
    auto decodeEntry = [&] {
        observer.Progress(j--);
        heardBy.clear();
        for (auto name = uploaders.rbegin(); name != uploaders.rend(); ++name)
            if (std::find(heardBy.begin(), heardBy.end(), *name) == heardBy.end())
                heardBy.push_back(*name);
        ReadLine(entry, observer, receiveTime, beacon, heardBy);
    };
    const auto noteUploader = [&](std::string_view line) {
        if (const std::string_view name = Uploader(line); !name.empty())
            uploaders.emplace_back(name);
    };
    bool holding = false;
    ForEachLineBackward(bytes, start, [&](std::string_view line) {
        if (holding && FrameKey(line) == FrameKey(entry)) {
            entry.assign(line);
            noteUploader(line);
            return true;
        }
        if (holding)
            decodeEntry();
        if (observer.Cancelled())
            return false;
        entry.assign(line);
        uploaders.clear();
        noteUploader(line);
        holding = !line.empty();
        return true;
    });
    if (holding && !observer.Cancelled())
        decodeEntry();
}

void ReadSatnogsBytes(std::string_view content, FrameObserver& observer)
{
    MemoryBytes bytes(content);
    ReadSatnogs(bytes, observer);
}

}  // namespace orva
