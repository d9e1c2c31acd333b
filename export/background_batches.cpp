/*
 * Add fills one batch on the caller's thread, and HandOn queues it as a numbered job once it holds
 * 512 records. Worker threads take jobs and format them in parallel, then park the results in a
 * map keyed by job number, so they are written in the order the records were added. Written
 * batches and text vectors go back to spare lists to reuse their allocations. The destructor calls
 * Finish, which hands on a partial batch and joins the workers.
 */
#include "export/background_batches.h"

#include <algorithm>

namespace orva {

unsigned BackgroundBatches::DefaultWorkers()
{
    // hardware_concurrency() may report 0 when unknown; the clamp makes that 1 and caps a 16-core
    // machine at 4.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

BackgroundBatches::BackgroundBatches(Format format, Write write, unsigned workers)
    : format_(std::move(format)), write_(std::move(write)), filling_(kBatchRecords)
{
    // At least one worker: with none, HandOn's wait for waiting_.size() < workers_.size() could
    // never end.
    for (unsigned i = 0; i < std::max(workers, 1u); ++i)
        workers_.emplace_back([this] { Work(); });
}

BackgroundBatches::~BackgroundBatches()
{
    Finish();
}

void BackgroundBatches::Add(const TelemetryRecord& record, const FrameBuffer& frame)
{
    // The values are left behind: they are decoded from the frame on the
    // workers. Assigning the strings reuses their storage.
    Entry& entry = filling_[filled_];
    entry.record.rxTimestamp = record.rxTimestamp;
    entry.record.linkHeader = record.linkHeader;
    entry.frame = frame;
    ++filled_;
    if (filled_ == kBatchRecords)
        HandOn();
}

void BackgroundBatches::HandOn()
{
    std::unique_lock lock(mutex_);
    // With 4 workers, a fifth queued batch blocks the caller until a worker takes one, which keeps
    // the number of batches in memory bounded.
    jobsChanged_.wait(lock, [this] { return waiting_.size() < workers_.size(); });
    // Jobs are numbered from 0; the number gives both the write order and the first record's
    // number.
    waiting_.push_back({std::move(filling_), filled_, handedOn_++});
    if (spare_.empty()) {
        filling_ = Batch(kBatchRecords);
    } else {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
    }
    filled_ = 0;
    jobsChanged_.notify_all();
}

void BackgroundBatches::Finish()
{
    if (workers_.empty())
        return;
    // A partial batch goes with its true count; a second Finish returns early because workers_ was
    // cleared.
    if (filled_ > 0)
        HandOn();
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    jobsChanged_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
    workers_.clear();
}

void BackgroundBatches::Work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            // Workers leave only when finishing is set and the queue is empty, so every job handed
            // on is formatted.
            jobsChanged_.wait(lock, [this] { return !waiting_.empty() || finishing_; });
            if (waiting_.empty())
                return;
            job = std::move(waiting_.front());
            waiting_.pop_front();
        }
        // Wakes a HandOn that waits for room in the queue.
        jobsChanged_.notify_all();

        Texts texts;
        {
            std::lock_guard lock(writeMutex_);
            if (!spareTexts_.empty()) {
                texts = std::move(spareTexts_.back());
                spareTexts_.pop_back();
            }
        }
        for (std::string& text : texts)
            text.clear();  // keeps the storage: no fresh pages for every batch
        // Job 2 starts at record 2 * 512 + 1 = 1025.
        format_(job.batch, job.count, static_cast<std::int64_t>(job.sequence * kBatchRecords) + 1, texts);
        std::vector<Batch> written;
        {
            std::lock_guard lock(writeMutex_);
            const std::uint64_t sequence = job.sequence;
            formatted_.emplace(sequence, Done{std::move(job), std::move(texts)});
            // Writes consecutive jobs from nextToWrite_ on; a job done early stays in the map
            // until the worker completing the one before it writes both.
            for (auto next = formatted_.begin(); next != formatted_.end() && next->first == nextToWrite_;
                 next = formatted_.begin()) {
                write_(next->second.job.batch, next->second.job.count, next->second.texts);
                ++nextToWrite_;
                spareTexts_.push_back(std::move(next->second.texts));
                written.push_back(std::move(next->second.job.batch));
                formatted_.erase(next);
            }
        }
        // Taken only after writeMutex_ is released, so no thread holds both locks at once.
        std::lock_guard lock(mutex_);
        for (Batch& batch : written)
            spare_.push_back(std::move(batch));
    }
}

}  // namespace orva
