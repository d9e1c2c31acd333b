#pragma once

#include <cstdint>
#include <string>

#include "base/status.h"

namespace orva {

// The size of one piece read from a file: large enough that reading costs
// little per byte, small enough to be nothing next to the rest of the
// program.
inline constexpr std::size_t kFilePieceBytes = 1 << 20;

// A file descriptor that closes itself.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }

private:
    int fd_;
};

struct OpenedFile {
    FileDescriptor file;
    std::uint64_t size = 0;  // when it was opened
};

// Opens a regular file to read. Directories, devices and pipes are refused
// ("is a directory", "not a regular file"), as is what cannot be opened,
// with the system's reason, about `path`. Every input goes through here, so
// that all of them refuse the same things in the same words.
Result<OpenedFile> OpenRegularFile(const std::string& path);

// Reads up to `length` bytes at `offset` into `into`; fewer only at the end
// of the file or on an error, which `failure` then names. The bytes read
// before an error are good, so the count and the failure come back both.
std::size_t ReadAt(int fd, std::uint64_t offset, char* into, std::size_t length, Status& failure);

}  // namespace orva
