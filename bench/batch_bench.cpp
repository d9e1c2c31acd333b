// orva-decode on archives: the CSV of a 50,000-frame KISS log against just
// copying the same bytes (reading the log, writing a file the size of the
// CSV), the same frames as SatNOGS exports against the KISS log, and peak
// memory for a log of 1,000 and one of 1,000,000 frames, of --csv and of
// --passes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "app/decode_cli.h"
#include "bench/child_process.h"
#include "bench/timing.h"
#include "examples/sample_data.h"
#include "export/atomic_file.h"
#include "sources/byte_source.h"

namespace {

using namespace orva;

// Short lines without a frame after every frame line of the annotated export.
constexpr int kNotesPerFrame = 20;

void WriteLog(const std::string& path, int frames)
{
    samples::SampleShape shape;
    shape.frames = frames;
    std::ofstream(path, std::ios::binary) << samples::SampleKissLog(shape);
}

void WriteExport(const std::string& path, int frames, int notesPerFrame)
{
    samples::SampleShape shape;
    shape.frames = frames;
    std::ofstream(path, std::ios::binary) << samples::SampleSatnogsExport(shape, notesPerFrame);
}

double Megabytes(const std::string& path) { return static_cast<double>(std::filesystem::file_size(path)) / 1e6; }

// The floor: every byte of the log read, every byte of the output written.
void CopyBytes(const std::string& log, const std::string& out, std::uintmax_t outBytes)
{
    auto input = FileBytes::Open(log);
    if (!input.ok())
        return;
    std::size_t read = 0;
    ForEachPiece(**input, 0, [&read](std::string_view piece) { read += piece.size(); });
    const std::string block(ByteSource::kPieceBytes, 'x');
    const Status written = WriteFileAtomically(out, [&](std::ostream& o) {
        for (std::uintmax_t left = outBytes; left > 0;) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uintmax_t>(left, block.size()));
            o.write(block.data(), static_cast<std::streamsize>(n));
            left -= n;
        }
    });
    if (!written.ok())
        std::fprintf(stderr, "copy floor: %s\n", Describe(written).c_str());
}

// In a child of its own, so that this process stays small: a forked child
// starts with its parent's resident memory, which would hide the
// difference that the peak measurement is after.
void WriteLogAside(const std::string& path, int frames)
{
    const pid_t child = ::fork();
    if (child == 0) {
        WriteLog(path, frames);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

long PeakKilobytes(const std::string& program, const std::string& log, const std::string& csv)
{
    const bench::ChildRun run = bench::RunChild({program, "--csv", csv, log});
    if (run.status != 0)
        std::fprintf(stderr, "orva-decode failed on %s\n", log.c_str());
    std::filesystem::remove(csv);
    return run.peakKilobytes;
}

// --passes holds what its passes need, not the records.
long PassesPeakKilobytes(const std::string& program, const std::string& log)
{
    const bench::ChildRun run = bench::RunChild({program, "--passes", log});
    if (run.status != 0)
        std::fprintf(stderr, "orva-decode --passes failed on %s\n", log.c_str());
    return run.peakKilobytes;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    // The peaks may be taken of another build of orva-decode, to compare.
    const std::string program = argc > 2 ? argv[2] : ORVA_DECODE_PATH;
    const auto folder = std::filesystem::temp_directory_path() / "orva-batch-bench";
    std::filesystem::create_directories(folder);
    const std::string log = (folder / "month.kss").string();
    const std::string csv = (folder / "month.csv").string();
    const std::string copy = (folder / "copy.csv").string();

    // Memory first, while this process is still small.
    const std::string small = (folder / "small.kss").string();
    const std::string large = (folder / "large.kss").string();
    WriteLogAside(small, 1000);
    WriteLogAside(large, 1000000);
    const long smallPeak = PeakKilobytes(program, small, csv);
    const long largePeak = PeakKilobytes(program, large, csv);
    const long smallPassesPeak = PassesPeakKilobytes(program, small);
    const long largePassesPeak = PassesPeakKilobytes(program, large);
    std::filesystem::remove(small);
    std::filesystem::remove(large);

    WriteLog(log, 50000);
    const std::string satnogs = (folder / "export.csv").string();
    const std::string annotated = (folder / "annotated-export.csv").string();
    WriteExport(satnogs, 50000, 0);
    WriteExport(annotated, 50000, kNotesPerFrame);
    std::ostringstream out, err;
    RunDecodeCli({"--csv", csv, log}, out, err, false);
    const std::uintmax_t csvBytes = std::filesystem::file_size(csv);

    bench::SideBySide timing;
    timing.Add("decode", [&] { RunDecodeCli({"--csv", csv, log}, out, err, false); });
    timing.Add("copy", [&] { CopyBytes(log, copy, csvBytes); });
    timing.Add("satnogs", [&] { RunDecodeCli({"--csv", csv, satnogs}, out, err, false); });
    timing.Add("annotated", [&] { RunDecodeCli({"--csv", csv, annotated}, out, err, false); });
    timing.Run(rounds);
    const double decode = timing.Median("decode");
    const double floor = timing.Median("copy");
    const double satnogsDecode = timing.Median("satnogs");
    const double annotatedDecode = timing.Median("annotated");
    std::printf("orva-decode --csv, 50,000 frames (%.1f MB in, %.1f MB out), median of %d rounds side by side\n",
                static_cast<double>(std::filesystem::file_size(log)) / 1e6, static_cast<double>(csvBytes) / 1e6,
                rounds);
    std::printf("  %-44s %8.1f ms\n", "copy: read the log, write as many bytes", floor * 1e3);
    std::printf("  %-44s %8.1f ms  ratio %5.2f (aim 5 or less)\n", "decode to CSV", decode * 1e3, decode / floor);
    std::printf("orva-decode --csv, the same frames as a SatNOGS export against the KISS log\n");
    std::printf("  %-44s %8.1f ms  ratio %5.2f (aim 3 or less)\n", "SatNOGS export", satnogsDecode * 1e3,
                satnogsDecode / decode);
    std::printf("  %-44s %8.1f ms  ratio %5.2f (aim 3 or less)\n",
                ("SatNOGS export, " + std::to_string(kNotesPerFrame) + " short lines per frame").c_str(),
                annotatedDecode * 1e3, annotatedDecode / decode);
    std::printf("  (%.1f MB and %.1f MB against %.1f MB)\n", Megabytes(satnogs), Megabytes(annotated), Megabytes(log));
    std::printf("peak memory of orva-decode --csv (whole program)\n");
    std::printf("  %-44s %8.1f MB\n", "1,000 frames", static_cast<double>(smallPeak) / 1024);
    std::printf("  %-44s %8.1f MB  difference %+.1f MB (aim within 10 MB or 10 %%)\n", "1,000,000 frames",
                static_cast<double>(largePeak) / 1024, static_cast<double>(largePeak - smallPeak) / 1024);
    std::printf("peak memory of orva-decode --passes (whole program)\n");
    std::printf("  %-44s %8.1f MB\n", "1,000 frames", static_cast<double>(smallPassesPeak) / 1024);
    std::printf("  %-44s %8.1f MB  difference %+.1f MB (aim within 10 MB or 10 %%)\n", "1,000,000 frames",
                static_cast<double>(largePassesPeak) / 1024,
                static_cast<double>(largePassesPeak - smallPassesPeak) / 1024);
    std::filesystem::remove_all(folder);
    return 0;
}
