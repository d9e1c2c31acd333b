#pragma once

#include <ostream>
#include <string>

#include "base/status.h"
#include "pipeline/batch_request.h"

namespace orva {

// "-" as an output's name: standard output. The output is written like any
// other, to a file of its own in a folder under TMPDIR, and copied to
// standard output once it is complete, so that a run that fails writes
// nothing there either. At most one output can be "-".
class StandardOutput {
public:
    static constexpr const char* kName = "-";

    StandardOutput() = default;
    ~StandardOutput();
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    // Points the output of `batch` named "-" at the file; ok when none is.
    Status Take(BatchRequest& batch);
    bool taken() const { return !file_.empty(); }
    // The finished output to `out`; nothing when no output was "-".
    Status CopyTo(std::ostream& out) const;

private:
    std::string folder_;
    std::string file_;
    int heldSlot_ = -1;
};

}  // namespace orva
