/*
 * At construction, opens an AtomicFile for each named line export, for the points and for the
 * frame log, and writes the line exports' headers at once. The run streams into these files.
 * Commit then writes the one-record reports into fresh files and commits each file, collecting
 * every failure with its path instead of stopping at the first.
 */
#include "pipeline/output_files.h"

namespace orva {
namespace {

// Null for an empty path means not asked for, which Stream and finish both treat as nothing to do.
std::unique_ptr<AtomicFile> Open(const std::string& path)
{
    return path.empty() ? nullptr : std::make_unique<AtomicFile>(path);
}

}  // namespace

OutputFiles::OutputFiles(const BatchRequest& request)
    : request_(request), influx_(Open(request.influxPath)), frameLog_(Open(request.frameLogPath))
{
    for (const ExportFormat& format : ExportFormats()) {
        const RecordLines* lines = std::get_if<RecordLines>(&format.writer);
        // Report rows stay null here, so exportStream gives no stream for them; they are written
        // in Commit.
        exports_.push_back(lines ? Open(request.PathOf(format)) : nullptr);
        if (exports_.back() && lines->writeHeader)
            lines->writeHeader(exports_.back()->stream());
    }
}

std::vector<Status> OutputFiles::Commit(const GridSnapshot& report)
{
    std::vector<Status> failures;
    auto finish = [&](const std::string& path, AtomicFile* file) {
        if (!file)
            return;
        const Status committed = file->Commit();
        if (!committed.ok())
            failures.push_back(committed.About(path));
    };
    for (const ExportFormat& format : ExportFormats()) {
        const std::string& path = request_.PathOf(format);
        const auto* writeReport = std::get_if<RecordReport>(&format.writer);
        if (!writeReport || path.empty()) {
            finish(path, exports_[RowOf(format)].get());
            continue;
        }
        AtomicFile file(path);
        // If the report's file did not open, nothing is written, but Commit is still called and
        // its status collected.
        if (file.openStatus().ok())
            (*writeReport)(file.stream(), report);
        finish(path, &file);
    }
    finish(request_.influxPath, influx_.get());
    finish(request_.frameLogPath, frameLog_.get());
    return failures;
}

}  // namespace orva
