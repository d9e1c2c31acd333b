/*
 * Runs orva-decode over files. RunAndWrite checks the parsed options and the output paths, then
 * reads each input through a FileReading that feeds a CliObserver, which passes data on to a
 * HeardByMerge and from there to the StreamedOutputs. Only after all inputs are read does it
 * finish, commit and report. The exit statuses follow decode_cli.h: 2 for usage errors, 1 for
 * failures to read or write, 3 for records beyond a red limit under --check. Standard output can
 * itself be an output; StandardOutput holds what goes there, and CopyTo writes it out only after
 * every file was committed.
 */
#include "app/decode_cli.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <unistd.h>

#include "app/standard_output.h"
#include "base/quoted_input.h"
#include "config/limits_file.h"
#include "decoder/number_text.h"
#include "export/jsonl_export.h"
#include "export/atomic_file.h"
#include "export/export_formats.h"
#include "export/output_path.h"
#include "export/temporary_files.h"
#include "export/pass_report.h"
#include "pipeline/streamed_outputs.h"
#include "sources/heard_by_merge.h"
#include "sources/input_paths.h"
#include "sources/open_files.h"

namespace orva {
namespace {

constexpr const char* kProgram = "orva-decode";

// Hands the beacons, the files and the frame log on to the outputs, and
// tells the progress and the failures on standard error.
class CliObserver final : public FrameObserver {
public:
    CliObserver(FrameObserver& outputs, std::ostream& err, bool showProgress)
        : outputs_(outputs), err_(err), showProgress_(showProgress)
    {
    }

    void Beacon(std::string_view receiveTime, BeaconBytes beacon, HeardBy heardBy) override
    {
        outputs_.Beacon(receiveTime, beacon, heardBy);
    }
    bool WantsFrameLog() const override { return outputs_.WantsFrameLog(); }
    void FrameLog(std::string_view line) override { outputs_.FrameLog(line); }

