#pragma once

#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "base/status.h"

namespace orva {

// Writes a file through a temporary file in the same folder that is renamed
// over the target only once everything was written, so a failure at any
// point leaves an earlier file of that name as it was. `produce` writes the
// content; a stream left failed, or an exception from it, fails the write.
//
// The replaced file's permissions, owner and group (where permitted) carry
// over; a new file follows the umask. A failure is about `path`. A symbolic link is followed and the
// file it names is replaced, never the link. A pipe or a device is written
// directly: there is no file to replace. The temporary file is removed on
// SIGINT and SIGTERM once RemoveTemporaryFilesOnSignals() was called.
Status WriteFileAtomically(const std::string& path, const std::function<void(std::ostream&)>& produce);

// The same for content that is written bit by bit over a long run: the
// temporary file is opened at once, Commit() puts it in place, and an
// AtomicFile destroyed without Commit() leaves the old file as it was.
class AtomicFile {
public:
    explicit AtomicFile(const std::string& path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Why the file could not even be started; ok when it could.
    const Status& openStatus() const { return status_; }
    std::ostream& stream() { return out_; }
    // Finishes the file: flushed, closed and renamed over the target.
    Status Commit();

private:
    void Abandon();

    std::string target_;
    std::string temporary_;  // empty when writing straight into a pipe or device
    int heldSlot_ = -1;
    bool finished_ = false;
    void Fail(std::string reason) { status_ = Status::Failure(std::move(reason), path_); }

    std::string path_;  // as the caller named it, for the failure
    Status status_;
    std::vector<char> buffer_;  // declared before out_, which writes into it
    std::ofstream out_;
};

}  // namespace orva
