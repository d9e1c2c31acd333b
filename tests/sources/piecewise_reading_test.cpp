/*
 * Checks that the KISS and SatNOGS readers give identical records and frame logs however the input
 * arrives. The input is read at once from a string, in pieces of various sizes through
 * MemoryBytes, or, for KISS, from a file. Each reader run fills a fresh DecodedFrames through
 * LoadWith. ExpectSame then compares the logs and, record by record, the values and reception
 * times.
 */
#include <gtest/gtest.h>

#include "examples/sample_data.h"
#include "sources/kiss_file_reader.h"
#include "sources/kiss_framing.h"
#include "sources/open_files.h"
#include "sources/satnogs_csv_reader.h"
#include "tests/support/decoded_frames.h"
#include "tests/support/temp_dir.h"

namespace orva {
namespace {

using Loaded = test::DecodedFrames;

Loaded LoadWith(const std::function<void(FrameObserver&)>& load)
{
    Loaded loaded;
    load(loaded);
    return loaded;
}

void ExpectSame(const Loaded& a, const Loaded& b, const std::string& what)
{
    EXPECT_EQ(a.frameLog, b.frameLog) << what;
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
    // Thirteen records are expected: twelve from the sample log and one for the 272-byte payload.
    // The leading junk, the "x", the empty frame made by two FENDs and the tail give none.
    const std::string log = "junk" + samples::SampleKissLog(Shape(12)) + "x" + KissDataFrame(payload)
        + std::string(2, kFend) + "tail";
    const Loaded whole = LoadWith([&](FrameObserver& o) { ReadKissBytes(log, o); });
    ASSERT_EQ(whole.records.size(), 13u);
    // Piece sizes down to one byte put piece ends inside FENDs, escapes and frames alike.
    for (std::size_t piece : {1, 2, 3, 7, 275, 4096}) {
        MemoryBytes bytes(log, piece);
        ExpectSame(whole, LoadWith([&](FrameObserver& o) { KissLogReader().Read(bytes, o); }),
                   "pieces of " + std::to_string(piece));
    }
    test::TempDir dir;
    const std::string path = dir.Write("day.kss", log);
    Loaded fromFile = LoadWith([&](FrameObserver& o) { FileReading(o).Read(path, SourceKind::Kiss); });
    ExpectSame(whole, fromFile, "from the file");
}

TEST(PiecewiseReading, SatnogsExportsReadTheSameWhereverPiecesEnd)
{
    std::string csv = samples::SampleSatnogsExport(Shape(12));
    const std::string firstLine = csv.substr(0, csv.find('\n') + 1);
    // Repeating the first line twice more in front makes three equal neighbouring lines; they
    // merge, so twelve records are still expected.
    csv = firstLine + firstLine + csv;  // a run of three equal lines
    const Loaded whole = LoadWith([&](FrameObserver& o) { ReadSatnogsBytes(csv, o); });
    ASSERT_EQ(whole.records.size(), 12u);
    for (std::size_t piece : {1, 2, 3, 7, 566, 4096}) {
        MemoryBytes bytes(csv, piece);
        ExpectSame(whole, LoadWith([&](FrameObserver& o) { ReadSatnogs(bytes, o); }),
                   "pieces of " + std::to_string(piece));
    }
}

}  // namespace
}  // namespace orva
