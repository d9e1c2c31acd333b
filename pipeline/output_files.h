#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "export/atomic_file.h"
#include "export/export_formats.h"
#include "export/tlm_report.h"
#include "pipeline/batch_request.h"

namespace orva {

// The files a batch run writes. Each is written beside its final name while
// the inputs are read and put in place by Commit, so that a run that fails
// leaves every earlier file as it was.
class OutputFiles {
public:
    // Opens every file the request names and writes the headers of the
    // exports of records.
    explicit OutputFiles(const BatchRequest& request);

    // The streams to write to; nothing for a file that was not asked for,
    // and for a report of one record, which Commit writes.
    std::ostream* exportStream(const ExportFormat& format) { return Stream(exports_[RowOf(format)]); }
    std::ostream* influx() { return Stream(influx_); }
    std::ostream* frameLog() { return Stream(frameLog_); }

    // Writes the reports of one record that were asked for, and puts every
    // file in place: the exports in the order of their table, then the
    // points and the frame log. The failure of each that could not be
    // written, about its path; nothing when all are in place.
    std::vector<Status> Commit(const GridSnapshot& report);

private:
    static std::ostream* Stream(const std::unique_ptr<AtomicFile>& file) { return file ? &file->stream() : nullptr; }

    const BatchRequest& request_;
    std::vector<std::unique_ptr<AtomicFile>> exports_;  // by row of ExportFormats()
    std::unique_ptr<AtomicFile> influx_, frameLog_;
};

}  // namespace orva
