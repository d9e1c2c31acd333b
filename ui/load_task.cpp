/*
 * Reads one command's files on a worker thread: FileReading feeds HeardByMerge, and the merge
 * feeds Relay, which decodes beacons into records and turns every observer call into a Step. Steps
 * queue in waiting_ under mutex_. Push blocks while kMostWaiting steps wait, and it posts at most
 * one queued Deliver at a time to the task's thread. Deliver moves the waiting steps into ready_,
 * wakes the worker and hands the steps to the listener in order. Stop and the destructor set
 * stop_, free a Push that is blocked, and join the worker; Stop then delivers whatever is left
 * unless Finished has already gone out.
 */
#include "ui/load_task.h"

#include <iterator>

#include "decoder/frame_decoder.h"
#include "sources/frame_observer.h"
#include "sources/heard_by_merge.h"

namespace orva::ui {

// One listener call's worth of data: path is for the file steps, value carries the progress
// maximum, the progress value or a file's frame count, and only Decoded steps fill the vectors.
struct LoadTask::Step {
    using Kind = StepKind;

    Kind kind = Kind::Decoded;
    std::string path;
    Status failure;
    std::int64_t value = 0;
    std::vector<TelemetryRecord> records;
    std::vector<std::string> logLines;
};

// Only kind, path and value are set; failure and the vectors stay default.
LoadTask::Step LoadTask::StepOf(StepKind kind, std::string path, std::int64_t value)
{
    Step step;
    step.kind = kind;
    step.path = std::move(path);
    step.value = value;
    return step;
}

// On the worker: decodes the beacons and passes everything on as steps.
class LoadTask::Relay final : public FrameObserver {
public:
    explicit Relay(LoadTask& task) : task_(task) {}

    // The reading's counts, which count the beacons before the merge.
    void CountFrom(const ReadCounts& counts) { counts_ = &counts; }

    void Beacon(std::string_view receiveTime, BeaconBytes beacon, HeardBy heardBy) override
    {
        // Decoding goes straight into the pending batch, and reaching kBatch (512) records flushes
        // it, so a Decoded step never holds more than 512 records.
        TelemetryRecord& record = decoded_.records.emplace_back();
        DecodeBeacon(beacon, receiveTime, record);
        record.heardBy.assign(heardBy.begin(), heardBy.end());
        if (decoded_.records.size() >= kBatch)
            Flush();
    }
    bool WantsFrameLog() const override { return true; }
    void FrameLog(std::string_view line) override
    {
        decoded_.logLines.emplace_back(line);
        // Log lines flush at twice the batch size, 1024 lines.
        if (decoded_.logLines.size() >= 2 * kBatch)
            Flush();
    }
    void FileStarting(const std::string& path) override
    {
        // Keeps the reading's beacon count at the file's start. Example: 1000 at the start and
        // 1300 at FileFinished report 300 frames for the file; with no counts, 0.
        framesBefore_ = counts_ ? counts_->beacons : 0;
        Pass(StepOf(StepKind::FileStarting, path));
    }
    void ReadFailed(const Status& failure) override
    {
        Step step = StepOf(StepKind::ReadFailed);
        step.failure = failure;
        Pass(std::move(step));
    }
    void ProgressMaximum(std::int32_t maximum) override
    {
        Pass(StepOf(StepKind::ProgressMaximum, {}, maximum));
        // A new range resets the progress, so a value from the previous range is not sent against
        // it.
        progress_ = told_ = 0;
    }
    // Said with the records it went with: a step per frame would flood the listener.
    void Progress(std::int32_t value) override { progress_ = value; }
    void FileFinished(const std::string& path) override
    {
        Pass(StepOf(StepKind::FileFinished, path, counts_ ? counts_->beacons - framesBefore_ : 0));
    }
    // The worker checks stop_ here between frames, which is how Stop ends a file partway through.
    bool Cancelled() const override { return task_.stop_.load(); }

    // What was decoded, and how far the reading got.
    void Flush()
    {
        if (!decoded_.records.empty() || !decoded_.logLines.empty()) {
            task_.Push(std::move(decoded_));
            // A fresh Decoded step replaces the moved-from one, since moved-from vectors are only
            // valid, not known to be empty.
            decoded_ = StepOf(StepKind::Decoded);
        }
        // Progress goes out only when it has changed since it was last told, so an empty flush
        // adds no step.
        if (progress_ != told_) {
            task_.Push(StepOf(StepKind::Progress, {}, progress_));
            told_ = progress_;
        }
    }

private:
    void Pass(Step step)
    {
        // The flush comes first so that records decoded earlier reach the listener before this
        // step, for example before FileFinished.
        Flush();
        task_.Push(std::move(step));
    }

