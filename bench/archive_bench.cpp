// orva-decode on a SatNOGS archive folder: day files of 100,000 uploads,
// every beacon uploaded by three stations, against our own KISS log of the
// same beacons and against the same uploads as one export; our log and the
// archive together; the peak memory of an archive of a few days and of two
// months; and, given another build of orva-decode, a plain 50,000-frame KISS
// log through both, to see what merging costs a log with nothing to merge.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "app/decode_cli.h"
#include "bench/child_process.h"
#include "bench/timing.h"
#include "decoder/hex_text.h"
#include "examples/sample_data.h"
#include "sources/kiss_framing.h"
#include "timebase/timestamp_text.h"

namespace {

using namespace orva;

constexpr int kStations = 3;
constexpr int kUploads = 100000;

// Every beacon of `shape` uploaded by kStations stations 1, 2 and 3 s after
// it was sent, in day files named by the day, newest line first; or all in
// one export when `oneFile` names it.
void WriteArchive(const std::string& folder, const samples::SampleShape& shape, const std::string& oneFile = {})
{
    static const char* const kNames[kStations] = {"DL1ABC", "OK2XY", "F4KLM"};
    std::map<std::string, std::vector<std::string>> days;  // lines, oldest first
    for (int i = 0; i < shape.frames; ++i) {
        const std::chrono::sys_seconds time = samples::SampleTime(shape, i);
        std::string hex;
        for (const char byte : samples::SampleBeacon(i, time))
            AppendByteHex(hex, static_cast<std::uint8_t>(byte));
        for (int k = 0; k < kStations; ++k) {
            const std::string stamp = FormatTimestamp(time + std::chrono::seconds(k + 1));
            days[oneFile.empty() ? stamp.substr(0, 10) + "_satnogs.csv" : oneFile].push_back(stamp + "|" + hex + "||"
                                                                                             + kNames[k]);
        }
    }
    std::filesystem::create_directories(folder);
    for (const auto& [name, lines] : days) {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        for (auto line = lines.rbegin(); line != lines.rend(); ++line)
            out << *line << '\n';
    }
}

void WriteLog(const std::string& path, const samples::SampleShape& shape)
{
    std::ofstream(path, std::ios::binary) << samples::SampleKissLog(shape);
}

// Our own day's logs of the same beacons, as the live client writes them.
void WriteOurLogs(const std::string& folder, const samples::SampleShape& shape)
{
    std::map<std::string, std::string> days;
    for (int i = 0; i < shape.frames; ++i) {
        const std::chrono::sys_seconds time = samples::SampleTime(shape, i);
        const std::string stamp = FormatTimestamp(time);
        std::string& log = days[stamp.substr(0, 10) + "_orva.kss"];
        log += KissTimestampFrame(stamp + ".000 UTC");
        log += KissDataFrame(samples::SampleBeacon(i, time));
    }
    std::filesystem::create_directories(folder);
    for (const auto& [name, log] : days)
        std::ofstream(folder + "/" + name, std::ios::binary) << log;
}

// In a child of its own, so that this process stays small for the peak
// measurements: a forked child starts with its parent's resident memory.
void WriteArchiveAside(const std::string& folder, const samples::SampleShape& shape)
{
    const pid_t child = ::fork();
    if (child == 0) {
        WriteArchive(folder, shape);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

long PeakKilobytes(const std::string& program, const std::string& input, const std::string& csv)
{
    const bench::ChildRun run = bench::RunChild({program, "--csv", csv, input});
    if (run.status != 0)
        std::fprintf(stderr, "orva-decode failed on %s\n", input.c_str());
    return run.peakKilobytes;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    // An earlier build of orva-decode, to time a plain KISS log through both.
    const std::string earlier = argc > 2 ? argv[2] : "";
    const auto folder = std::filesystem::temp_directory_path() / "orva-archive-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string csv = (folder / "out.csv").string();

    // Memory first, while this process is still small: an archive of a few
    // days against one of two months.
    samples::SampleShape shape;
    shape.frames = kUploads / kStations;
    samples::SampleShape shortShape = shape;
    shortShape.frames = 3 * 15 * shape.framesPerPass;
    samples::SampleShape longShape = shape;
    longShape.frames = 60 * 15 * shape.framesPerPass;
    const std::string shortArchive = (folder / "short").string();
    const std::string longArchive = (folder / "long").string();
    WriteArchiveAside(shortArchive, shortShape);
    WriteArchiveAside(longArchive, longShape);
    const long shortPeak = PeakKilobytes(ORVA_DECODE_PATH, shortArchive, csv);
    const long longPeak = PeakKilobytes(ORVA_DECODE_PATH, longArchive, csv);
    const auto shortDays = std::distance(std::filesystem::directory_iterator(shortArchive), {});
    const auto longDays = std::distance(std::filesystem::directory_iterator(longArchive), {});
    std::filesystem::remove_all(shortArchive);
    std::filesystem::remove_all(longArchive);

    const std::string archive = (folder / "archive").string();
    const std::string oneExport = (folder / "export").string();
    const std::string ours = (folder / "ours").string();
    WriteArchive(archive, shape);
    WriteArchive(oneExport, shape, "export.csv");
    WriteOurLogs(ours, shape);
    const auto dayFiles = std::distance(std::filesystem::directory_iterator(archive), {});

    std::ostringstream out, err;
    bench::SideBySide timing;
    timing.Add("log", [&] { RunDecodeCli({"--csv", csv, ours}, out, err, false); });
    timing.Add("archive", [&] { RunDecodeCli({"--csv", csv, archive}, out, err, false); });
    timing.Add("export", [&] { RunDecodeCli({"--csv", csv, oneExport}, out, err, false); });
    timing.Add("both", [&] { RunDecodeCli({"--csv", csv, "--callsign", "OWN", ours, archive}, out, err, false); });
    timing.Run(rounds);
    const double log = timing.Median("log");
    std::printf("orva-decode --csv, an archive of %d uploads (%d stations a beacon, %ld day files), median of %d"
                " rounds side by side\n",
                kUploads, kStations, static_cast<long>(dayFiles), rounds);
    std::printf("  %-52s %8.1f ms\n", "our day's KISS logs of the same beacons", log * 1e3);
    std::printf("  %-52s %8.1f ms  ratio %5.2f (3 uploads a beacon)\n", "the archive folder",
                timing.Median("archive") * 1e3, timing.Median("archive") / log);
    std::printf("  %-52s %8.1f ms  ratio %5.2f\n", "the same uploads as one export", timing.Median("export") * 1e3,
                timing.Median("export") / log);
    std::printf("  %-52s %8.1f ms  ratio %5.2f\n", "our logs and the archive folder together",
                timing.Median("both") * 1e3, timing.Median("both") / log);
    std::printf("peak memory of orva-decode --csv on an archive folder (whole program)\n");
    std::printf("  %-52s %8.1f MB\n", (std::to_string(shortDays) + " day files").c_str(),
                static_cast<double>(shortPeak) / 1024);
    std::printf("  %-52s %8.1f MB  difference %+.1f MB (aim within 10 MB)\n",
                (std::to_string(longDays) + " day files").c_str(), static_cast<double>(longPeak) / 1024,
                static_cast<double>(longPeak - shortPeak) / 1024);

    if (!earlier.empty()) {
        samples::SampleShape plain;
        plain.frames = 50000;
        const std::string plainLog = (folder / "plain.kss").string();
        WriteLog(plainLog, plain);
        bench::SideBySide programs;
        programs.Add("this", [&] { bench::RunChild({ORVA_DECODE_PATH, "--csv", csv, plainLog}); });
        programs.Add("earlier", [&] { bench::RunChild({earlier, "--csv", csv, plainLog}); });
        programs.Run(rounds);
        std::printf("orva-decode --csv, a plain KISS log of 50,000 frames, this build against %s\n", earlier.c_str());
        std::printf("  %-52s %8.1f ms\n", "earlier build", programs.Median("earlier") * 1e3);
        std::printf("  %-52s %8.1f ms  ratio %5.2f (aim 1.1 or less)\n", "this build", programs.Median("this") * 1e3,
                    programs.Median("this") / programs.Median("earlier"));
    }
    std::filesystem::remove_all(folder);
    return 0;
}
