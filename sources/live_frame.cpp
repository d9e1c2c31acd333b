#include "sources/live_frame.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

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
    for (const char byte : payload)
        AppendByteHex(session.currentHexDump, static_cast<std::uint8_t>(byte));
    return DecodeIntoStore(session.store, sink, BeaconPayload(unescaped), session.currentTimestamp,
                           session.currentHexDump);
}

std::string DayLogPath(const std::string& folder, const Clock& clock)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + TimestampNow(clock).substr(0, 10) + "_orva.kss";
}

namespace {

constexpr const char* kNotRegular = "not a regular file";

// The log reader takes every frame with the timestamp command byte for a
// timestamp, so a beacon that came with it goes in with 0x00.
void AppendBeacon(std::string& bytes, std::string_view raw)
{
    const std::size_t start = bytes.size();
    bytes += raw;
    const std::size_t command = raw.find_first_not_of(kFend);
    if (command != std::string_view::npos && raw[command] == kTimestampCommand)
        bytes[start + command] = '\0';
}

std::string WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? std::strerror(errno) : "write error";
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace

AppendResult AppendToDayLog(const std::string& path, std::string_view raw, DecoderSession& session,
                            const Clock& clock)
{
    // Only a regular file is a log. O_NONBLOCK keeps a FIFO put in its place
    // from blocking reception until a reader comes (ENXIO when none is there).
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return {errno == ENXIO ? kNotRegular : std::strerror(errno)};
    struct stat status{};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return {kNotRegular};
    }
    std::ostringstream stamp;
    WriteTimestampFrame(stamp, session, clock);
    std::string bytes = stamp.str();
    AppendBeacon(bytes, raw);
    std::string error = WriteAll(fd, bytes);
    if (::close(fd) != 0 && error.empty())
        error = std::strerror(errno);
    return {error};
}

}  // namespace orva
