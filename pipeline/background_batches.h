#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/status.h"
#include "decoder/beacon_bytes.h"
#include "decoder/telemetry_record.h"

namespace orva {

// Hands records in batches to worker threads that format them while this
// thread decodes the next ones; what they formatted is written strictly in
// the order the records came. Formatting numbers is most of a batch run's
// work, so this is how it uses every core.
//
// Every batch counts as in flight from the moment it is handed on until it
// was written: queued, being formatted, formatted but waiting for an earlier
// batch, or being written. Add() waits while MaxInFlight() batches are in
// flight, so memory stays the same however many records pass, and however
// slow the output or a straggling worker is.
class BackgroundBatches {
public:
    // A beacon's receive time and bytes; the workers decode it into `record`.
    struct Entry {
        TelemetryRecord record;
        std::array<std::uint8_t, kBeaconLength> beacon{};
    };
    using Batch = std::vector<Entry>;
    using Texts = std::vector<std::string>;
    // On any worker, for several batches at once: decodes the `count`
    // records of a batch (the first of them record `first` of the
    // run, counted from 1) and makes their texts, which come cleared.
    using Format = std::function<void(Batch& batch, std::size_t count, std::int64_t first, Texts& texts)>;
    // On one worker at a time, in the order the batches were added.
    // Whichever worker completes the next batch in line writes it, and any
    // later ones already done; no lock is held meanwhile, so the other
    // workers go on formatting.
    using Write = std::function<void(const Batch& batch, std::size_t count, const Texts& texts)>;

    static constexpr std::size_t kBatchRecords = 512;

    BackgroundBatches(Format format, Write write, unsigned workers = DefaultWorkers());
    // Stops the workers; a failure nobody asked Finish() for is dropped.
    ~BackgroundBatches();
    BackgroundBatches(const BackgroundBatches&) = delete;
    BackgroundBatches& operator=(const BackgroundBatches&) = delete;

    // Once a batch failed, records are dropped: the run has failed anyway,
    // and the caller learns so from Finish().
    void Add(std::string_view receiveTime, BeaconBytes beacon, std::span<const std::string> heardBy = {});
    // Hands on what is left and waits until every batch was written. What
    // a Format or Write threw comes back here as a failure, on the caller's
    // thread; nothing after the batch that failed is written.
    Status Finish();

    // The bound on batches in flight, and the most that ever were.
    std::size_t MaxInFlight() const { return maxInFlight_; }
    std::size_t PeakInFlight() const;

    static unsigned DefaultWorkers();

private:
    struct Job {
        Batch batch;
        std::size_t count = 0;
        std::uint64_t sequence = 0;
    };
    struct Done {
        Job job;
        Texts texts;
    };
    void HandOn();
    void Stop();
    void Work();
    // With the lock held; lets go of it while each batch is written.
    void WriteInOrder(std::unique_lock<std::mutex>& lock);
    // With the lock held: the batch is out of flight, its storage kept.
    void Recycle(Batch batch, Texts texts);
    bool HasFailed() const;

    Format format_;
    Write write_;
    const std::size_t maxInFlight_;
    Batch filling_;
    std::size_t filled_ = 0;
    std::uint64_t handedOn_ = 0;

    // One lock for all the bookkeeping, held only to move batches from one
    // list to another: never while formatting or writing.
    mutable std::mutex mutex_;
    std::condition_variable jobsChanged_;
    std::deque<Job> waiting_;
    std::map<std::uint64_t, Done> formatted_;  // done, waiting for an earlier batch
    std::vector<Batch> spare_;  // written batches, kept for their allocations
    std::vector<Texts> spareTexts_;
    std::uint64_t nextToWrite_ = 0;
    bool writing_ = false;  // a worker is writing; it also writes what becomes ready meanwhile
    std::size_t inFlight_ = 0;
    std::size_t peakInFlight_ = 0;
    Status failure_;  // why the first batch that failed did
    bool finishing_ = false;

    std::vector<std::thread> workers_;
};

}  // namespace orva
