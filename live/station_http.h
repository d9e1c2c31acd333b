#pragma once

#include <QtHttpServer/QAbstractHttpServer>

#include <chrono>
#include <string>

#include "base/status.h"
#include "live/live_station.h"
#include "timebase/clock.h"

class QTcpServer;

namespace orva {

// What one client of the HTTP face may hold. QtHttpServer keeps every byte
// of a request until it is complete and never gives up on an idle
// connection; these bound both.
struct HttpClientGuard {
    // A connection is closed when it has not completed a request for this
    // long since it opened or since its last answer: idle keep-alive
    // connections and requests sent a byte at a time alike.
    std::chrono::milliseconds deadline = std::chrono::seconds{30};
    // Connections beyond this many are closed at once.
    int maxConnections = 64;
    // Received bytes of an unfinished request; beyond them the socket
    // reads no more (TCP flow control) until the deadline closes it.
    qint64 maxRequestBytes = 16 * 1024;
    // Answers waiting for a client that does not read; beyond them the
    // connection is closed.
    qint64 maxUnreadAnswerBytes = 1 << 20;
};

// The receiver's HTTP face, on the station's own event loop:
//   GET /metrics      the health in the Prometheus text format,
//   GET /status.json  the latest record and the health as JSON,
//   GET /             a status page that follows /status.json by itself.
// Any other path is 404, any method but GET and HEAD 405. It answers from
// what the station already holds and never waits on a client: a slow or
// hostile client costs a bounded buffer and is dropped at its deadline,
// so reception goes on whatever the clients do. No authentication.
class StationHttp final : public QAbstractHttpServer {
    Q_OBJECT
public:
    StationHttp(const LiveStation& station, std::string version, const Clock& clock, HttpClientGuard guard = {},
                QObject* parent = nullptr);
    ~StationHttp() override;

    // Listens on `address` (an IP address) and `port` (0: any free one).
    Status Listen(const std::string& address, int port);
    // The port listened on; 0 before Listen.
    int port() const;
    int connections() const { return connections_; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    class GuardedServer;
    class GuardedSocket;

    const LiveStation& station_;
    std::string version_;
    const Clock& clock_;
    HttpClientGuard guard_;
    QByteArray page_;  // the status page with every field's caption and unit
    QTcpServer* server_ = nullptr;  // owned as a child
    int connections_ = 0;
};

}  // namespace orva
