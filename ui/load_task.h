#pragma once

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/status.h"
#include "decoder/telemetry_record.h"
#include "sources/open_files.h"

namespace orva::ui {

// One open command's files, read and decoded on a worker thread, the same
// beacon heard by several stations merged into one record. What the
// reading finds reaches the listener on the task's own thread, in the order
// it happened, whenever that thread's event loop runs: the event loop is
// never entered from inside the load. The worker stays at most a few
// batches ahead of the listener, so a long file never waits whole in memory.
class LoadTask final : public QObject {
    Q_OBJECT
public:
    struct File {
        std::string path;
        SourceKind kind;
    };

    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void FileStarting(const std::string& path) = 0;
        // The file, or what is left of it, could not be read.
        virtual void ReadFailed(const Status& failure) = 0;
        virtual void ProgressMaximum(std::int32_t maximum) = 0;
        virtual void Progress(std::int32_t value) = 0;
        // Records decoded since the last call, and the frame log's lines
        // that came with them; the listener may take them.
        virtual void Decoded(std::vector<TelemetryRecord>& records, std::vector<std::string>& logLines) = 0;
        // `frames`: the beacons the file gave, before the same beacon
        // from other files was merged into one record.
        virtual void FileFinished(const std::string& path, std::int64_t frames) = 0;
        // The last call: every file read, or the task stopped.
        virtual void Finished() = 0;
    };

    // Records go to the listener in batches of this many, at most this many
    // batches ahead of it.
    static constexpr std::size_t kBatch = 512;
    static constexpr std::size_t kMostWaiting = 8;

    // `ownStation`: our callsign, which heard the beacons of our KISS logs.
    LoadTask(std::vector<File> files, std::string ownStation, Listener& listener, QObject* parent = nullptr);
    // Stops the worker; the listener hears nothing more.
    ~LoadTask() override;

    void Start();
    // Ends the reading at its next frame and waits for the worker; what it
    // found until then, and Finished, reach the listener before this returns.
    void Stop();

private:
    enum class StepKind { FileStarting, ReadFailed, ProgressMaximum, Progress, Decoded, FileFinished, Finished };
    // What the worker found, waiting for the listener.
    struct Step;
    class Relay;

    static Step StepOf(StepKind kind, std::string path = {}, std::int64_t value = 0);

    void Run();
    // From the worker: waits while the listener is far behind.
    void Push(Step step);
    // On the task's thread: everything the worker has found so far to the listener.
    void Deliver();
    void Halt();

    std::vector<File> files_;
    std::string ownStation_;
    Listener& listener_;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable room_;  // the listener took what waited
    std::deque<Step> waiting_;  // pushed by the worker
    std::deque<Step> ready_;  // taken by this thread, still to be told; a Stop meanwhile tells these first
    bool deliveryPosted_ = false;
    bool finished_ = false;  // Finished has been delivered
};

}  // namespace orva::ui
