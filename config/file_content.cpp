#include "sources/file_content.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orva {
namespace {

FileContent Failure(std::string reason)
{
    return {{}, std::move(reason)};
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { if (fd_ >= 0) ::close(fd_); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

FileContent ReadWholeFile(const std::string& path, std::uint64_t maxBytes)
{
    // O_NONBLOCK keeps a FIFO from hanging the open; regular files ignore it.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        return Failure(std::strerror(errno));

    struct stat info{};
    if (::fstat(file.get(), &info) != 0)
        return Failure(std::strerror(errno));
    if (S_ISDIR(info.st_mode))
        return Failure("is a directory");
    if (!S_ISREG(info.st_mode))
        return Failure("not a regular file");
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > maxBytes)
        return Failure("file too large (" + std::to_string(size) + " bytes; at most "
                       + std::to_string(maxBytes) + " are read)");

    FileContent content;
    content.bytes.resize(static_cast<std::size_t>(size));
    std::size_t filled = 0;
    // The file may shrink or grow while we read it: take what is there, up
    // to the bound. A file of exactly the bound has grown only once a byte
    // beyond it can be read.
    for (;;) {
        if (filled == content.bytes.size())
            content.bytes.resize(content.bytes.size() + 65536);
        const ssize_t got = ::read(file.get(), content.bytes.data() + filled, content.bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Failure(std::strerror(errno));
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
        if (filled > maxBytes)
            return Failure("file grew beyond " + std::to_string(maxBytes) + " bytes while reading");
    }
    content.bytes.resize(filled);
    return content;
}

std::string_view WithoutByteOrderMark(std::string_view text)
{
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    return text.substr(0, kMark.size()) == kMark ? text.substr(kMark.size()) : text;
}

}  // namespace orva
