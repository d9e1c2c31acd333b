#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "decoder/frame_buffer.h"
#include "decoder/telemetry_record.h"

namespace orva {

// Hands records in batches to worker threads that format them while this
// thread decodes the next ones; what they formatted is written strictly in
// the order the records came. Formatting numbers is most of a batch run's
// work, so this is how it uses every core. A few batches at most are in
// flight, so memory stays the same however many records pass.
class BackgroundBatches {
public:
    // A record without its values yet, and the frame they are decoded from.
    struct Entry {
        TelemetryRecord record;
        FrameBuffer frame;
    };
    using Batch = std::vector<Entry>;
    using Texts = std::vector<std::string>;
    // On any worker, for several batches at once: decodes the values of the
    // `count` records of a batch (the first of them record `first` of the
    // run, counted from 1) and makes their texts, which come cleared.
    using Format = std::function<void(Batch& batch, std::size_t count, std::int64_t first, Texts& texts)>;
    // On one worker at a time, in the order the batches were added.
    // Whichever worker completes the next batch in line writes it, and any
    // later ones already done, so no worker waits for another.
    using Write = std::function<void(const Batch& batch, std::size_t count, const Texts& texts)>;

    static constexpr std::size_t kBatchRecords = 512;

    BackgroundBatches(Format format, Write write, unsigned workers = DefaultWorkers());
    ~BackgroundBatches();
    BackgroundBatches(const BackgroundBatches&) = delete;
    BackgroundBatches& operator=(const BackgroundBatches&) = delete;

    void Add(const TelemetryRecord& record, const FrameBuffer& frame);
    // Hands on what is left and waits until every batch was written.
    void Finish();

    static unsigned DefaultWorkers();

private:
    struct Job {
        Batch batch;
        std::size_t count = 0;
        std::uint64_t sequence = 0;
    };
    void HandOn();
    void Work();

    Format format_;
    Write write_;
    Batch filling_;
    std::size_t filled_ = 0;
    std::uint64_t handedOn_ = 0;

    std::mutex mutex_;  // guards the jobs and the spare batches
    std::condition_variable jobsChanged_;
    std::deque<Job> waiting_;
    std::vector<Batch> spare_;  // written batches, kept for their allocations
    bool finishing_ = false;

    struct Done {
        Job job;
        Texts texts;
    };
    std::mutex writeMutex_;  // guards what follows
    std::map<std::uint64_t, Done> formatted_;  // done, waiting for an earlier batch
    std::vector<Texts> spareTexts_;
    std::uint64_t nextToWrite_ = 0;

    std::vector<std::thread> workers_;
};

}  // namespace orva
