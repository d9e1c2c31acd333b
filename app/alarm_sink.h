#pragma once

#include <ostream>
#include <string>

#include "decoder/alarm_watch.h"
#include "live/alarm_notification.h"

namespace orva {

// Where the receiver's alarms go: standard error, a program of the
// operator's, a notification service. Each is told every event in order
// and must return at once; the receiver does not wait for anyone.
class AlarmSink {
public:
    virtual ~AlarmSink() = default;
    virtual void Raise(const AlarmEvent& event) = 0;
};

// Each alarm's line, as it happens.
class AlarmPrinter final : public AlarmSink {
public:
    explicit AlarmPrinter(std::ostream& out) : out_(out) {}
    void Raise(const AlarmEvent& event) override { out_ << event.text << '\n' << std::flush; }

private:
    std::ostream& out_;
};

}  // namespace orva
