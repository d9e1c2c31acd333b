// Decoding a month's worth of beacons: a 50,000-frame KISS log and the same
// frames as a SatNOGS export, against just reading the files into memory.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "bench/timing.h"
#include "config/file_content.h"
#include "decoder/number_text.h"
#include "examples/sample_data.h"
#include "export/atomic_file.h"
#include "export/csv_export.h"
#include "sources/open_files.h"
#include "tests/support/store_filler.h"
#include "sources/satnogs_csv_reader.h"

namespace {

using namespace orva;

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

// Decodes a file into a fresh store through the same reading path the program uses. It warns on
// stderr, without stopping, when the store holds anything but 50,000 records, so a broken decode
// still shows up.
std::unique_ptr<RecordStore> Load(const std::string& path, bool kiss)
{
    auto store = std::make_unique<RecordStore>();
    StoreFiller filler(*store);
    FileReading(filler).Read(path, kiss ? SourceKind::Kiss : SourceKind::Satnogs);
    if (store->recordCount() != 50000)
        std::fprintf(stderr, "unexpected record count %d\n", store->recordCount());
    return store;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const auto folder = std::filesystem::temp_directory_path() / "orva-decode-bench";
    std::filesystem::create_directories(folder);
    const std::string kiss = (folder / "month.kss").string();
    const std::string satnogs = (folder / "month.csv").string();
    const std::string csv = (folder / "out.csv").string();

    samples::SampleShape shape;
    shape.frames = 50000;
    WriteFile(kiss, samples::SampleKissLog(shape));
    WriteFile(satnogs, samples::SampleSatnogsExport(shape));

    bench::SideBySide timing;
    // Reading the raw bytes gives the baseline that the decode ratios below are divided by.
    timing.Add("read kss", [&] { (void)ReadWholeFile(kiss); });
    // The returned store is destroyed at the end of the statement, so freeing it is part of the
    // timing.
    timing.Add("decode kss", [&] { Load(kiss, true); });
    timing.Add("decode kss + csv", [&] {
        auto store = Load(kiss, true);
        // A failed write aborts the whole bench rather than timing a partial export.
        if (!WriteFileAtomically(csv, [&](std::ostream& out) { WriteCsvExport(out, *store, 50000, '.'); }).ok())
            std::abort();
    });
    timing.Add("read csv", [&] { (void)ReadWholeFile(satnogs); });
    timing.Add("decode satnogs", [&] { Load(satnogs, false); });
    // The medians below are looked up by these names, so every name printed there must match one
    // added here.
    timing.Run(rounds);

    const double readKiss = timing.Median("read kss");
    const double readCsv = timing.Median("read csv");
    std::printf("50,000 frames, median of %d rounds run side by side\n", rounds);
    std::printf("  %-34s %8.1f ms\n", "read KISS log into memory", readKiss * 1e3);
    // Each ratio divides a decode median by the read median of the same file. For example, a 400
    // ms decode against a 20 ms read prints 20.0.
    std::printf("  %-34s %8.1f ms  ratio %6.1f\n", "decode KISS log", timing.Median("decode kss") * 1e3,
                timing.Median("decode kss") / readKiss);
    std::printf("  %-34s %8.1f ms  ratio %6.1f\n", "decode KISS log + CSV export",
                timing.Median("decode kss + csv") * 1e3, timing.Median("decode kss + csv") / readKiss);
    std::printf("  %-34s %8.1f ms\n", "read SatNOGS export into memory", readCsv * 1e3);
    std::printf("  %-34s %8.1f ms  ratio %6.1f\n", "decode SatNOGS export", timing.Median("decode satnogs") * 1e3,
                timing.Median("decode satnogs") / readCsv);
    // Both decodes read the same 50,000 frames, so this ratio compares only the cost of the two
    // formats.
    std::printf("  SatNOGS export / KISS log, decoding: %.2f (aim 3 or less)\n",
                timing.Median("decode satnogs") / timing.Median("decode kss"));
    // The temporary folder is removed only on a normal end; an abort leaves it behind.
    std::filesystem::remove_all(folder);
    return 0;
}
