// The chart's cost: one new record at 50,000 records against at 100, and a
// full chart of 50,000 records against loading them from a KISS log.
#include <QApplication>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "bench/timing.h"
#include "examples/sample_data.h"
#include "sources/kiss_file_reader.h"
#include "ui/parameter_chart.h"

namespace {

using namespace orva;

void Fill(RecordStore& store, int count)
{
    for (int i = store.recordCount(); i < count; ++i) {
        TelemetryRecord& r = *store.AppendSlot();
        r.rxTimestamp = "2026-12-12 10:00:00.000 UTC";
        r.values[11] = 8 + std::sin(i / 50.0);
    }
}

// Adds `frames` records one by one, charting and drawing after each.
void Live(ui::ParameterChart& chart, RecordStore& store, int frames)
{
    const int start = store.recordCount();
    for (int i = 0; i < frames; ++i) {
        Fill(store, start + i + 1);
        chart.ChartField(store, 11, "Bus Voltage", false);
        chart.replot(QCustomPlot::rpImmediateRefresh);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    constexpr int kFrames = 100;

    // Charts sized as in the window.
    auto makeChart = [] {
        auto chart = std::make_unique<ui::ParameterChart>();
        chart->resize(705, 305);
        return chart;
    };
    RecordStore small, large;
    auto smallChart = makeChart(), largeChart = makeChart();

    const auto folder = std::filesystem::temp_directory_path() / "orva-chart-bench";
    std::filesystem::create_directories(folder);
    const std::string log = (folder / "month.kss").string();
    samples::SampleShape shape;
    shape.frames = 50000;
    std::ofstream(log, std::ios::binary) << samples::SampleKissLog(shape);
    RecordStore full;
    Fill(full, 50000);
    auto fullChart = makeChart();

    bench::SideBySide timing;
    timing.Add("100", [&] {
        small.ResetCount();
        Fill(small, 100 - kFrames / 2);
        smallChart->ChartField(small, 11, "Bus Voltage", false);
        Live(*smallChart, small, kFrames);
    });
    timing.Add("50000", [&] {
        large.ResetCount();
        Fill(large, 50000 - kFrames);
        largeChart->ChartField(large, 11, "Bus Voltage", false);
        Live(*largeChart, large, kFrames);
    });
    timing.Add("load", [&] {
        auto session = std::make_unique<DecoderSession>();
        NullDecodeSink sink;
        LoadObserver observer;
        LoadRun run{*session, sink, observer, {}, {}};
        LoadKissFile(log, run);
    });
    bool bars = false;
    auto chartAll = [&](bool asBars) {
        full.ResetCount();
        Fill(full, 50000);
        fullChart->ChartField(full, 11, "Bus Voltage", asBars);
        fullChart->replot(QCustomPlot::rpImmediateRefresh);
    };
    timing.Add("bars", [&] { chartAll(bars = true); });
    timing.Add("line", [&] { chartAll(bars = false); });
    // The setup of the live runs (one full chart each) is timed with them;
    // take it out by timing it alone.
    timing.Add("setup 100", [&] {
        small.ResetCount();
        Fill(small, 100 - kFrames / 2);
        smallChart->ChartField(small, 11, "Bus Voltage", false);
    });
    timing.Add("setup 50000", [&] {
        large.ResetCount();
        Fill(large, 50000 - kFrames);
        largeChart->ChartField(large, 11, "Bus Voltage", false);
        largeChart->replot(QCustomPlot::rpImmediateRefresh);
    });
    // Drawing alone, nothing new to chart.
    timing.Add("draw 100", [&] {
        for (int i = 0; i < kFrames; ++i)
            smallChart->replot(QCustomPlot::rpImmediateRefresh);
    });
    timing.Add("draw 50000", [&] {
        for (int i = 0; i < kFrames; ++i)
            largeChart->replot(QCustomPlot::rpImmediateRefresh);
    });
    timing.Run(rounds);

    const double perFrameSmall = (timing.Median("100") - timing.Median("setup 100")) / kFrames;
    const double perFrameLarge = (timing.Median("50000") - timing.Median("setup 50000")) / kFrames;
    const double load = timing.Median("load");
    std::printf("Chart, median of %d rounds run side by side\n", rounds);
    std::printf("  one new record, charted and drawn, at    100 records: %7.2f ms\n", perFrameSmall * 1e3);
    std::printf("  one new record, charted and drawn, at 50,000 records: %7.2f ms  ratio %.2f\n", perFrameLarge * 1e3,
                perFrameLarge / perFrameSmall);
    std::printf("  drawing alone (no new record), at 100 / 50,000 records: %.2f / %.2f ms\n",
                timing.Median("draw 100") / kFrames * 1e3, timing.Median("draw 50000") / kFrames * 1e3);
    std::printf("  loading a 50,000-frame KISS log:                      %7.1f ms\n", load * 1e3);
    std::printf("  full chart of 50,000 records as bars:                 %7.1f ms  ratio to the load %.2f\n",
                timing.Median("bars") * 1e3, timing.Median("bars") / load);
    std::printf("  full chart of 50,000 records as a line:               %7.1f ms  ratio to the load %.2f\n",
                timing.Median("line") * 1e3, timing.Median("line") / load);
    std::filesystem::remove_all(folder);
    return 0;
}
