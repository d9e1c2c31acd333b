#include "app/decode_cli.h"

#include <functional>
#include <memory>
#include <string_view>

#include "app/decode_options.h"
#include "decoder/decoder_session.h"
#include "decoder/number_text.h"
#include "decoder/render_field_value.h"
#include "export/atomic_file.h"
#include "export/csv_export.h"
#include "export/mag_export.h"
#include "export/output_path.h"
#include "export/tlm_report.h"
#include "sources/open_files.h"

namespace orva {
namespace {

constexpr const char* kProgram = "orva-decode";

// Keeps the frame log only when somebody asked for it.
class CliSink final : public DecodeSink {
public:
    explicit CliSink(bool keepLog) : keepLog_(keepLog) {}
    void AppendFrameLog(std::string_view line) override
    {
        if (!keepLog_)
            return;
        log_ += line;
        log_ += "\r\n";
    }
    void SetBrowserMaximum(std::int32_t) override {}
    const std::string& log() const { return log_; }

private:
    bool keepLog_;
    std::string log_;
};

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

struct Output {
    const char* option;
    const std::string& path;
};

// The report as a freshly opened window would show record n: empty value
// boxes, then that record's texts (an unknown state stays empty).
GridSnapshot GridShowing(const RecordStore& store, std::int32_t n, char decimalSeparator)
{
    GridSnapshot grid;
    grid.timeSpan = TimeSpanText(store);
    if (store.recordCount() == 0)
        return grid;
    const TelemetryRecord& record = store.slot(n);
    for (int i = 0; i < kFieldCount; ++i)
        if (auto text = RenderFieldValue(i, record.values[static_cast<std::size_t>(i)], decimalSeparator))
            grid.texts[static_cast<std::size_t>(i)] = std::move(*text);
    return grid;
}

void PrintSummary(std::ostream& out, const DecodeOptions& options, const LoadRun& run)
{
    const RecordStore& store = run.session.store;
    out << "files:     " << options.inputs.size() << '\n'
        << "frames:    " << run.counts.decoded + run.counts.refused << '\n'
        << "records:   " << store.recordCount() << '\n';
    if (const std::string span = TimeSpanText(store); !span.empty())
        out << span << '\n';
}

}  // namespace

namespace {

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

    const std::vector<Output> outputs = {{"--csv", options.csvPath}, {"--tlm", options.tlmPath},
                                         {"--mag", options.magPath}, {"--frame-log", options.frameLogPath}};
    std::vector<std::string> chosen;
    for (const Output& output : outputs) {
        if (output.path.empty())
            continue;
        for (const std::string& input : options.inputs)
            if (SameFile(output.path, input)) {
                err << kProgram << ": " << output.path << ": is one of the input files; refusing to overwrite it\n";
                return 1;
            }
        for (const std::string& other : chosen)
            if (SameFile(output.path, other)) {
                err << kProgram << ": " << output.path << ": named for two outputs\n";
                return 2;
            }
        chosen.push_back(output.path);
    }

    auto session = std::make_unique<DecoderSession>();
    CliSink sink(!options.frameLogPath.empty());
    CliObserver observer(err, showProgress);
    LoadRun run{*session, sink, observer, {}, {}};
    for (const std::string& path : options.inputs)
        LoadFile(path, options.forcedKind.value_or(SourceKindForPath(path)), run);

    for (const std::string& failure : observer.failures())
        err << kProgram << ": " << failure << '\n';
    if (!observer.failures().empty())
        return 1;
    if (run.counts.refused > 0)
        err << kProgram << ": warning: the store holds " << RecordStore::kCapacity << " records; "
            << run.counts.refused << " further frames were not decoded\n";

    const RecordStore& store = session->store;
    if (!options.tlmPath.empty() && store.recordCount() > 0 && options.tlmRecord > store.recordCount()) {
        err << kProgram << ": --record " << options.tlmRecord << ": there are only " << store.recordCount()
            << " records\n";
        return 2;
    }
    if (chosen.empty()) {
        PrintSummary(out, options, run);
        return 0;
    }

    const char separator = LocaleDecimalSeparator();
    const std::int32_t rows = store.recordCount();
    int status = 0;
    auto write = [&](const std::string& path, const std::function<void(std::ostream&)>& produce) {
        if (path.empty())
            return;
        const WriteResult result = WriteFileAtomically(path, produce);
        if (!result.ok()) {
            err << kProgram << ": " << path << ": could not be written: " << result.error << '\n';
            status = 1;
        }
    };
    write(options.csvPath, [&](std::ostream& o) { WriteCsvExport(o, store, rows, separator); });
    write(options.tlmPath, [&](std::ostream& o) {
        WriteTlmReport(o, GridShowing(store, options.tlmRecord, separator));
    });
    write(options.magPath, [&](std::ostream& o) { WriteMagExport(o, store, rows, separator); });
    write(options.frameLogPath, [&](std::ostream& o) { o << sink.log(); });
    return status;
}

}  // namespace

int RunDecodeCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 bool showProgress)
{
    const int status = RunAndWrite(args, out, err, showProgress);
    // A summary that never reached its reader (a full disk, a closed pipe)
    // is a failure, not a success.
    if (!out.flush()) {
        err << kProgram << ": standard output could not be written\n";
        return 1;
    }
    return status;
}

}  // namespace orva
