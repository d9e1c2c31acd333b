// The window loading a 50,000-frame KISS log to its final display, against
// the command line decoding the same file to CSV; and both on the same
// frames as a SatNOGS export, plain and with short lines between the frame
// lines, against the KISS log. All run as separate programs, start-up
// included, alternating round by round.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "bench/child_process.h"
#include "examples/sample_data.h"

namespace {

// Sorts a copy; for an even count the upper of the two middle values is taken, e.g. 4 values give
// the third smallest.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    using orva::bench::RunChild;
    // Rounds come from the first argument, 3 by default.
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    const auto folder = std::filesystem::temp_directory_path() / "orva-window-bench";
    std::filesystem::create_directories(folder);
    const std::string log = (folder / "month.kss").string();
    const std::string satnogs = (folder / "export.csv").string();
    const std::string annotated = (folder / "annotated-export.csv").string();
    const std::string csv = (folder / "month.csv").string();
    // The annotated export puts this many short lines between its frame lines.
    constexpr int kNotesPerFrame = 20;
    orva::samples::SampleShape shape;
    shape.frames = 50000;
    std::ofstream(log, std::ios::binary) << orva::samples::SampleKissLog(shape);
    std::ofstream(satnogs, std::ios::binary) << orva::samples::SampleSatnogsExport(shape);
    std::ofstream(annotated, std::ios::binary) << orva::samples::SampleSatnogsExport(shape, kNotesPerFrame);

    // Seconds per program and file.
    std::map<std::string, std::vector<double>> window, cli;
    // Peak memory is kept only from the KISS log runs, the largest over all rounds.
    long windowPeak = 0, cliPeak = 0;
    // Each round runs both programs on each of the three files in turn, so a slow spell on the
    // machine falls on all of them rather than on one.
    for (int round = 0; round < rounds; ++round)
        for (const std::string& file : {log, satnogs, annotated}) {
            // The window program is given the offscreen platform through its environment.
            const auto w = RunChild({ORVA_DECODER_PATH, "--quit-after-load", file}, {"QT_QPA_PLATFORM=offscreen"});
            const auto c = RunChild({ORVA_DECODE_PATH, "--csv", csv, file});
            // Any nonzero status stops the bench at once with exit status 1.
            if (w.status != 0 || c.status != 0) {
                std::fprintf(stderr, "a program failed on %s: window %d, command line %d\n", file.c_str(), w.status,
                             c.status);
                return 1;
            }
            window[file].push_back(w.seconds);
            cli[file].push_back(c.seconds);
            if (file == log) {
                windowPeak = std::max(windowPeak, w.peakKilobytes);
                cliPeak = std::max(cliPeak, c.peakKilobytes);
            }
        }
    std::printf("50,000-frame KISS log, median of %d rounds run side by side\n", rounds);
    std::printf("  %-44s %8.0f ms  peak %6.1f MB\n", "orva-decode --csv", Median(cli[log]) * 1e3,
                static_cast<double>(cliPeak) / 1024.0);
    std::printf("  %-44s %8.0f ms  peak %6.1f MB\n", "orva-decoder --quit-after-load (offscreen)",
                Median(window[log]) * 1e3, static_cast<double>(windowPeak) / 1024.0);
    std::printf("  window / command line: %.2f\n", Median(window[log]) / Median(cli[log]));

    std::printf("the same frames as a SatNOGS export, against the KISS log (aim 3 or less)\n");
    const std::string notes = ", " + std::to_string(kNotesPerFrame) + " short lines per frame";
    // Each row refers to one program's map, so its ratio divides that program's median on the file
    // by the same program's median on the KISS log; 900 ms against 300 ms gives 3.00, the stated
    // aim.
    const struct {
        std::string name;
        std::map<std::string, std::vector<double>>& seconds;
        std::string file;
    } rows[] = {
        {"orva-decode --csv, SatNOGS export", cli, satnogs},
        {"orva-decode --csv, SatNOGS export" + notes, cli, annotated},
        {"window, SatNOGS export", window, satnogs},
        {"window, SatNOGS export" + notes, window, annotated},
    };
    for (const auto& row : rows) {
        const double seconds = Median(row.seconds[row.file]);
        std::printf("  %-60s %8.0f ms  ratio %5.2f\n", row.name.c_str(), seconds * 1e3,
                    seconds / Median(row.seconds[log]));
    }
    std::filesystem::remove_all(folder);
    return 0;
}
