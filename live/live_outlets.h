#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/alarm_watch.h"
#include "decoder/telemetry_record.h"
#include "export/influx_lines.h"
#include "live/live_settings.h"
#include "live/station_health.h"
#include "station/forwarding.h"
#include "station/outbox_sender.h"
#include "timebase/backoff.h"
#include "timebase/clock.h"

namespace orva {

// The servers a live station forwards to (SiDS, InfluxDB, notifications),
// each through its outbox beside the day's log. An outbox that cannot be
// used is said, and tried again after growing waits, while the others and
// the day's log go on; drops for the outbox limit are said at most once a
// minute, the outboxes' sizes now and then.
class LiveOutlets final : public QObject {
    Q_OBJECT
public:
    explicit LiveOutlets(OutboxSender::Waits waits, QObject* parent = nullptr);
    ~LiveOutlets() override;

    // Opens the outbox of each forwarder `settings` ask for in its log
    // folder; what an earlier run left in one is sent first.
    void Open(const LiveSettings& settings, const Clock& clock);
    void Close();
    bool opened() const { return opened_; }

    // A beacon (its 272 bytes) and its record into the SiDS and InfluxDB
    // outboxes (or, in a dry run, its request handed on); false when it
    // could not be put in one of them.
    bool ForwardBeacon(const TelemetryRecord& record, std::string_view beacon);
    // An alarm into the notifications' outbox; false when it could not be
    // put there.
    bool ForwardAlarm(const AlarmEvent& event);
    // No outbox is tried again from now on; requests on their way are
    // answered, then `done` is called.
    void Drain(std::function<void()> done);
    // At the end of a run: the run's drops and what waits for the next.
    void SayAtEnd();
    // Each forwarder's outbox now, in the order they were opened.
    std::vector<OutboxHealth> Health() const;

signals:
    void Said(bool error, const QString& text);
    void DryRunRequest(const QString& request);

private:
    struct Outlet {
        std::function<Forwarder()> make;
        std::string name;
        std::unique_ptr<Forwarding> forwarding;
        std::string problem;  // why the outbox cannot be used, while it cannot
        std::uint64_t dropped = 0;  // oldest items dropped for the limit, this run
        std::uint64_t droppedSaid = 0;  // of those, how many were said
        UtcMilliseconds droppedSaidAt{};
    };

    void Say(bool error, const std::string& text);
    void Add(Outlet*& slot, std::string name, std::function<Forwarder()> make);
    void OpenOne(Outlet& outlet);
    void Reopen();
    void ReportSize();
    bool Enqueue(Outlet* outlet, const std::string& item);
    void SayDropped(Outlet& outlet, bool closing);
    UtcMilliseconds Now() const;

    OutboxSender::Waits waits_;
    LiveSettings settings_;
    const Clock* clock_ = nullptr;
    bool opened_ = false;
    bool draining_ = false;
    std::vector<std::unique_ptr<Outlet>> outlets_;
    Outlet* sids_ = nullptr;
    Outlet* influx_ = nullptr;
    Outlet* notify_ = nullptr;
    InfluxPointTimes influxTimes_;  // beacons of one millisecond stay apart
    std::string lastOutboxError_;
    QTimer sizeReport_;
    QTimer reopen_;
    Backoff reopenBackoff_;
};

}  // namespace orva
