#include "sources/kiss_file_reader.h"

#include <algorithm>
#include <climits>

#include "decoder/frame_decoder.h"
#include "decoder/hex_text.h"
#include "sources/byte_source.h"
#include "sources/kiss_framing.h"
#include "timebase/timestamp_text.h"

namespace orva {
namespace {

constexpr std::size_t kDataFrameLength = 1 + kBeaconLength;  // command byte + payload
constexpr std::size_t kMillisecondFrameLength = 9;  // command byte + 8 bytes
constexpr std::size_t kTimestampTextLength = 27;  // "yyyy-MM-dd HH:mm:ss.mmm UTC"

// The text of a timestamp frame is the 27 characters ending with the first
// "UTC"; a frame with "UTC" too early to have a full time before it, or
// without one, leaves the timestamp as it was. An 8-byte stamp keeps its
// milliseconds: rounded to the second, 23:59:59.600 would fall on the next
// day.
void ReadTimestampFrame(std::string_view s, std::string& timestamp)
{
    if (s.size() == kMillisecondFrameLength) {
        std::uint64_t milliseconds = 0;
        for (std::size_t k = 1; k < s.size(); ++k)
            milliseconds = (milliseconds << 8) | static_cast<unsigned char>(s[k]);
        timestamp = UnixMillisecondsToText(milliseconds);
        return;
    }
    const auto utc = s.find("UTC");
    if (utc == std::string_view::npos || utc + 3 < kTimestampTextLength)
        return;
    timestamp.assign(s.substr(utc + 3 - kTimestampTextLength, kTimestampTextLength));
}

// The frame log's text of a beacon: its bytes as two hex digits and a space each.
void AppendDump(std::string_view payload, std::string& dump)
{
    dump.clear();
    dump.reserve(3 * payload.size());
    for (const char byte : payload) {
        AppendByteHex(dump, static_cast<std::uint8_t>(byte));
        dump.push_back(' ');
    }
}

}  // namespace

// The longest piece between two FENDs that is kept whole. A beacon is at
// most 1 + 2 * 272 bytes escaped; anything longer can only be a timestamp
// text, and no clock writes one of this length. Beyond it a piece is cut,
// so a file without FENDs cannot fill memory.
constexpr std::size_t kMaxPieceBytes = 1 << 20;

void KissLogReader::Read(ByteSource& bytes, FrameObserver& observer)
{
    std::int64_t fends = 0;
    ForEachPiece(bytes, 0,
                 [&fends](std::string_view piece) { fends += std::count(piece.begin(), piece.end(), kFend); });
    observer.FrameLog("kiss frames: " + std::to_string(fends));
    observer.ProgressMaximum(static_cast<std::int32_t>(std::min<std::int64_t>(fends, INT32_MAX)));

    // Walk the pieces between neighbouring FENDs; what precedes the first
    // FEND and follows the last one is never a frame.
    std::string frame;
    std::string unescaped;
    std::string dump;
    std::int64_t index = 0;  // FENDs seen so far
    const HeardBy heardBy = station_.empty() ? HeardBy{} : HeardBy(&station_, 1);
    auto frameEnds = [&] {
        ++index;
        if (index == 1)
            return;
        observer.Progress(static_cast<std::int32_t>(std::min<std::int64_t>(index - 1, INT32_MAX)));
        if (frame.empty())
            return;
        UnescapeKiss(frame, unescaped);
        frame.clear();
        if (unescaped[0] == kTimestampCommand) {
            ReadTimestampFrame(unescaped, timestamp_);
            return;
        }
        if (unescaped.size() != kDataFrameLength)
            return;
        const std::string_view payload = std::string_view(unescaped).substr(1);
        if (observer.WantsFrameLog()) {
            AppendDump(payload, dump);
            observer.FrameLog(FrameLogLine(timestamp_, dump));
        }
        observer.Beacon(timestamp_, BeaconPayload(unescaped), heardBy);
    };
    ForEachPiece(bytes, 0, [&](std::string_view piece) {
        while (!piece.empty() && !observer.Cancelled()) {
            const std::size_t fend = piece.find(kFend);
            const std::string_view part = piece.substr(0, fend);
            if (index > 0 && frame.size() < kMaxPieceBytes)
                frame.append(part.substr(0, kMaxPieceBytes - frame.size()));
            if (fend == std::string_view::npos)
                return;
            frameEnds();
            piece.remove_prefix(fend + 1);
        }
    });
}

void ReadKissBytes(std::string_view content, FrameObserver& observer)
{
    MemoryBytes bytes(content);
    KissLogReader().Read(bytes, observer);
}

}  // namespace orva
