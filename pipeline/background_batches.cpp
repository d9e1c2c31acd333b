#include "pipeline/background_batches.h"

#include <algorithm>
#include <exception>

namespace orva {
namespace {

// The one place where something a Format or Write threw (a stream set to
// throw, no memory) becomes a failure; called in a catch block. It must not
// leave its worker thread, where it would end the program.
Status CurrentFailure()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return Status::Failure(e.what());
    } catch (...) {
        return Status::Failure("unknown failure while writing the outputs");
    }
}

}  // namespace

unsigned BackgroundBatches::DefaultWorkers() { return std::clamp(std::thread::hardware_concurrency(), 1u, 4u); }

// Two batches a worker: one it formats, one queued for it or waiting to be
// written, so that no worker idles while the decoding keeps up.
BackgroundBatches::BackgroundBatches(Format format, Write write, unsigned workers)
    : format_(std::move(format)), write_(std::move(write)), maxInFlight_(2 * std::max(workers, 1u)),
      filling_(kBatchRecords)
{
    for (unsigned i = 0; i < std::max(workers, 1u); ++i)
        workers_.emplace_back([this] { Work(); });
}

BackgroundBatches::~BackgroundBatches() { Stop(); }

void BackgroundBatches::Add(std::string_view receiveTime, BeaconBytes beacon, std::span<const std::string> heardBy)
{
    // Decoding is left to the workers. Assigning the strings reuses their storage.
    Entry& entry = filling_[filled_];
    entry.record.rxTimestamp = receiveTime;
    entry.record.heardBy.assign(heardBy.begin(), heardBy.end());
    std::copy(beacon.begin(), beacon.end(), entry.beacon.begin());
    ++filled_;
    if (filled_ == kBatchRecords)
        HandOn();
}

void BackgroundBatches::HandOn()
{
    std::unique_lock lock(mutex_);
    jobsChanged_.wait(lock, [this] { return inFlight_ < maxInFlight_ || !failure_.ok(); });
    if (!failure_.ok()) {
        filled_ = 0;
        return;
    }
    waiting_.push_back({std::move(filling_), filled_, handedOn_++});
    ++inFlight_;
    peakInFlight_ = std::max(peakInFlight_, inFlight_);
    if (spare_.empty()) {
        filling_ = Batch(kBatchRecords);
    } else {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
    }
    filled_ = 0;
    jobsChanged_.notify_all();
}

Status BackgroundBatches::Finish()
{
    Stop();
    std::lock_guard lock(mutex_);
    return failure_;
}

std::size_t BackgroundBatches::PeakInFlight() const
{
    std::lock_guard lock(mutex_);
    return peakInFlight_;
}

void BackgroundBatches::Stop()
{
    if (workers_.empty())
        return;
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
        Texts texts;
        {
            std::unique_lock lock(mutex_);
            jobsChanged_.wait(lock, [this] { return !waiting_.empty() || finishing_; });
            if (waiting_.empty())
                return;
            job = std::move(waiting_.front());
            waiting_.pop_front();
            if (!spareTexts_.empty()) {
                texts = std::move(spareTexts_.back());
                spareTexts_.pop_back();
            }
        }
        Status failure;
        try {
            for (std::string& text : texts)
                text.clear();  // keeps the storage: no fresh pages for every batch
            // After a failure nothing more is written, so there is no use
            // in formatting.
            if (!HasFailed())
                format_(job.batch, job.count, static_cast<std::int64_t>(job.sequence * kBatchRecords) + 1, texts);
        } catch (...) {
            failure = CurrentFailure();
        }
        std::unique_lock lock(mutex_);
        if (!failure.ok() && failure_.ok())
            failure_ = failure;
        if (!failure_.ok()) {
            Recycle(std::move(job.batch), std::move(texts));
            continue;
        }
        formatted_.emplace(job.sequence, Done{std::move(job), std::move(texts)});
        if (!writing_)
            WriteInOrder(lock);
    }
}

bool BackgroundBatches::HasFailed() const
{
    std::lock_guard lock(mutex_);
    return !failure_.ok();
}

void BackgroundBatches::Recycle(Batch batch, Texts texts)
{
    spare_.push_back(std::move(batch));
    spareTexts_.push_back(std::move(texts));
    --inFlight_;
    jobsChanged_.notify_all();
}

void BackgroundBatches::WriteInOrder(std::unique_lock<std::mutex>& lock)
{
    writing_ = true;
    while (failure_.ok() && !formatted_.empty() && formatted_.begin()->first == nextToWrite_) {
        Done done = std::move(formatted_.begin()->second);
        formatted_.erase(formatted_.begin());
        // The write may take long (a full pipe, a slow disk): the other
        // workers take jobs and hand in what they formatted meanwhile, and
        // this loop writes it when its turn comes.
        lock.unlock();
        Status failure;
        try {
            write_(done.job.batch, done.job.count, done.texts);
        } catch (...) {
            failure = CurrentFailure();
        }
        lock.lock();
        if (!failure.ok() && failure_.ok())
            failure_ = failure;
        ++nextToWrite_;
        Recycle(std::move(done.job.batch), std::move(done.texts));
    }
    if (!failure_.ok()) {
        // Never to be written: they must not count against the bound.
        for (auto& [sequence, done] : formatted_)
            Recycle(std::move(done.job.batch), std::move(done.texts));
        formatted_.clear();
    }
    writing_ = false;
}

}  // namespace orva
