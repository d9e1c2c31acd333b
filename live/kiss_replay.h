#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/status.h"
#include "live/replay_beacons.h"
#include "live/replay_schedule.h"
#include "live/replay_timer.h"

class QHostAddress;
class QTcpSocket;

namespace orva {

struct ReplaySettings {
    double speed = 1;  // the recording's time divided by this, above 0
    bool loop = false;  // after the last beacon, the first again
    // At the end, how long clients get to take what is queued for them
    // before they are cut off.
    std::chrono::milliseconds closeGrace{5000};
};

// After the last beacon a looping replay pauses this long, whatever its
// speed, so that the start of the next round shows in the clients' logs.
inline constexpr std::chrono::seconds kReplayLoopPause{1};
// A client with more than this queued gets no more beacons until it has
// taken some: one that reads slowly (or not at all) holds up nobody.
inline constexpr qint64 kReplayClientQueueLimit = 64 * 1024;

// A KISS-over-TCP server, as a software modem is, that plays recorded
// beacons back: each goes as a KISS data frame to every connected client,
// at the recording's pace (ReplayWaits), from the moment the first client
// connects. A client that connects later gets whole frames from the next
// beacon on. What clients send is read and ignored.
class KissReplay final : public QObject {
    Q_OBJECT
public:
    KissReplay(std::vector<ReplayBeacon> beacons, ReplaySettings settings, ReplayTimer& timer,
               QObject* parent = nullptr);
    ~KissReplay() override;

    Status Listen(const QHostAddress& address, quint16 port);
    quint16 port() const { return server_.serverPort(); }
    // Ends at once: clients are cut off, Finished follows.
    void Stop();

    std::int64_t sent() const { return sent_; }
    int clients() const { return static_cast<int>(clients_.size()); }

signals:
    void ClientConnected(const QString& peer);
    // `number` counts every beacon sent since the start, rounds included.
    void BeaconSent(const ReplayBeacon& beacon, std::int64_t number);
    // Something to tell the operator: a client that could not keep up.
    void Said(const QString& text);
    // After the last beacon (and the clients' closing), or Stop.
    void Finished();

private:
    struct Client;

    void Accept();
    void SendDue();
    void ScheduleNext();
    void EndPlaying();
    void Finish();
    void Forget(QTcpSocket* socket);
    void SayDropped(const Client& client);

    std::vector<ReplayBeacon> beacons_;
    std::vector<QByteArray> frames_;  // each beacon as a KISS data frame
    std::vector<ReplayWait> waits_;
    ReplaySettings settings_;
    ReplayTimer& timer_;
    QTcpServer server_;
    std::vector<std::unique_ptr<Client>> clients_;

    bool playing_ = false;
    bool ending_ = false;
    bool finished_ = false;
    std::size_t next_ = 0;  // the beacon due next
    ReplayTimer::TimePoint due_;  // when it is due: the start plus every wait so far
    std::int64_t sent_ = 0;
};

}  // namespace orva