    void FileStarting(const std::string& path) override
    {
        current_ = path;
        outputs_.FileStarting(path);
    }
    // Failures are collected rather than printed, so the run lists them after the reading, once no
    // progress line is in the way.
    void ReadFailed(const Status& failure) override { failures_.push_back(Describe(failure)); }
    void ProgressMaximum(std::int32_t maximum) override
    {
        // A new file sets a new maximum. Resetting shownPercent_ to -1 makes the first Progress
        // call print.
        maximum_ = maximum;
        shownPercent_ = -1;
    }
    void Progress(std::int32_t value) override
    {
        // A maximum under 1000 shows no percentage. This also keeps a maximum of 0 from reaching
        // the division below.
        if (!showProgress_ || maximum_ < 1000)
            return;
        // 100LL keeps the product in 64 bits: a value of 1500 with a maximum of 3000 gives 50.
        // Only a change of the whole percent is written, so a file writes at most 101 updates when
        // the value stays within the maximum.
        const int percent = static_cast<int>(100LL * value / maximum_);
        if (percent == shownPercent_)
            return;
        shownPercent_ = percent;
        // A carriage return with no newline lets each percentage overwrite the one before.
        err_ << '\r' << kProgram << ": reading " << EscapedInput(current_) << ' ' << percent << "%" << std::flush;
    }
    void FileFinished(const std::string&) override
    {
        // The line is cleared only when a percentage was shown for this file.
        if (shownPercent_ >= 0)
            err_ << "\r\033[K" << std::flush;
        shownPercent_ = -1;
    }
    const std::vector<std::string>& failures() const { return failures_; }

private:
    FrameObserver& outputs_;
    std::ostream& err_;
    bool showProgress_;
    std::string current_;
    std::int32_t maximum_ = 0;
    int shownPercent_ = -1;
    std::vector<std::string> failures_;
};

// frames counts the beacons read; records counts what the outputs kept.
void PrintSummary(std::ostream& out, const ReadCounts& counts, const StreamedOutputs& outputs)
{
    out << "files:     " << counts.files << '\n'
        << "frames:    " << counts.beacons << '\n'
        << "records:   " << outputs.count() << '\n';
    if (const std::string span = outputs.TimeSpan(); !span.empty())
        out << EscapedInput(span, 2 * kQuotedCharacters) << '\n';  // two receive times as the files wrote them
}

// Refuses outputs that name a file the run reads or each other; the exit
// status, or nothing when all is well.
std::optional<int> CheckOutputPaths(const DecodeOptions& options, const std::vector<std::string>& inputs,
                                    std::ostream& err)
{
    const BatchRequest& batch = options.batch;
    // Holds the option name and the path of every export format, followed by --passes-csv and
    // --frame-log, in that order, so messages name the option the user typed.
    std::vector<std::pair<std::string_view, const std::string*>> outputs;
    for (const ExportFormat& format : ExportFormats())
        outputs.emplace_back(format.option, &batch.PathOf(format));
    outputs.emplace_back("--passes-csv", &batch.passesCsvPath);
    outputs.emplace_back("--frame-log", &batch.frameLogPath);
    std::vector<std::string> chosen;
    for (const auto& [option, path] : outputs) {
        // An output that is not set takes part in none of the checks.
        if (path->empty())
            continue;
        // "-" cannot be an output when --stats or --passes already write their report to standard
        // output.
        if (*path == StandardOutput::kName && (options.stats || options.passes)) {
            err << kProgram << ": " << option << " -: standard output is taken by "
                << (options.stats ? "--stats" : "--passes") << "\n";
            return 2;
        }
        // The "-" output is not a file, so it is compared with no input.
        for (const std::string& input : inputs)
            if (*path != StandardOutput::kName && SameFile(*path, input)) {
                err << kProgram << ": " << EscapedInput(*path)
                    << ": is one of the input files; refusing to overwrite it\n";
                return 1;
            }
        if (*path != StandardOutput::kName && !options.limitsPath.empty() && SameFile(*path, options.limitsPath)) {
            err << kProgram << ": " << EscapedInput(*path) << ": is the --limits file; refusing to overwrite it\n";
            return 1;
        }
        // Each output is compared only with the ones already accepted. Of two outputs naming one
        // file, the later one in the list above is the one reported.
        for (const std::string& other : chosen)
            if (SameFile(*path, other)) {
                err << kProgram << ": " << EscapedInput(*path) << ": named for two outputs\n";
                return 2;
            }
        chosen.push_back(*path);
    }
    return std::nullopt;
}

// The points for InfluxDB, in a folder of their own under TMPDIR that goes
// with the run, also when a signal ends it while the points are sent.
class PointsFolder {
public:
    PointsFolder()
    {
        // mkdtemp replaces the six X's in place, which is why the buffer of a mutable string is
        // passed.
        std::string pattern = (std::filesystem::temp_directory_path() / "orva-decode-XXXXXX").string();
        // When this fails, folder_ stays empty and file() returns empty, which RunAndWrite reports
        // as an error.
        if (::mkdtemp(pattern.data())) {
            folder_ = pattern;
            heldFolder_ = HoldTemporaryFile(folder_);
            // The points file is held before it exists, so it is covered from the moment the run
            // starts writing it.
            heldFile_ = HoldTemporaryFile(file());
        }
    }
    ~PointsFolder()
    {
        // Errors from the removal are ignored, since a destructor has no one to tell.
        std::error_code ignored;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, ignored);
        // Released only after the removal, so the paths stay held until they are gone.
        ReleaseTemporaryFile(heldFile_);
        ReleaseTemporaryFile(heldFolder_);
    }
    PointsFolder(const PointsFolder&) = delete;
    PointsFolder& operator=(const PointsFolder&) = delete;

