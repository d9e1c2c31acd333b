// The chart's cost: one live frame (the chart extended, the statistics of
// the view, a drawing) at 50,000 records against at 100, also with a full
// store letting its oldest record go per frame; and a full chart of 50,000
// records against loading them from a KISS log; the X-Y chart (one value
// against another, coloured by time) drawn in full and taking a live frame
// at 50,000 points.
#include <QApplication>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>

#include "bench/timing.h"
#include "examples/sample_data.h"
#include "sources/kiss_file_reader.h"
#include "sources/kiss_framing.h"
#include "sources/open_files.h"
#include "tests/support/store_filler.h"
#include "ui/parameter_chart.h"
#include "ui/xy_chart.h"

namespace {

using namespace orva;

void Write(TelemetryRecord& r, int i)
{
    r.rxTimestamp = "2026-12-12 10:00:00.000 UTC";
    r.values[11] = 8 + std::sin(i / 50.0);
}

void Fill(RecordStore& store, int count)
{
    for (int i = store.recordCount(); i < count; ++i)
        Write(*store.AppendSlot(), i);
}

// What the window does on a live frame: the chart extended, the
// statistics of the view shown, the chart drawn.
void Frame(ui::ParameterChart& chart, const RecordStore& store, int dropped)
{
    chart.Extend(store, dropped);
    const QString statistics = chart.ViewStatistics();
    if (statistics.isEmpty())
        std::abort();  // nothing charted: the figures would mean nothing
    chart.replot();
}

// Adds `frames` records one by one, each as a live frame.
void Live(ui::ParameterChart& chart, RecordStore& store, int frames)
{
    for (int i = 0; i < frames; ++i) {
        Fill(store, store.recordCount() + 1);
        Frame(chart, store, 0);
    }
}

// A full store takes `frames` records, each pushing out the oldest. The
// store has no ring of its own yet: its newest slot is written in place,
// which is all the chart reads of a store that moved on by one.
void LiveFull(ui::ParameterChart& chart, RecordStore& store, int frames)
{
    auto& newest = const_cast<TelemetryRecord&>(store.slot(store.recordCount()));
    for (int i = 0; i < frames; ++i) {
        Write(newest, store.recordCount() + i);
        Frame(chart, store, 1);
    }
}

// A record `i` seconds after 08:00 UTC, its bus voltage (X) and CDH
// temperature (Y) tracing a loop, as a pass's values do.
void WriteXy(TelemetryRecord& r, int i)
{
    char time[40];
    std::snprintf(time, sizeof time, "2026-12-12 %02d:%02d:%02d.000 UTC", 8 + i / 3600, i / 60 % 60, i % 60);
    r.rxTimestamp = time;
    r.values[11] = 8 + std::sin(i / 500.0) + 0.01 * std::sin(i * 1.7);
    r.values[16] = 40 + 5 * std::cos(i / 700.0) + 0.3 * std::cos(i * 2.3);
}

void FillXy(RecordStore& store, int count)
{
    for (int i = store.recordCount(); i < count; ++i)
        WriteXy(*store.AppendSlot(), i);
}

std::vector<std::int32_t> AllNumbers(const RecordStore& store)
{
    std::vector<std::int32_t> numbers(static_cast<std::size_t>(store.recordCount()));
    std::iota(numbers.begin(), numbers.end(), 1);
    return numbers;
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
    auto start = [](ui::ParameterChart& chart, RecordStore& store, int records, bool bars) {
        store.ResetCount();
        Fill(store, records);
        chart.ChartField(store, 11, "Bus Voltage", bars);
        chart.replot();
    };
    for (const bool barsStyle : {false, true}) {
        const std::string style = barsStyle ? " bars" : " line";
        timing.Add("100" + style, [&, barsStyle] {
            start(*smallChart, small, 100 - kFrames / 2, barsStyle);
            Live(*smallChart, small, kFrames);
        });
        timing.Add("50000" + style, [&, barsStyle] {
            start(*largeChart, large, 50000 - kFrames, barsStyle);
            Live(*largeChart, large, kFrames);
        });
        timing.Add("full" + style, [&, barsStyle] {
            start(*largeChart, large, 50000, barsStyle);
            LiveFull(*largeChart, large, kFrames);
        });
        timing.Add("setup 100" + style, [&, barsStyle] { start(*smallChart, small, 100 - kFrames / 2, barsStyle); });
        timing.Add("setup 50000" + style, [&, barsStyle] { start(*largeChart, large, 50000 - kFrames, barsStyle); });
        timing.Add("setup full" + style, [&, barsStyle] { start(*largeChart, large, 50000, barsStyle); });
    }
    timing.Add("load", [&] {
        auto store = std::make_unique<RecordStore>();
        StoreFiller filler(*store);
        FileReading(filler).Read(log, SourceKind::Kiss);
    });
    bool bars = false;
    auto chartAll = [&](bool asBars) {
        full.ResetCount();
        Fill(full, 50000);
        fullChart->ChartField(full, 11, "Bus Voltage", asBars);
        fullChart->replot();
    };
    timing.Add("bars", [&] { chartAll(bars = true); });
    timing.Add("line", [&] { chartAll(bars = false); });
    // Drawing alone, nothing new to chart.
    timing.Add("draw 100", [&] {
        for (int i = 0; i < kFrames; ++i)
            smallChart->replot();
    });
    timing.Add("draw 50000", [&] {
        for (int i = 0; i < kFrames; ++i)
            largeChart->replot();
    });
    // The X-Y chart of 50,000 points: drawn in full, then live frames, each
    // a new point and a drawing, from 49,900 points.
    RecordStore xyStore;
    auto xyChart = std::make_unique<ui::XyChart>();
    xyChart->resize(705, 305);
    auto showXy = [&](int records) {
        xyStore.ResetCount();
        FillXy(xyStore, records);
        xyChart->Show(xyStore, AllNumbers(xyStore), 11, {16}, "Bus Voltage", {"CDH Temperature"});
        xyChart->replot();
    };
    timing.Add("xy full", [&] { showXy(50000); });
    timing.Add("xy draw", [&] {
        for (int i = 0; i < kFrames; ++i)
            xyChart->replot();
    });
    timing.Add("setup xy", [&] { showXy(50000 - kFrames); });
    timing.Add("xy live", [&] {
        showXy(50000 - kFrames);
        for (int i = 0; i < kFrames; ++i) {
            FillXy(xyStore, xyStore.recordCount() + 1);
            xyChart->Append(xyStore, xyStore.recordCount());
            xyChart->replot();
        }
    });
    timing.Run(rounds);

    std::printf("Chart, median of %d rounds run side by side\n", rounds);
    auto perFrame = [&](const std::string& run) {
        return (timing.Median(run) - timing.Median("setup " + run)) / kFrames;
    };
    for (const std::string style : {" line", " bars"}) {
        const double small100 = perFrame("100" + style), large50k = perFrame("50000" + style),
                     dropping = perFrame("full" + style);
        std::printf("  one live frame as%s (extend, view statistics, draw): %6.2f ms at 100 records, "
                    "%6.2f ms at 50,000  ratio %.2f\n",
                    style.c_str(), small100 * 1e3, large50k * 1e3, large50k / small100);
        std::printf("  ... with a full store letting its oldest record go:         %6.2f ms at 50,000  ratio %.2f\n",
                    dropping * 1e3, dropping / small100);
    }
    const double load = timing.Median("load");
    std::printf("  drawing alone (no new record), at 100 / 50,000 records: %.2f / %.2f ms\n",
                timing.Median("draw 100") / kFrames * 1e3, timing.Median("draw 50000") / kFrames * 1e3);
    std::printf("  loading a 50,000-frame KISS log:                      %7.1f ms\n", load * 1e3);
    std::printf("  full chart of 50,000 records as bars:                 %7.1f ms  ratio to the load %.2f\n",
                timing.Median("bars") * 1e3, timing.Median("bars") / load);
    std::printf("  full chart of 50,000 records as a line:               %7.1f ms  ratio to the load %.2f\n",
                timing.Median("line") * 1e3, timing.Median("line") / load);
    std::printf("  X-Y chart of 50,000 points, drawn in full (points, colours, drawing): %7.1f ms\n",
                timing.Median("xy full") * 1e3);
    std::printf("  X-Y chart of 50,000 points, drawing alone:                           %7.2f ms\n",
                timing.Median("xy draw") / kFrames * 1e3);
    std::printf("  X-Y chart at 50,000 points, one live frame (a point, a drawing):     %7.2f ms\n",
                (timing.Median("xy live") - timing.Median("setup xy")) / kFrames * 1e3);
    std::filesystem::remove_all(folder);
    return 0;
}
