#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/conf_ini.h"
#include "export/influx_lines.h"
#include "station/outbox_lock.h"
#include "timebase/clock.h"

namespace orva {
struct Forwarding;
}  // namespace orva

namespace orva::ui {

// Forwarding from the window, as the headless receiver does it: each live
// beacon goes into the outboxes under `<day-log-folder>/outbox/` (SiDS,
// InfluxDB, as conf.ini asks) and on to the servers. Off unless conf.ini
// turns it on. The outbox lock keeps a receiver on the same folder from
// sending the same items too: while another holds it, nothing is forwarded.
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

signals:
    void Message(bool error, const QString& text);

private:
    // Stops forwarding and lets the lock go.
    void Close();
    // Opens the outboxes in `folder` once; false when they cannot be used.
    bool Open(const std::string& folder);
    void Enqueue(Forwarding& forwarding, const std::string& item);

    std::optional<SidsKeys> sids_;
    std::string influxUrl_;
    std::string station_;  // the InfluxDB points' station tag: the callsign
    std::string folder_;   // where the outboxes were opened, or tried
    bool usable_ = false;
    std::unique_ptr<OutboxLock> lock_;  // held while forwarding from folder_
    SystemClock systemClock_;
    std::vector<std::unique_ptr<Forwarding>> forwardings_;
    Forwarding* sidsOutbox_ = nullptr;
    Forwarding* influxOutbox_ = nullptr;
    InfluxPointTimes influxTimes_;  // beacons of one millisecond stay apart
    std::string lastProblem_;  // said once, not once per beacon
};

}  // namespace orva::ui
