#include "app/decode_cli.h"

#include <exception>
#include <memory>
#include <optional>
#include <string_view>

#include "app/decode_options.h"
#include "decoder/decoder_session.h"
#include "decoder/field_statistics.h"
#include "decoder/frame_decoder.h"
#include "decoder/limits.h"
#include "decoder/number_text.h"
#include "decoder/render_field_value.h"
#include "export/atomic_file.h"
#include "export/background_batches.h"
#include "export/csv_export.h"
#include "export/jsonl_export.h"
#include "export/mag_export.h"
#include "export/output_path.h"
#include "export/tlm_report.h"
#include "sources/open_files.h"

namespace orva {
namespace {

constexpr const char* kProgram = "orva-decode";

class CliObserver final : public LoadObserver {
public:
    CliObserver(std::ostream& err, bool showProgress) : err_(err), showProgress_(showProgress) {}

    void FileStarting(const std::string& path) override { current_ = path; }
    void ReadFailed(const std::string& path, const std::string& reason) override
    {
        failures_.push_back(path + ": " + reason);
    }
    void ProgressMaximum(std::int32_t maximum) override
    {
        maximum_ = maximum;
        shownPercent_ = -1;
    }
    void Progress(std::int32_t value) override
    {
        if (!showProgress_ || maximum_ < 1000)
            return;
        const int percent = static_cast<int>(100LL * value / maximum_);
        if (percent == shownPercent_)
            return;
        shownPercent_ = percent;
        err_ << '\r' << kProgram << ": reading " << current_ << ' ' << percent << "%" << std::flush;
    }
    void FileFinished(const std::string&) override
    {
        if (shownPercent_ >= 0)
            err_ << "\r\033[K" << std::flush;
        shownPercent_ = -1;
    }
    const std::vector<std::string>& failures() const { return failures_; }

private:
    std::ostream& err_;
    bool showProgress_;
    std::string current_;
    std::int32_t maximum_ = 0;
    int shownPercent_ = -1;
    std::vector<std::string> failures_;
};

// Everything a run writes, fed record by record as the readers decode
// them. It holds no record but the one --tlm reports, so an input of any
// length runs in the same memory.
class StreamedOutputs final : public DecodeSink, public RecordStream {
public:
    StreamedOutputs(const DecodeOptions& options, char decimalSeparator, const Limits* limits)
        : options_(options), separator_(decimalSeparator), statistics_(limits),
          gatherStatistics_(options.stats || limits != nullptr)
    {
        csv_ = Open(options.csvPath);
        mag_ = Open(options.magPath);
        jsonl_ = Open(options.jsonlPath);
        frameLog_ = Open(options.frameLogPath);
        if (csv_)
            WriteCsvHeader(csv_->stream());
        if (mag_)
            WriteMagHeader(mag_->stream());
        if (csv_ || mag_ || jsonl_ || gatherStatistics_)
            rows_ = std::make_unique<BackgroundBatches>(
                [this](BackgroundBatches::Batch& batch, std::size_t count, std::int64_t first,
                       BackgroundBatches::Texts& texts) { FormatRows(batch, count, first, texts); },
                [this](const BackgroundBatches::Batch& batch, std::size_t count,
                       const BackgroundBatches::Texts& texts) { WriteRows(batch, count, texts); });
    }

    void AppendFrameLog(std::string_view line) override
    {
        if (frameLog_)
            frameLog_->stream() << line << "\r\n";
    }
    void SetBrowserMaximum(std::int32_t) override {}
    bool WantsFrameLog() const override { return frameLog_ != nullptr; }

    void Take(const TelemetryRecord& record, const FrameBuffer& frame) override
    {
        if (options_.from || options_.until) {
            const auto time = ParseReceiveTime(record.rxTimestamp);
            if (!time || (options_.from && *time < *options_.from) || (options_.until && *time >= *options_.until))
                return;
        }
        ++count_;
        if (count_ == 1)
            first_ = record.rxTimestamp;
        last_ = record.rxTimestamp;
        if (count_ == options_.tlmRecord) {
            tlmRecord_ = record;
            DecodeValues(frame, tlmRecord_.values);
        }
        // The values are decoded with the formatting, on the workers.
        if (rows_)
            rows_->Add(record, frame);
    }

    std::int64_t count() const { return count_; }
    // Waits until the workers have finished every record handed on.
    void Finish()
    {
        if (rows_)
            rows_->Finish();
    }
    const StatisticsGatherer& statistics() const { return statistics_; }
    std::string TimeSpan() const { return count_ == 0 ? std::string() : TimeSpanText(first_, last_); }