    LoadTask& task_;
    const ReadCounts* counts_ = nullptr;
    std::int64_t framesBefore_ = 0;
    Step decoded_ = StepOf(StepKind::Decoded);
    std::int32_t progress_ = 0;
    std::int32_t told_ = 0;
};

LoadTask::LoadTask(std::vector<File> files, std::string ownStation, Listener& listener, QObject* parent)
    : QObject(parent), files_(std::move(files)), ownStation_(std::move(ownStation)), listener_(listener)
{
}

LoadTask::~LoadTask() { Halt(); }

void LoadTask::Start()
{
    // The thread uses this; Halt in the destructor joins it, so the thread never outlives the
    // task.
    worker_ = std::thread([this] { Run(); });
}

void LoadTask::Run()
{
    Relay relay(*this);
    HeardByMerge merge(relay);
    std::vector<std::string> paths;
    for (const File& file : files_)
        paths.push_back(file.path);
    merge.ExpectFiles(paths);
    FileReading reading(merge, ownStation_);
    relay.CountFrom(reading.counts());
    for (const File& file : files_) {
        // This stops between files; within a file, Cancelled stops the reading.
        if (stop_.load())
            break;
        reading.Read(file.path, file.kind);
    }
    // After a stop the merge is not finished, but the relay's batch is still flushed and Finished
    // is always pushed, so the listener always gets its last call.
    if (!stop_.load())
        merge.Finish();
    relay.Flush();
    Push(StepOf(StepKind::Finished));
}

void LoadTask::Push(Step step)
{
    std::unique_lock lock(mutex_);
    // This waits while 8 steps are pending. stop_ also ends the wait, so Halt can join a worker
    // blocked here.
    room_.wait(lock, [this] { return waiting_.size() < kMostWaiting || stop_.load(); });
    waiting_.push_back(std::move(step));
    // A Deliver already queued will take this step too, so there is one posted call per burst of
    // pushes rather than one per step.
    if (deliveryPosted_)
        return;
    deliveryPosted_ = true;
    // Queued, it runs on this object's thread when that thread's event loop next runs.
    QMetaObject::invokeMethod(this, &LoadTask::Deliver, Qt::QueuedConnection);
}

void LoadTask::Deliver()
{
    {
        std::lock_guard lock(mutex_);
        // Steps are moved under the lock and told outside it, so the worker keeps pushing while
        // the listener works.
        std::move(waiting_.begin(), waiting_.end(), std::back_inserter(ready_));
        waiting_.clear();
        deliveryPosted_ = false;
    }
    // This wakes a Push that is waiting for room.
    room_.notify_all();
    // One at a time from the front: a listener that stops the task from
    // here gets what was already taken before what the stop brings.
    while (!ready_.empty()) {
        Step step = std::move(ready_.front());
        ready_.pop_front();
        switch (step.kind) {
        case StepKind::FileStarting: listener_.FileStarting(step.path); break;
        case StepKind::ReadFailed: listener_.ReadFailed(step.failure); break;
        case StepKind::ProgressMaximum: listener_.ProgressMaximum(static_cast<std::int32_t>(step.value)); break;
        case StepKind::Progress: listener_.Progress(static_cast<std::int32_t>(step.value)); break;
        case StepKind::Decoded: listener_.Decoded(step.records, step.logLines); break;
        case StepKind::FileFinished: listener_.FileFinished(step.path, step.value); break;
        case StepKind::Finished:
            // finished_ is set before the call, so a Stop made from inside Finished does not
            // deliver again.
            finished_ = true;
            listener_.Finished();
            break;
        }
    }
}

void LoadTask::Stop()
{
    // The worker is joined first, so everything it pushed, Finished included, is in waiting_ for
    // the Deliver below.
    Halt();
    if (!finished_)
        Deliver();
}

void LoadTask::Halt()
{
    {
        std::lock_guard lock(mutex_);
        // stop_ is set under the lock, so a Push between testing its predicate and sleeping cannot
        // miss the notify below.
        stop_ = true;
    }
    room_.notify_all();
    // joinable is false if Start never ran or the worker has already been joined, so Stop followed
    // by the destructor joins only once.
    if (worker_.joinable())
        worker_.join();
}

}  // namespace orva::ui
