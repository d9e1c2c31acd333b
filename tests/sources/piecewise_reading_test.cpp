#include <gtest/gtest.h>

#include "examples/sample_data.h"
#include "sources/kiss_file_reader.h"
#include "sources/kiss_framing.h"
#include "sources/satnogs_csv_reader.h"
#include "tests/support/temp_dir.h"

namespace orva {
namespace {

// What a load produced: the frame log and every record.
struct Loaded {
    std::vector<std::string> log;
    std::vector<TelemetryRecord> records;
};

Loaded LoadWith(const std::function<void(LoadRun&)>& load)
{
    DecoderSession session;
    test::RecordingSink sink;
    LoadObserver observer;
    LoadRun run{session, sink, observer, {}, {}};
    load(run);
    Loaded loaded{sink.lines, {}};
    for (int n = 1; n <= session.store.recordCount(); ++n)
        loaded.records.push_back(session.store.slot(n));
    return loaded;
}

void ExpectSame(const Loaded& a, const Loaded& b, const std::string& what)
{
    EXPECT_EQ(a.log, b.log) << what;
    ASSERT_EQ(a.records.size(), b.records.size()) << what;
    for (std::size_t i = 0; i < a.records.size(); ++i) {
        EXPECT_EQ(a.records[i].values, b.records[i].values) << what << ", record " << i + 1;
        EXPECT_EQ(a.records[i].rxTimestamp, b.records[i].rxTimestamp) << what;
    }
}

samples::SampleShape Shape(int frames)
{
    samples::SampleShape shape;
    shape.frames = frames;
    return shape;
}

TEST(PiecewiseReading, KissLogsReadTheSameWhereverPiecesEnd)
{
    // Junk before the first FEND and between frames, an escaped FEND in a
    // payload and an empty frame: every kind of boundary.
    std::string payload(272, 'p');
    payload[10] = kFend;
    payload[11] = kFesc;
    const std::string log = "junk" + samples::SampleKissLog(Shape(12)) + "x" + KissDataFrame(payload)
        + std::string(2, kFend) + "tail";
    const Loaded whole = LoadWith([&](LoadRun& run) { LoadKissBytes(log, run); });
    ASSERT_EQ(whole.records.size(), 13u);
    for (std::size_t piece : {1, 2, 3, 7, 275, 4096}) {
        MemoryBytes bytes(log, piece);
        ExpectSame(whole, LoadWith([&](LoadRun& run) { LoadKiss(bytes, run); }), "pieces of " + std::to_string(piece));
    }
    test::TempDir dir;
    const std::string path = dir.Write("day.kss", log);
    Loaded fromFile = LoadWith([&](LoadRun& run) { LoadKissFile(path, run); });
    ExpectSame(whole, fromFile, "from the file");
}

TEST(PiecewiseReading, SatnogsExportsReadTheSameWhereverPiecesEnd)
{
    std::string csv = samples::SampleSatnogsExport(Shape(12));
    const std::string firstLine = csv.substr(0, csv.find('\n') + 1);
    csv = firstLine + firstLine + csv;  // a run of three equal lines
    const Loaded whole = LoadWith([&](LoadRun& run) { LoadSatnogsBytes(csv, run); });
    ASSERT_EQ(whole.records.size(), 12u);
    for (std::size_t piece : {1, 2, 3, 7, 566, 4096}) {
        MemoryBytes bytes(csv, piece);
        ExpectSame(whole, LoadWith([&](LoadRun& run) { LoadSatnogs(bytes, run); }),
                   "pieces of " + std::to_string(piece));
    }
}

}  // namespace
}  // namespace orva
