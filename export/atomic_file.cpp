#include "export/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "export/temporary_files.h"

namespace orva {
namespace {

// Output goes out in large writes: a batch run writes hundreds of MB.
constexpr std::size_t kStreamBufferBytes = 256 * 1024;

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Permissions a plain new file would get under the current umask.
mode_t DefaultFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The file a write to `path` lands in: symbolic links are followed, so
// that the link itself stays a link. A dangling link gives the path it
// points to.
Result<std::string> FollowLinks(const std::string& path)
{
    namespace fs = std::filesystem;
    fs::path current = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code failure;
        if (!fs::is_symlink(fs::symlink_status(current, failure)))
            return current.string();
        fs::path next = fs::read_symlink(current, failure);
        if (failure)
            return current.string();
        current = next.is_relative() ? current.parent_path() / next : next;
    }
    return Status::Failure(std::strerror(ELOOP));
}

}  // namespace

AtomicFile::AtomicFile(const std::string& path) : path_(path)
{
    // The kernel follows every link, /dev/stdout and /proc/self/fd/N
    // included; the names are only needed to replace a regular file.
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (!exists) {
        Result<std::string> followed = FollowLinks(path);  // a new file, or a dangling link's target
        if (followed.ok())
            target_ = std::move(followed).value();
        else
            Fail(followed.status().reason());
    } else if (S_ISREG(existing.st_mode)) {
        std::error_code failure;
        target_ = std::filesystem::canonical(path, failure).string();
        if (failure)
            Fail(failure.message());
    } else {
        target_ = path;
    }
    if (!status_.ok())
        return;
    if (exists && S_ISDIR(existing.st_mode)) {
        Fail("is a directory");
        return;
    }
    // A pipe or a device is not a file to replace: the node must stay, and
    // is written directly.
    const bool direct = exists && !S_ISREG(existing.st_mode);
    if (!direct) {
        temporary_ = FolderOf(target_) + "/.orva-XXXXXX";
        const int fd = ::mkstemp(temporary_.data());
        if (fd < 0) {
            // ENOENT here is about the folder: the file is to be made.
            Fail(errno == ENOENT ? "the folder " + FolderOf(target_) + " does not exist" : std::strerror(errno));
            temporary_.clear();
            return;
        }
        heldSlot_ = HoldTemporaryFile(temporary_);
        if (exists) {
            // The new file takes the place of the old one in every respect
            // a reader can see: owner and group where we may set them, and
            // the permissions (a private export stays private).
            if (::fchown(fd, existing.st_uid, existing.st_gid) != 0
                && ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid) != 0) {
                // Neither could be kept: the new file belongs to us.
            }
            ::fchmod(fd, existing.st_mode & 07777);
        } else {
            ::fchmod(fd, DefaultFileMode());
        }
        ::close(fd);
    }
    buffer_.resize(kStreamBufferBytes);
    out_.rdbuf()->pubsetbuf(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    errno = 0;
    out_.open(direct ? target_ : temporary_, std::ios::binary | std::ios::trunc);
    if (!out_) {
        Fail(errno != 0 ? std::strerror(errno) : "cannot be opened");
        Abandon();
    }
}

AtomicFile::~AtomicFile()
{
    if (!finished_)
        Abandon();
}

void AtomicFile::Abandon()
{
    finished_ = true;
    out_.close();
    if (!temporary_.empty())
        std::remove(temporary_.c_str());
    ReleaseTemporaryFile(heldSlot_);
}

Status AtomicFile::Commit()
{
    if (finished_)
        return status_;
    // A file that could not be opened says why, not that writing to it failed.
    if (!status_.ok()) {
        Abandon();
        return status_;
    }
    errno = 0;
    out_.flush();
    if (out_)
        out_.close();
    if (!out_)
        Fail(errno != 0 ? std::strerror(errno) : "write error");
    if (status_.ok() && !temporary_.empty() && std::rename(temporary_.c_str(), target_.c_str()) != 0)
        Fail(std::strerror(errno));
    if (!status_.ok()) {
        Abandon();
        return status_;
    }
    finished_ = true;
    ReleaseTemporaryFile(heldSlot_);
    return status_;
}

Status WriteFileAtomically(const std::string& path, const std::function<void(std::ostream&)>& produce)
{
    AtomicFile file(path);
    if (!file.openStatus().ok())
        return file.openStatus();
    try {
        produce(file.stream());
    } catch (const std::exception& e) {
        return Status::Failure(e.what(), path);  // the file is abandoned
    }
    return file.Commit();
}

}  // namespace orva