    // The report as a freshly opened window would show the chosen record:
    // empty value boxes, then that record's texts (an unknown state stays
    // empty).
    GridSnapshot TlmGrid() const
    {
        GridSnapshot grid;
        grid.timeSpan = TimeSpan();
        if (count_ == 0)
            return grid;
        for (int i = 0; i < kFieldCount; ++i)
            if (auto text = RenderFieldValue(i, tlmRecord_.values[static_cast<std::size_t>(i)], separator_))
                grid.texts[static_cast<std::size_t>(i)] = std::move(*text);
        return grid;
    }

    // Puts every output in place, in the order of the usage text; false
    // when one of them failed (each failure is reported).
    bool Commit(std::ostream& err)
    {
        Finish();
        bool ok = true;
        auto finish = [&](const std::string& path, AtomicFile* file) {
            if (!file)
                return;
            const WriteResult result = file->Commit();
            if (!result.ok()) {
                err << kProgram << ": " << path << ": could not be written: " << result.error << '\n';
                ok = false;
            }
        };
        finish(options_.csvPath, csv_.get());
        if (!options_.tlmPath.empty()) {
            AtomicFile tlm(options_.tlmPath);
            if (tlm.openError().empty())
                WriteTlmReport(tlm.stream(), TlmGrid());
            finish(options_.tlmPath, &tlm);
        }
        finish(options_.magPath, mag_.get());
        finish(options_.jsonlPath, jsonl_.get());
        finish(options_.frameLogPath, frameLog_.get());
        return ok;
    }

private:
    // On a worker: the values of a batch's records, then their CSV,
    // magnetometer and JSON lines.
    void FormatRows(BackgroundBatches::Batch& batch, std::size_t count, std::int64_t first,
                    BackgroundBatches::Texts& texts) const
    {
        texts.resize(3);
        for (std::size_t i = 0; i < count; ++i) {
            TelemetryRecord& record = batch[i].record;
            DecodeValues(batch[i].frame, record.values);
            if (csv_)
                AppendCsvRow(texts[0], record, separator_);
            if (mag_)
                AppendMagRow(texts[1], record, separator_);
            if (jsonl_)
                AppendJsonLine(texts[2], record, first + static_cast<std::int64_t>(i));
        }
    }
    // On one worker at a time, in record order.
    void WriteRows(const BackgroundBatches::Batch& batch, std::size_t count, const BackgroundBatches::Texts& texts)
    {
        if (gatherStatistics_)
            for (std::size_t i = 0; i < count; ++i)
                statistics_.Add(batch[i].record);
        if (csv_)
            csv_->stream() << texts[0];
        if (mag_)
            mag_->stream() << texts[1];
        if (jsonl_)
            jsonl_->stream() << texts[2];
    }

    static std::unique_ptr<AtomicFile> Open(const std::string& path)
    {
        return path.empty() ? nullptr : std::make_unique<AtomicFile>(path);
    }

