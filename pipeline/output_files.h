#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "export/atomic_file.h"
#include "export/tlm_report.h"
#include "pipeline/batch_request.h"

namespace orva {

// The files a batch run writes. Each is written beside its final name while
// the inputs are read and put in place by Commit, so that a run that fails
// leaves every earlier file as it was.
class OutputFiles {
public:
    // Opens every file the request names and writes the CSV, magnetometer
    // and table headers.
    explicit OutputFiles(const BatchRequest& request);

    // The streams to write to; nothing for a file that was not asked for.
    std::ostream* csv() { return Stream(csv_); }
    std::ostream* mag() { return Stream(mag_); }
    std::ostream* jsonl() { return Stream(jsonl_); }
    std::ostream* table() { return Stream(table_); }
    std::ostream* influx() { return Stream(influx_); }
    std::ostream* frameLog() { return Stream(frameLog_); }

    // Writes the TLM report, when one was asked for, and puts every file in
    // place in the order of the usage text. "<path>: could not be written:
    // <why>" for each that failed; nothing when all are in place.
    std::vector<std::string> Commit(const GridSnapshot& tlmReport);

private:
    static std::ostream* Stream(const std::unique_ptr<AtomicFile>& file) { return file ? &file->stream() : nullptr; }

    const BatchRequest& request_;
    std::unique_ptr<AtomicFile> csv_, mag_, jsonl_, table_, influx_, frameLog_;
};

}  // namespace orva
