#include "export/day_log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sources/kiss_framing.h"
#include "timebase/timestamp_text.h"

namespace orva {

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

Status WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return Status::Failure(written < 0 ? std::strerror(errno) : "write error");
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace

Status AppendToDayLog(const std::string& path, std::string_view raw, const Clock& clock)
{
    // Only a regular file is a log. O_NONBLOCK keeps a FIFO put in its place
    // from blocking reception until a reader comes (ENXIO when none is there).
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return Status::Failure(errno == ENXIO ? kNotRegular : std::strerror(errno), path);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return Status::Failure(kNotRegular, path);
    }
    std::string bytes = KissTimestampFrame(TimestampNow(clock) + " UTC");
    AppendBeacon(bytes, raw);
    Status written = WriteAll(fd, bytes);
    if (::close(fd) != 0 && written.ok())
        written = Status::Failure(std::strerror(errno));
    return written.About(path);
}

}  // namespace orva
