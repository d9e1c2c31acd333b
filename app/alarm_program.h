#pragma once

#include <QObject>

#include <chrono>
#include <deque>
#include <ostream>
#include <string>
#include <string_view>

#include "app/alarm_sink.h"

class QProcess;

namespace orva {

// A variable the alarm program does not get: ORVA_INFLUX_TOKEN and the
// like, ORVA_ and a name ending in _TOKEN.
bool IsSecretVariable(std::string_view name);

// Runs the operator's program (--on-alarm) for every alarm, without a
// shell: the alarm's line is its one argument, the pieces are in
// ORVA_ALARM_FIELD, _STATE, _VALUE, _UNIT, _LIMIT and _TIME, beside our own
// environment less its secrets (IsSecretVariable). A few run at once; the
// rest wait their turn in order, none is dropped, and one that hangs is
// killed, with all it started, so that it cannot hold up the ones after it.
// Its standard error goes to ours, its standard output nowhere (ours
// carries the frame lines).
class AlarmProgram final : public QObject, public AlarmSink {
    Q_OBJECT
public:
    static constexpr int kMostAtOnce = 4;
    static constexpr std::chrono::seconds kTimeLimit{30};

    // `timeLimit` other than the default only for tests.
    AlarmProgram(std::string program, std::ostream& err, std::chrono::milliseconds timeLimit = kTimeLimit);
    ~AlarmProgram() override;

    void Raise(const AlarmEvent& event) override;

    int running() const { return running_; }
    std::size_t waiting() const { return waiting_.size(); }
    bool idle() const { return running_ == 0 && waiting_.empty(); }
    // At the end of a run: kills what still runs and forgets what waits,
    // saying how many alarms that leaves without their program.
    void Abandon();

signals:
    // The last program has ended and none waits.
    void Idle();

private:
    void StartNext();
    void Ended(QProcess* process, const std::string& problem);

    std::string program_;
    std::ostream& err_;
    std::chrono::milliseconds timeLimit_;
    std::deque<AlarmEvent> waiting_;
    int running_ = 0;
};

}  // namespace orva
