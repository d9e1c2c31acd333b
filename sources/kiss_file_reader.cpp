#include "sources/kiss_file_reader.h"

#include <algorithm>
#include <cstring>

#include "decoder/hex_text.h"
#include "sources/file_content.h"
#include "sources/kiss_framing.h"
#include "timebase/timestamp_text.h"

namespace orva {
namespace {

constexpr std::size_t kDataFrameLength = 1 + kBeaconLength;  // command byte + payload
constexpr std::size_t kMillisecondFrameLength = 9;           // command byte + 8 bytes
constexpr std::size_t kTimestampTextLength = 27;             // "yyyy-MM-dd HH:mm:ss.mmm UTC"

// The text of a timestamp frame is the 27 characters ending with the first
// "UTC"; a frame with "UTC" too early to have a full time before it, or
// without one, leaves the timestamp as it was.
void ReadTimestampFrame(std::string_view s, std::string& timestamp)
{
    if (s.size() == kMillisecondFrameLength) {
        double milliseconds = 0;
        for (std::size_t k = 1; k < s.size(); ++k)
            milliseconds = milliseconds * 256 + static_cast<unsigned char>(s[k]);
        timestamp = UnixSecondsToText(milliseconds / 1000);
        return;
    }
    const auto utc = s.find("UTC");
    if (utc == std::string_view::npos || utc + 3 < kTimestampTextLength)
        return;
    timestamp.assign(s.substr(utc + 3 - kTimestampTextLength, kTimestampTextLength));
}

void DecodeDataFrame(std::string_view s, LoadRun& run)
{
    DecoderSession& session = run.session;
    const std::size_t stored = std::min(s.size(), FrameBuffer::kSize);
    std::memcpy(session.frameBuffer.bytes.data(), s.data(), stored);
    if (s.size() != kDataFrameLength)
        return;

    std::string& dump = session.currentHexDump;
    dump.clear();
    dump.reserve(3 * kBeaconLength);
    for (std::size_t k = 1; k < s.size(); ++k) {
        AppendByteHex(dump, static_cast<std::uint8_t>(s[k]));
        dump.push_back(' ');
    }
    session.currentTimestamp = run.kissTimestamp;
    run.Decode();
}

}  // namespace

void WriteTimestampFrame(std::ostream& file, DecoderSession& session, const Clock& clock)
{
    session.currentTimestamp = TimestampNow(clock) + " UTC";
    file << KissTimestampFrame(session.currentTimestamp);
}

void LoadKissBytes(std::string_view content, LoadRun& run)
{
    const auto fends = static_cast<std::int32_t>(std::count(content.begin(), content.end(), kFend));
    run.sink.AppendFrameLog("kiss frames: " + std::to_string(fends));
    run.observer.ProgressMaximum(fends);

    // Walk the pieces between neighbouring FENDs; what precedes the first
    // FEND and follows the last one is never a frame.
    std::string unescaped;
    std::size_t start = content.find(kFend);
    for (std::int32_t i = 1; i < fends && !run.observer.Cancelled(); ++i) {
        const std::size_t end = content.find(kFend, start + 1);
        const std::string_view piece = content.substr(start + 1, end - start - 1);
        start = end;
        run.observer.Progress(i);
        if (piece.empty())
            continue;
        UnescapeKiss(piece, unescaped);
        if (unescaped[0] == kTimestampCommand)
            ReadTimestampFrame(unescaped, run.kissTimestamp);
        else
            DecodeDataFrame(unescaped, run);
    }
}

void LoadKissFile(const std::string& path, LoadRun& run)
{
    ++run.counts.files;
    FileContent content = ReadWholeFile(path);
    if (!content.ok()) {
        ++run.counts.unreadable;
        run.observer.ReadFailed(path, content.error);
    }
    LoadKissBytes(content.bytes, run);
    run.observer.FileFinished(path);
}

}  // namespace orva
