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
void Live(ui::ParameterChart& chart, RecordStore& store, int frames, bool bars)
{
    const int start = store.recordCount();
    for (int i = 0; i < frames; ++i) {
        Fill(store, start + i + 1);
        chart.ChartField(store, 11, "Bus Voltage", bars);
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
    // Each live run starts from a full chart of its size, timed alone below
    // and taken out.
    for (const bool barsStyle : {false, true}) {
        const std::string style = barsStyle ? " bars" : " line";
        timing.Add("100" + style, [&, barsStyle] {
            small.ResetCount();
            Fill(small, 100 - kFrames / 2);
            smallChart->ChartField(small, 11, "Bus Voltage", barsStyle);
            smallChart->replot(QCustomPlot::rpImmediateRefresh);
            Live(*smallChart, small, kFrames, barsStyle);
        });
        timing.Add("50000" + style, [&, barsStyle] {
            large.ResetCount();
            Fill(large, 50000 - kFrames);
            largeChart->ChartField(large, 11, "Bus Voltage", barsStyle);
            largeChart->replot(QCustomPlot::rpImmediateRefresh);
            Live(*largeChart, large, kFrames, barsStyle);
        });
        timing.Add("setup 100" + style, [&, barsStyle] {
            small.ResetCount();
            Fill(small, 100 - kFrames / 2);
            smallChart->ChartField(small, 11, "Bus Voltage", barsStyle);
            smallChart->replot(QCustomPlot::rpImmediateRefresh);
        });
        timing.Add("setup 50000" + style, [&, barsStyle] {
            large.ResetCount();
            Fill(large, 50000 - kFrames);
            largeChart->ChartField(large, 11, "Bus Voltage", barsStyle);
            largeChart->replot(QCustomPlot::rpImmediateRefresh);
        });
    }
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

    std::printf("Chart, median of %d rounds run side by side\n", rounds);
    for (const std::string style : {" line", " bars"}) {
        const double small100 = (timing.Median("100" + style) - timing.Median("setup 100" + style)) / kFrames;
        const double large50k = (timing.Median("50000" + style) - timing.Median("setup 50000" + style)) / kFrames;
        std::printf("  one new record as%s, charted and drawn: %6.2f ms at 100 records, %6.2f ms at 50,000  ratio %.2f\n",
                    style.c_str(), small100 * 1e3, large50k * 1e3, large50k / small100);
    }
    const double load = timing.Median("load");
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
