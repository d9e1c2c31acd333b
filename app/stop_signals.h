#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace orva {

// SIGINT and SIGTERM as a call of `stop` in the event loop, through a
// pipe: a command stops between two pieces of its work, never inside a
// write. Once only; later signals find the work already stopping. One at a
// time in a process (the signal handler writes to one pipe).
class StopSignals {
public:
    explicit StopSignals(std::function<void()> stop) : stop_(std::move(stop)) {}
    // False when the pipe cannot be made; the signals then end the process as usual.
    bool Watch();

private:
    std::function<void()> stop_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace orva
