// The window loading a 50,000-frame KISS log to its final display, against
// the command line decoding the same file to CSV. Both run as separate
// programs, start-up included, alternating round by round.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "bench/child_process.h"
#include "examples/sample_data.h"

namespace {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    using orva::bench::RunChild;
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    const auto folder = std::filesystem::temp_directory_path() / "orva-window-bench";
    std::filesystem::create_directories(folder);
    const std::string log = (folder / "month.kss").string();
    const std::string csv = (folder / "month.csv").string();
    orva::samples::SampleShape shape;
    shape.frames = 50000;
    std::ofstream(log, std::ios::binary) << orva::samples::SampleKissLog(shape);

    std::vector<double> window, cli;
    long windowPeak = 0, cliPeak = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto w = RunChild({ORVA_DECODER_PATH, "--quit-after-load", log}, {"QT_QPA_PLATFORM=offscreen"});
        const auto c = RunChild({ORVA_DECODE_PATH, "--csv", csv, log});
        if (w.status != 0 || c.status != 0) {
            std::fprintf(stderr, "a program failed: window %d, command line %d\n", w.status, c.status);
            return 1;
        }
        window.push_back(w.seconds);
        cli.push_back(c.seconds);
        windowPeak = std::max(windowPeak, w.peakKilobytes);
        cliPeak = std::max(cliPeak, c.peakKilobytes);
    }
    std::printf("50,000-frame KISS log, median of %d rounds run side by side\n", rounds);
    std::printf("  %-44s %8.0f ms  peak %6.1f MB\n", "orva-decode --csv", Median(cli) * 1e3, static_cast<double>(cliPeak) / 1024.0);
    std::printf("  %-44s %8.0f ms  peak %6.1f MB\n", "orva-decoder --quit-after-load (offscreen)", Median(window) * 1e3,
                static_cast<double>(windowPeak) / 1024.0);
    std::printf("  window / command line: %.2f\n", Median(window) / Median(cli));
    std::filesystem::remove_all(folder);
    return 0;
}
