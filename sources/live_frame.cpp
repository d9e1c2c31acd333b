#include "sources/live_frame.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "decoder/hex_text.h"
#include "sources/kiss_file_reader.h"
#include "sources/kiss_framing.h"
#include "timebase/timestamp_text.h"

namespace orva {

bool IsBeaconFrame(std::string_view unescaped)
{
    return unescaped.size() == 1 + kBeaconLength;
}

DecodeResult DecodeLiveFrame(std::string_view unescaped, DecoderSession& session, DecodeSink& sink,
                             const Clock& clock)
{
    if (session.store.full())
        return DecodeResult::StoreFull;
    const std::string_view payload = unescaped.substr(1);
    session.currentTimestamp = TimestampNow(clock);
    session.currentHexDump.clear();
    session.currentHexDump.reserve(2 * payload.size());
    for (std::size_t k = 0; k < payload.size(); ++k) {
        const auto byte = static_cast<std::uint8_t>(payload[k]);
        AppendByteHex(session.currentHexDump, byte);
        session.frameBuffer.bytes[k + 1] = byte;
    }
    return DecodeFrame(session, sink);
}

std::string DayLogPath(const std::string& folder, const Clock& clock)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + TimestampNow(clock).substr(0, 10) + "_orva.kss";
}

AppendResult AppendToDayLog(const std::string& path, std::string_view raw, DecoderSession& session,
                            const Clock& clock)
{
    std::ofstream file(path, std::ios::binary | std::ios::app);
    if (!file)
        return {std::strerror(errno)};
    errno = 0;
    WriteTimestampFrame(file, session, clock);
    file.write(raw.data(), static_cast<std::streamsize>(raw.size()));
    file.close();
    if (!file)
        return {errno != 0 ? std::strerror(errno) : "write error"};
    return {};
}

}  // namespace orva
