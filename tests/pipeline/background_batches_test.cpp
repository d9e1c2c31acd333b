#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "pipeline/background_batches.h"

namespace orva {
namespace {

constexpr std::size_t kBatch = BackgroundBatches::kBatchRecords;

// Records are told apart by a number in their frame; the texts are those
// numbers, one a line, so the output shows what was written in which order.
std::array<std::uint8_t, kBeaconLength> NumberedBeacon(std::uint32_t number)
{
    std::array<std::uint8_t, kBeaconLength> beacon{};
    std::memcpy(beacon.data(), &number, sizeof number);
    return beacon;
}

std::uint32_t NumberOf(const BackgroundBatches::Entry& entry)
{
    std::uint32_t number = 0;
    std::memcpy(&number, entry.beacon.data(), sizeof number);
    return number;
}

void FormatNumbers(BackgroundBatches::Batch& batch, std::size_t count, BackgroundBatches::Texts& texts)
{
    texts.resize(1);
    for (std::size_t i = 0; i < count; ++i)
        texts[0] += std::to_string(NumberOf(batch[i])) + '\n';
}

std::string Numbers(std::uint32_t from, std::uint32_t to)
{
    std::string text;
    for (std::uint32_t n = from; n < to; ++n)
        text += std::to_string(n) + '\n';
    return text;
}

void AddNumbered(BackgroundBatches& batches, std::uint32_t records)
{
    for (std::uint32_t n = 0; n < records; ++n)
        batches.Add("", NumberedBeacon(n));
}

// The batch a Format call is for, counted from 0.
std::size_t BatchIndex(std::int64_t first) { return static_cast<std::size_t>(first - 1) / kBatch; }

// The stations that heard a beacon go with it to the workers; the batches'
// records are used again, so a record must not keep those of an earlier one.
TEST(BackgroundBatches, EachRecordCarriesItsOwnStations)
{
    const std::vector<std::vector<std::string>> stations = {{"DL1ABC", "OK2XY", "F4KLM"}, {}, {"W1AW"}};
    constexpr std::uint32_t kRecords = 20 * kBatch + 7;
    std::string wrong;
    BackgroundBatches batches(
        [&](BackgroundBatches::Batch& batch, std::size_t count, std::int64_t, BackgroundBatches::Texts& texts) {
            texts.resize(1);
            for (std::size_t i = 0; i < count; ++i)
                if (batch[i].record.heardBy != stations[NumberOf(batch[i]) % stations.size()])
                    texts[0] += std::to_string(NumberOf(batch[i])) + ' ';
        },
        [&](const BackgroundBatches::Batch&, std::size_t, const BackgroundBatches::Texts& texts) { wrong += texts[0]; },
        2);
    for (std::uint32_t n = 0; n < kRecords; ++n)
        batches.Add("", NumberedBeacon(n), stations[n % stations.size()]);
    ASSERT_TRUE(batches.Finish().ok());
    EXPECT_EQ(wrong, "");
}

TEST(BackgroundBatches, WritesEveryRecordOnceInTheOrderAdded)
{
    for (unsigned workers : {1u, 2u, 4u}) {
        for (std::uint32_t records : {0u, 1u, 511u, 512u, 513u, 3000u}) {
            SCOPED_TRACE(std::to_string(workers) + " workers, " + std::to_string(records) + " records");
            std::string written;
            std::atomic<bool> firstNumbersRight = true;
            BackgroundBatches batches(
                [&](BackgroundBatches::Batch& batch, std::size_t count, std::int64_t first,
                    BackgroundBatches::Texts& texts) {
                    if (NumberOf(batch[0]) + 1 != static_cast<std::uint32_t>(first))
                        firstNumbersRight = false;
                    FormatNumbers(batch, count, texts);
                },
                [&](const BackgroundBatches::Batch&, std::size_t, const BackgroundBatches::Texts& texts) {
                    written += texts[0];
                },
                workers);
            AddNumbered(batches, records);
            EXPECT_TRUE(batches.Finish().ok());
            EXPECT_EQ(written, Numbers(0, records));
            EXPECT_TRUE(firstNumbersRight);
        }
    }
}

// A sink slower than the formatting, and a worker that straggles on the
// first batch while the others run ahead: neither may let batches pile up.
TEST(BackgroundBatches, ASlowWriterKeepsWhatIsInFlightWithinTheBound)
{
    constexpr std::uint32_t kBatches = 120;
    std::atomic<std::size_t> formatting = 0, written = 0, seenInFlight = 0;
    std::string output;
    BackgroundBatches batches(
        [&](BackgroundBatches::Batch& batch, std::size_t count, std::int64_t first, BackgroundBatches::Texts& texts) {
            // Counted here, by the test itself: every batch being or done
            // formatting that was not written yet.
            const std::size_t inFlight = ++formatting - written;
            std::size_t seen = seenInFlight;
            while (inFlight > seen && !seenInFlight.compare_exchange_weak(seen, inFlight)) {}
            if (BatchIndex(first) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            FormatNumbers(batch, count, texts);
        },
        [&](const BackgroundBatches::Batch&, std::size_t, const BackgroundBatches::Texts& texts) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            output += texts[0];
            ++written;
        },
        4);
    AddNumbered(batches, kBatches * kBatch);
    EXPECT_TRUE(batches.Finish().ok());
    EXPECT_EQ(output, Numbers(0, kBatches * kBatch));
    EXPECT_EQ(batches.MaxInFlight(), 8u);
    EXPECT_LE(seenInFlight, batches.MaxInFlight());
    EXPECT_LE(batches.PeakInFlight(), batches.MaxInFlight());
    EXPECT_GE(batches.PeakInFlight(), seenInFlight);
}

// The writer of the first batch waits until a later batch was formatted:
// that needs another worker to take a job, texts and hand in its result
// while the write is under way.
TEST(BackgroundBatches, OtherWorkersGoOnFormattingWhileOneWrites)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool thirdFormatted = false;
    bool waitedInVain = false;
    BackgroundBatches batches(
        [&](BackgroundBatches::Batch& batch, std::size_t count, std::int64_t first, BackgroundBatches::Texts& texts) {
            FormatNumbers(batch, count, texts);
            if (BatchIndex(first) == 2) {
                std::lock_guard lock(mutex);
                thirdFormatted = true;
                changed.notify_all();
            }
        },
        [&](const BackgroundBatches::Batch& batch, std::size_t, const BackgroundBatches::Texts&) {
            if (NumberOf(batch[0]) != 0)
                return;
            // Only a guard against hanging the test run when the workers
            // block each other; it does not measure anything.
            std::unique_lock lock(mutex);
            waitedInVain = !changed.wait_for(lock, std::chrono::seconds(20), [&] { return thirdFormatted; });
        },
        2);
    AddNumbered(batches, 3 * kBatch);
    EXPECT_TRUE(batches.Finish().ok());
    EXPECT_FALSE(waitedInVain);
}

struct Failure {
    const char* where;  // "format" or "write"
    std::size_t batch;  // the batch it fails on, counted from 0
    bool finish;  // whether the caller asks Finish() for the outcome
};

// What a worker throws reaches the caller; nothing from the failed batch on
// is written, and the run does not wait for batches that can no longer be
// written.
TEST(BackgroundBatches, AFailureInAWorkerReachesTheCaller)
{
    const Failure failures[] = {
        {"format", 0, true}, {"format", 3, true},  {"write", 0, true},
        {"write", 5, true},  {"format", 2, false}, {"write", 1, false},
    };
    for (const Failure& failure : failures) {
        for (unsigned workers : {1u, 3u}) {
            SCOPED_TRACE(std::string(failure.where) + " fails on batch " + std::to_string(failure.batch) + ", "
                         + std::to_string(workers) + " workers");
            const bool inFormat = std::string(failure.where) == "format";
            std::string written;
            {
                BackgroundBatches batches(
                    [&](BackgroundBatches::Batch& batch, std::size_t count, std::int64_t first,
                        BackgroundBatches::Texts& texts) {
                        if (inFormat && BatchIndex(first) == failure.batch)
                            throw std::runtime_error("no memory for the texts");
                        FormatNumbers(batch, count, texts);
                    },
                    [&](const BackgroundBatches::Batch& batch, std::size_t, const BackgroundBatches::Texts& texts) {
                        if (!inFormat && NumberOf(batch[0]) == failure.batch * kBatch)
                            throw std::runtime_error("No space left on device");
                        written += texts[0];
                    },
                    workers);
                AddNumbered(batches, 200 * kBatch);
                if (failure.finish) {
                    const Status finished = batches.Finish();
                    EXPECT_FALSE(finished.ok());
                    EXPECT_EQ(finished.reason(), inFormat ? "no memory for the texts" : "No space left on device");
                    EXPECT_FALSE(batches.Finish().ok());  // and stays failed
                }
            }
            // What was written is a run of whole batches from the first on,
            // ending before the one that failed.
            const std::string before = Numbers(0, static_cast<std::uint32_t>(failure.batch * kBatch));
            EXPECT_EQ(before.compare(0, written.size(), written), 0);
            if (!inFormat) {
                EXPECT_EQ(written, before);
            }
        }
    }
}

}  // namespace
}  // namespace orva
