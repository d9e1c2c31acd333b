#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace orva {

struct WriteResult {
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

// Writes a file through a temporary file in the same folder that is renamed
// over the target only once everything was written, so a failure at any
// point leaves an earlier file of that name as it was. `produce` writes the
// content; a stream left failed, or an exception from it, fails the write.
//
// The replaced file's permissions, owner and group (where permitted) carry
// over; a new file follows the umask. A symbolic link is followed and the
// file it names is replaced, never the link. A pipe or a device is written
// directly: there is no file to replace. The temporary file is removed on
// SIGINT and SIGTERM once RemoveTemporaryFilesOnSignals() was called.
WriteResult WriteFileAtomically(const std::string& path,
                                const std::function<void(std::ostream&)>& produce);

}  // namespace orva
