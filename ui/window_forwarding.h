#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <chrono>
#include <functional>

#include "config/conf_ini.h"
#include "export/influx_lines.h"
#include "timebase/clock.h"

namespace orva {
struct Forwarding;
}  // namespace orva

namespace orva::ui {

// Forwarding from the window, as the headless receiver does it: each live
// beacon goes into the outboxes under `<day-log-folder>/outbox/` (SiDS,
// InfluxDB, as conf.ini asks) and on to the servers. Off unless conf.ini
// turns it on. Whoever calls Forward holds the log folder: the outboxes
// belong to its one live writer.
class WindowForwarding final : public QObject {
    Q_OBJECT
public:
    explicit WindowForwarding(QObject* parent = nullptr);
    ~WindowForwarding() override;

    // What conf.ini asks for; the token for InfluxDB comes from
    // ORVA_INFLUX_TOKEN. Takes effect with the next beacon.
    void Configure(const ConfIni& conf);
    bool enabled() const { return sids_.has_value() || !influxUrl_.empty(); }

    // A beacon frame (unescaped, with its KISS command byte) received at
    // `now`, already in the day's log in `folder`.
    void Forward(const std::string& folder, std::string_view frame, const Clock& now);
    // Ends forwarding in good order, for the folder to be let go: requests
    // on their way are answered, then the outboxes close and `done` runs.
    void Stop(std::function<void()> done);

signals:
    void Message(bool error, const QString& text);

private:
    // Stops forwarding and lets the lock go.
    void Close();
    // Opens the outboxes in `folder` that are not open yet; false when none is.
    bool Open(const std::string& folder);
    void Enqueue(Forwarding& forwarding, const std::string& item);

    std::optional<SidsKeys> sids_;
    std::string influxUrl_;
    std::string station_;  // the InfluxDB points' station tag: the callsign
    std::string folder_;  // where the outboxes were opened, or tried
    std::chrono::steady_clock::time_point triedAt_;  // the last try to open them
    SystemClock systemClock_;
    std::vector<std::unique_ptr<Forwarding>> forwardings_;
    Forwarding* sidsOutbox_ = nullptr;
    Forwarding* influxOutbox_ = nullptr;
    InfluxPointTimes influxTimes_;  // beacons of one millisecond stay apart
    std::string lastProblem_;  // said once, not once per beacon
};

}  // namespace orva::ui
