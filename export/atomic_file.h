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
WriteResult WriteFileAtomically(const std::string& path,
                                const std::function<void(std::ostream&)>& produce);

}  // namespace orva
