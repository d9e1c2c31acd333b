/*
 * Keeps an accepted-up-to mark durable in a two-slot file. Open must come first and holds the
 * descriptor until destruction. Read picks the highest-sequence slot whose checksum matches. Write
 * puts the next sequence in the other slot, so slots alternate and a torn write leaves the earlier
 * mark readable.
 */
#include "station/sent_mark.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace orva {
namespace {

// FNV-1a: enough to tell a whole slot from a torn one.
std::uint64_t Checksum(std::string_view text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string Fields(std::uint64_t sequence, SentMark::Mark mark)
{
    return std::to_string(sequence) + " " + std::to_string(mark.generation) + " " + std::to_string(mark.offset);
}

}  // namespace

SentMark::~SentMark()
{
    if (fd_ >= 0)
        ::close(fd_);
}

Status SentMark::Open(const std::string& path, int folderFd)
{
    path_ = path;
    // Existence is checked before O_CREAT, since only a newly made file needs its folder entry
    // synced.
    const bool existed = ::access(path.c_str(), F_OK) == 0;
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0)
        return Status::Failure(std::strerror(errno), path);
    if (!existed && ::fsync(folderFd) != 0)
        return Status::Failure(std::strerror(errno), path);
    return {};
}

std::optional<SentMark::Mark> SentMark::Read()
{
    std::optional<Mark> newest;
    for (std::size_t slot = 0; slot < 2; ++slot) {
        // The extra zero byte ends the text for sscanf; a short read leaves that slot out.
        char text[kSlotBytes + 1] = {};
        if (::pread(fd_, text, kSlotBytes, static_cast<off_t>(slot * kSlotBytes)) != static_cast<ssize_t>(kSlotBytes))
            continue;
        std::uint64_t sequence = 0, checksum = 0;
        Mark mark;
        // The checksum is recomputed over the re-rendered fields, so a torn or garbled slot fails
        // to match and is skipped.
        if (std::sscanf(text, "%" SCNu64 " %" SCNu64 " %" SCNu64 " %" SCNx64, &sequence, &mark.generation, &mark.offset,
                        &checksum)
                != 4
            || checksum != Checksum(Fields(sequence, mark)))
            continue;
        // Of two whole slots the higher sequence wins, and sequence_ is left at it so the next
        // Write goes to the other slot.
        if (!newest || sequence > sequence_) {
            newest = mark;
            sequence_ = sequence;
        }
    }
    return newest;
}

Status SentMark::Write(Mark mark)
{
    ++sequence_;
    const std::string fields = Fields(sequence_, mark);
    char checksum[17];
    std::snprintf(checksum, sizeof checksum, "%016" PRIx64, Checksum(fields));
    std::string slot = fields + " " + checksum;
    // Spaces pad the text to kSlotBytes minus one, and the newline makes it exactly one slot.
    slot.resize(kSlotBytes - 1, ' ');
    slot += '\n';
    // Odd sequences go to the second slot, even ones to the first.
    const off_t at = static_cast<off_t>((sequence_ % 2) * kSlotBytes);
    const ssize_t written = ::pwrite(fd_, slot.data(), slot.size(), at);
    if (written != static_cast<ssize_t>(slot.size()))
        return Status::Failure(written < 0 ? std::strerror(errno) : "write error", path_);
    // fdatasync makes the mark durable before success is returned.
    if (::fdatasync(fd_) != 0)
        return Status::Failure(std::strerror(errno), path_);
    return {};
}

}  // namespace orva