    // Empty when the folder could not be made.
    std::string file() const { return folder_.empty() ? std::string() : folder_ + "/points.lp"; }

private:
    std::string folder_;
    int heldFolder_ = -1;
    int heldFile_ = -1;
};

int RunAndWrite(const ParsedOptions& parsed, std::ostream& out, std::ostream& err, bool showProgress,
                const InfluxSender& sendInflux)
{
    // A parse error is a usage error, with a pointer to --help.
    if (!parsed.error.empty()) {
        err << kProgram << ": " << parsed.error << "\nTry '" << kProgram << " --help'.\n";
        return 2;
    }
    const DecodeOptions& options = parsed.options;
    // --help, --version and --json-keys come before every other check and succeed with 0. When
    // several are given, help wins, then version.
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
    // This path decodes files only, so --connect, --serve and --satnogs-db are always refused here
    // with 2.
    if (options.receiver) {
        err << kProgram << ": --connect: this build has no live reception (it needs Qt's network module)\n";
        return 2;
    }
    if (options.serve) {
        err << kProgram << ": --serve: this build has no KISS server (it needs Qt's network module)\n";
        return 2;
    }
    if (options.fetch) {
        err << kProgram << ": --satnogs-db: this build cannot fetch (it needs Qt's network module)\n";
        return 2;
    }
    // Folders are expanded into files. Paths that could not be expanded come back as failures, and
    // empty folders as warnings further down.
    const InputPaths inputs = ExpandInputs(options.inputs);
    // The paths are checked before anything is opened for writing.
    if (const auto refused = CheckOutputPaths(options, inputs.files, err))
        return *refused;
    // A copy is made because StandardOutput::Take and the InfluxDB path below both change it.
    BatchRequest batch = options.batch;
    StandardOutput standardOutput;
    if (const Status taken = standardOutput.Take(batch); !taken.ok()) {
        err << kProgram << ": " << EscapedInput(Describe(taken, "no room for standard output")) << '\n';
        return 1;
    }
    std::optional<PointsFolder> points;
    if (options.influx) {
        if (!sendInflux) {
            err << kProgram << ": --influx: this build cannot send (it needs Qt's network module)\n";
            return 2;
        }
        // The folder lasts for the rest of the run and is removed when points goes out of scope,
        // which is after sendInflux.
        points.emplace();
        batch.influxPath = points->file();
        if (batch.influxPath.empty()) {
            err << kProgram << ": --influx: no folder for the points in " << std::filesystem::temp_directory_path()
                << "\n";
            return 1;
        }
    }

    std::optional<LimitsFile> limits;
    if (!options.limitsPath.empty()) {
        // The problems are printed even when the file was read; only a failed read stops the run.
        limits = ReadLimits(options.limitsPath);
        for (const std::string& problem : limits->problems)
            err << kProgram << ": " << problem << '\n';
        if (!limits->readStatus.ok())
            return 1;
        // Checking against no limit at all would pass every record.
        if (!limits->limits.any()) {
            // With --check, a file without a usable limit is an error; otherwise it is a warning
            // and the run goes on.
            err << kProgram << ": " << (options.check ? "" : "warning: ") << EscapedInput(options.limitsPath)
                << ": not one usable limit in it\n";
            if (options.check)
                return 1;
        }
    }

    // Outputs are written while the inputs are read and put in place only
    // when every input could be read: otherwise nothing is written at all.
    const char separator = LocaleDecimalSeparator();
    // --stats and --passes sit behind the merge: they count beacons, not uploads.
    StreamedOutputs outputs(batch, separator, limits ? &limits->limits : nullptr, options.stats, options.passes);
    HeardByMerge merge(outputs);
    // The merge is told every file before the first one is read.
    merge.ExpectFiles(inputs.files);
    CliObserver observer(merge, err, showProgress);
    for (const Status& failure : inputs.failures)
        observer.ReadFailed(failure);
    // ownStation is the --callsign given without --connect, or an empty string.
    FileReading reading(observer, options.ownStation);
    std::vector<std::string> empty = inputs.emptyFolders;
    for (const std::string& path : inputs.files) {
        // A file counts as empty when it adds no beacon and no failure, so a file that failed is
        // not also reported as empty.
        const std::int64_t before = reading.counts().beacons;
        const std::size_t failures = observer.failures().size();
        // --kiss or --satnogs overrides the kind guessed from the path.
        reading.Read(path, options.forcedKind.value_or(SourceKindForPath(path)));
        if (reading.counts().beacons == before && observer.failures().size() == failures)
            empty.push_back(path);
    }
    // Finish comes after the last file, so the merge passes on what it still holds before any
    // counts are checked.
    merge.Finish();
    // A file without a single frame is most likely the wrong file; forced
    // to the wrong reader it is a mistake to say so, not a success.
    bool wrongReader = false;
    for (const std::string& path : empty) {
        // The other reader is tried only when a reader was forced. An empty file that the other
        // kind would read becomes an error; any other empty file gets a warning.
        if (options.forcedKind) {
            const bool kiss = *options.forcedKind == SourceKind::Kiss;
            if (FindsFrames(path, kiss ? SourceKind::Satnogs : SourceKind::Kiss)) {
                err << kProgram << ": " << EscapedInput(path)
                    << (kiss ? " looks like a SatNOGS export; drop --kiss\n"
                             : " looks like a KISS log; drop --satnogs\n");
                wrongReader = true;
                continue;
            }
        }
        err << kProgram << ": warning: " << EscapedInput(path) << ": no ORVA-KX frame found\n";
    }

    for (const std::string& failure : observer.failures())
        err << kProgram << ": " << EscapedInput(failure) << '\n';
    // Any failure or wrong reader stops the run before the outputs are finished, so nothing is put
    // in place.
    if (!observer.failures().empty() || wrongReader)
        return 1;

    // Checked only when there are records: --record 5 with 3 records is a usage error, while a run
    // with none is not checked here.
    if (batch.WritesReport() && outputs.count() > 0 && batch.tlmRecord > outputs.count()) {
        err << kProgram << ": --record " << batch.tlmRecord << ": there are only " << outputs.count() << " records\n";
        return 2;
    }
    // From the workers that format and write the outputs; none is put in place.
    if (const Status finished = outputs.Finish(); !finished.ok()) {
        err << kProgram << ": " << EscapedInput(Describe(finished)) << '\n';
        return 1;
    }
    if (options.stats)
        out << outputs.statistics().Report(separator);
    if (options.passes)
        out << PassReport(outputs.Passes(), limits.has_value());
    // The summary is printed only when nothing else speaks: no --stats, no --passes and no output
    // file.
    if (!options.stats && !options.passes && !batch.WritesFiles())
        PrintSummary(out, reading.counts(), outputs);
    if (batch.WritesFiles()) {
        // Commit puts the outputs in place and returns one Status for each failure. The pass table
        // is then written atomically on its own, and its failure joins the same list.
        std::vector<Status> failures = outputs.Commit();
        if (!batch.passesCsvPath.empty()) {
            const Status written = WriteFileAtomically(batch.passesCsvPath, [&](std::ostream& table) {
                WritePassTable(table, outputs.Passes(), limits.has_value());
            });
            if (!written.ok())
                failures.push_back(written.About(batch.passesCsvPath));
        }
        for (const Status& failure : failures)
            err << kProgram << ": " << EscapedInput(Describe(failure, "could not be written")) << '\n';
        if (!failures.empty())
            return 1;
        // The held standard output is copied only when every file was written, so "-" shows
        // nothing if any other output failed.
        if (const Status copied = standardOutput.CopyTo(out); !copied.ok()) {
            err << kProgram << ": " << EscapedInput(Describe(copied)) << '\n';
            return 1;
        }
    }
    // The points are sent only after the files are in place, and a nonzero status from the sender
    // becomes the run's.
    if (options.influx)
        if (const int sent = sendInflux(*options.influx, batch.influxPath, err); sent != 0)
            return sent;
    // Records beyond a red limit are always reported when limits were given. Only --check turns
    // them into exit status 3, and even then only after every output was written and sent.
    if (limits && outputs.statistics().recordsOutsideRed() > 0) {
        err << kProgram << ": " << outputs.statistics().recordsOutsideRed() << " of " << outputs.count()
            << " records are beyond a red limit\n";
        if (options.check)
            return 3;
    }
    return 0;
}

}  // namespace

int RunDecodeCli(const ParsedOptions& parsed, std::ostream& out, std::ostream& err, bool showProgress,
                 const InfluxSender& sendInflux)
{
    const int status = RunAndWrite(parsed, out, err, showProgress, sendInflux);
    // A summary that never reached its reader (a full disk, a closed pipe)
    // is a failure, not a success.
    if (!out.flush()) {
        err << kProgram << ": standard output could not be written\n";
        return 1;
    }
    return status;
}

int RunDecodeCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress)
{
    // Without an InfluxSender, --influx given on this path ends with 2.
    return RunDecodeCli(ParseDecodeOptions(args), out, err, showProgress);
}

}  // namespace orva
