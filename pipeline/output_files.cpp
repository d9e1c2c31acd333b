#include "pipeline/output_files.h"

#include "export/csv_export.h"
#include "export/mag_export.h"
#include "export/table_export.h"

namespace orva {
namespace {

std::unique_ptr<AtomicFile> Open(const std::string& path)
{
    return path.empty() ? nullptr : std::make_unique<AtomicFile>(path);
}

}  // namespace

OutputFiles::OutputFiles(const BatchRequest& request)
    : request_(request), csv_(Open(request.csvPath)), mag_(Open(request.magPath)), jsonl_(Open(request.jsonlPath)),
      table_(Open(request.tablePath)), influx_(Open(request.influxPath)), frameLog_(Open(request.frameLogPath))
{
    if (csv_)
        WriteCsvHeader(csv_->stream());
    if (mag_)
        WriteMagHeader(mag_->stream());
    if (table_)
        table_->stream() << TableHeader();
}

std::vector<std::string> OutputFiles::Commit(const GridSnapshot& tlmReport)
{
    std::vector<std::string> failures;
    auto finish = [&](const std::string& path, AtomicFile* file) {
        if (!file)
            return;
        const Status committed = file->Commit();
        if (!committed.ok())
            failures.push_back(UserMessage(committed.About(path), "could not be written"));
    };
    finish(request_.csvPath, csv_.get());
    if (!request_.tlmPath.empty()) {
        AtomicFile tlm(request_.tlmPath);
        if (tlm.openStatus().ok())
            WriteTlmReport(tlm.stream(), tlmReport);
        finish(request_.tlmPath, &tlm);
    }
    finish(request_.magPath, mag_.get());
    finish(request_.jsonlPath, jsonl_.get());
    finish(request_.tablePath, table_.get());
    finish(request_.influxPath, influx_.get());
    finish(request_.frameLogPath, frameLog_.get());
    return failures;
}

}  // namespace orva