    const DecodeOptions& options_;
    char separator_;
    StatisticsGatherer statistics_;
    bool gatherStatistics_;  // only --stats and --limits need them
    std::unique_ptr<AtomicFile> csv_, mag_, jsonl_, frameLog_;
    std::int64_t count_ = 0;
    std::string first_, last_;
    TelemetryRecord tlmRecord_;
    std::unique_ptr<BackgroundBatches> rows_;  // last: stops before the files go
};

void PrintSummary(std::ostream& out, const DecodeOptions& options, const LoadRun& run,
                  const StreamedOutputs& outputs)
{
    out << "files:     " << options.inputs.size() << '\n'
        << "frames:    " << run.counts.decoded + run.counts.refused << '\n'
        << "records:   " << outputs.count() << '\n';
    if (const std::string span = outputs.TimeSpan(); !span.empty())
        out << span << '\n';
}

// Refuses outputs that name a file the run reads or each other; the exit
// status, or nothing when all is well.
std::optional<int> CheckOutputPaths(const DecodeOptions& options, std::ostream& err)
{
    const std::vector<std::pair<const char*, const std::string*>> outputs = {
        {"--csv", &options.csvPath}, {"--tlm", &options.tlmPath},
        {"--mag", &options.magPath}, {"--jsonl", &options.jsonlPath}, {"--frame-log", &options.frameLogPath}};
    std::vector<std::string> chosen;
    for (const auto& [option, path] : outputs) {
        if (path->empty())
            continue;
        for (const std::string& input : options.inputs)
            if (SameFile(*path, input)) {
                err << kProgram << ": " << *path << ": is one of the input files; refusing to overwrite it\n";
                return 1;
            }
        if (!options.limitsPath.empty() && SameFile(*path, options.limitsPath)) {
            err << kProgram << ": " << *path << ": is the --limits file; refusing to overwrite it\n";
            return 1;
        }
        for (const std::string& other : chosen)
            if (SameFile(*path, other)) {
                err << kProgram << ": " << *path << ": named for two outputs\n";
                return 2;
            }
        chosen.push_back(*path);
    }
    return std::nullopt;
}

int RunAndWrite(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress)
{
    const ParsedOptions parsed = ParseDecodeOptions(args);
    if (!parsed.error.empty()) {
        err << kProgram << ": " << parsed.error << "\nTry '" << kProgram << " --help'.\n";
        return 2;
    }
    const DecodeOptions& options = parsed.options;
    if (options.help) {
        out << kDecodeUsage;
        return 0;
    }
    if (options.version) {
        out << kProgram << ' ' << ORVA_VERSION << '\n';
        return 0;
    }
    if (options.jsonKeys) {
        out << JsonKeysTable();
        return 0;
    }
    if (options.receiver) {
        err << kProgram << ": --connect: this build has no live reception (it needs Qt's network module)\n";
        return 2;
    }
    if (const auto refused = CheckOutputPaths(options, err))
        return *refused;

    std::optional<LimitsFile> limits;
    if (!options.limitsPath.empty()) {
        limits = ReadLimits(options.limitsPath);
        for (const std::string& problem : limits->problems)
            err << kProgram << ": " << problem << '\n';
        if (!limits->readError.empty())
            return 1;
        // Checking against no limit at all would pass every record.
        if (!limits->limits.any()) {
            err << kProgram << ": " << (options.check ? "" : "warning: ") << options.limitsPath
                << ": not one usable limit in it\n";
            if (options.check)
                return 1;
        }
    }

    // Outputs are written while the inputs are read and put in place only
    // when every input could be read: otherwise nothing is written at all.
    const char separator = LocaleDecimalSeparator();
    StreamedOutputs outputs(options, separator, limits ? &limits->limits : nullptr);
    auto session = std::make_unique<DecoderSession>();
    CliObserver observer(err, showProgress);
    LoadRun run{*session, outputs, observer, {}, {}, &outputs};
    std::vector<std::string> empty;
    for (const std::string& path : options.inputs) {
        const std::int64_t before = run.counts.decoded;
        const std::size_t failures = observer.failures().size();
        LoadFile(path, options.forcedKind.value_or(SourceKindForPath(path)), run);
        if (run.counts.decoded == before && observer.failures().size() == failures)
            empty.push_back(path);
    }
    // A file without a single frame is most likely the wrong file; forced
    // to the wrong reader it is a mistake to say so, not a success.
    bool wrongReader = false;
    for (const std::string& path : empty) {
        if (options.forcedKind) {
            const bool kiss = *options.forcedKind == SourceKind::Kiss;
            if (FindsFrames(path, kiss ? SourceKind::Satnogs : SourceKind::Kiss)) {
                err << kProgram << ": " << path
                    << (kiss ? " looks like a SatNOGS export; drop --kiss\n" : " looks like a KISS log; drop --satnogs\n");
                wrongReader = true;
                continue;
            }
        }
        err << kProgram << ": warning: " << path << ": no ORVA-KX frame found\n";
    }

    for (const std::string& failure : observer.failures())
        err << kProgram << ": " << failure << '\n';
    if (!observer.failures().empty() || wrongReader)
        return 1;

    if (!options.tlmPath.empty() && outputs.count() > 0 && options.tlmRecord > outputs.count()) {
        err << kProgram << ": --record " << options.tlmRecord << ": there are only " << outputs.count()
            << " records\n";
        return 2;
    }
    const bool anyOutput = !options.csvPath.empty() || !options.tlmPath.empty() || !options.magPath.empty()
        || !options.jsonlPath.empty() || !options.frameLogPath.empty();
    outputs.Finish();
    if (options.stats)
        out << outputs.statistics().Report(separator);
    else if (!anyOutput)
        PrintSummary(out, options, run, outputs);
    if (anyOutput && !outputs.Commit(err))
        return 1;
    if (limits && outputs.statistics().recordsOutsideRed() > 0) {
        err << kProgram << ": " << outputs.statistics().recordsOutsideRed() << " of " << outputs.count()
            << " records are beyond a red limit\n";
        if (options.check)
            return 3;
    }
    return 0;
}

}  // namespace

int RunDecodeCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 bool showProgress)
{
    int status = 1;
    try {
        status = RunAndWrite(args, out, err, showProgress);
    } catch (const std::exception& error) {
        // From the workers that format and write the outputs; none was put in place.
        err << kProgram << ": " << error.what() << '\n';
    }
    // A summary that never reached its reader (a full disk, a closed pipe)
    // is a failure, not a success.
    if (!out.flush()) {
        err << kProgram << ": standard output could not be written\n";
        return 1;
    }
    return status;
}

}  // namespace orva
