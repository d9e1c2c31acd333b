/*
 * Implements the KISS replay server. The constructor builds every beacon's KISS frame and the
 * waits between beacons once. Accept takes clients and starts the schedule when the first one
 * arrives. From then on SendDue and ScheduleNext take turns through the timer, each writing one
 * frame to every client whose queue has room. A run without looping ends in EndPlaying, which lets
 * clients close on their own; Finish is guarded by finished_ and may be reached from the grace
 * timer, from the last client leaving, or from Stop, and it cuts off whoever is left and emits
 * Finished.
 */
#include "live/kiss_replay.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <algorithm>

#include "sources/kiss_framing.h"

namespace orva {

// Owned through clients_; the socket is removed with deleteLater once Forget or Finish drops the
// client.
struct KissReplay::Client {
    QTcpSocket* socket;
    QString peer;  // "HOST:PORT", as it connected
    std::int64_t dropped = 0;  // beacons it did not get: its queue was full
};

namespace {

QString PeerName(const QTcpSocket& socket)
{
    const QString host = socket.peerAddress().toString();
    const QString shown = host.contains(':') ? '[' + host + ']' : host;
    return shown + ':' + QString::number(socket.peerPort());
}

}  // namespace

// Frames and waits are built once, here; waits_.front() is the delay from the first client to the
// first beacon.
KissReplay::KissReplay(std::vector<ReplayBeacon> beacons, ReplaySettings settings, ReplayTimer& timer, QObject* parent)
    : QObject(parent), beacons_(std::move(beacons)), settings_(settings), timer_(timer)
{
    frames_.reserve(beacons_.size());
    for (const ReplayBeacon& beacon : beacons_) {
        const std::string frame = KissDataFrame(beacon.payload);
        frames_.emplace_back(frame.data(), static_cast<qsizetype>(frame.size()));
    }
    waits_ = ReplayWaits(TimesOf(beacons_), settings_.speed);
    connect(&server_, &QTcpServer::newConnection, this, &KissReplay::Accept);
}

KissReplay::~KissReplay()
{
    // Without this, a pending wake-up could call SendDue or Finish on an object already gone.
    timer_.Cancel();
    // A socket closing as it is deleted says so: to nobody by then.
    for (const std::unique_ptr<Client>& client : clients_)
        client->socket->disconnect(this);
}

Status KissReplay::Listen(const QHostAddress& address, quint16 port)
{
    if (server_.listen(address, port))
        return {};
    // The failure names the address as PeerName would, brackets for IPv6, so "[::1]:8001" stays
    // readable.
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol ? '[' + address.toString() + ']'
                                                                             : address.toString();
    return Status::Failure(server_.errorString().toStdString(), (host + ':' + QString::number(port)).toStdString());
}

void KissReplay::Stop()
{
    if (!finished_)
        Finish();
}

void KissReplay::Accept()
{
    // One newConnection signal may stand for several connections, so the loop takes them all.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // Once playing has ended, new clients are cut off at once, so none can hold up Finish.
        if (ending_) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        clients_.push_back(std::make_unique<Client>(Client{socket, PeerName(*socket)}));
        // Whatever the client sends is read and thrown away, so its read buffer never grows.
        connect(socket, &QTcpSocket::readyRead, this, [socket] { socket->readAll(); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { Forget(socket); });
        emit ClientConnected(clients_.back()->peer);
    }
    // Only the first client starts the schedule; later ones join at whatever beacon is next, and
    // with no beacons nothing is scheduled.
    if (!playing_ && !clients_.empty() && !beacons_.empty()) {
        playing_ = true;
        // due_ anchors the whole schedule: every later due time adds its wait to this one.
        due_ = timer_.Now() + waits_.front();
        timer_.WakeAt(due_, [this] { SendDue(); });
    }
}

void KissReplay::SendDue()
{
    // ScheduleNext only ever schedules with next_ below beacons_.size().
    const QByteArray& frame = frames_[next_];
    // By index: a client that fails as it is written to may leave the list.
    for (std::size_t i = 0; i < clients_.size(); ++i) {
        Client& client = *clients_[i];
        // Whole frames or none: a client's stream never holds half a beacon.
        if (client.socket->bytesToWrite() + frame.size() > kReplayClientQueueLimit) {
            ++client.dropped;
            continue;
        }
        client.socket->write(frame);
    }
    // Counted even when no client took the frame.
    ++sent_;
    emit BeaconSent(beacons_[next_], sent_);
    ++next_;
    ScheduleNext();
}

void KissReplay::ScheduleNext()
{
    if (next_ == beacons_.size()) {
        if (!settings_.loop) {
            EndPlaying();
            return;
        }
        next_ = 0;
        // In a loop the first beacon's own wait follows this pause, so both add up.
        due_ += kReplayLoopPause;
    }
    // From the start, not from now: a late wake-up delays one beacon, not all that follow.
    due_ += waits_[next_];
    timer_.WakeAt(due_, [this] { SendDue(); });
}

void KissReplay::EndPlaying()
{
    // From here Accept refuses clients, and Forget finishes once the last one leaves.
    ending_ = true;
    // Sockets are collected first: disconnectFromHost can emit disconnected at once, and Forget
    // would then erase from clients_ while it is being walked.
    std::vector<QTcpSocket*> sockets;
    for (const std::unique_ptr<Client>& client : clients_)
        sockets.push_back(client->socket);
    // Each closes once what is queued for it is written; Forget follows.
    for (QTcpSocket* socket : sockets)
        socket->disconnectFromHost();
    if (clients_.empty()) {
        // Queued, so Finished is emitted after this call returns, not from inside SendDue.
        QMetaObject::invokeMethod(this, &KissReplay::Finish, Qt::QueuedConnection);
        return;
    }
    // Clients still flushing when the grace runs out are cut off by Finish.
    timer_.WakeAt(timer_.Now() + settings_.closeGrace, [this] { Finish(); });
}

void KissReplay::Finish()
{
    if (finished_)
        return;
    finished_ = true;
    timer_.Cancel();
    for (const std::unique_ptr<Client>& client : clients_) {
        SayDropped(*client);
        // Disconnected first, so abort cannot run Forget and change clients_ during this loop.
        client->socket->disconnect(this);
        client->socket->abort();
        client->socket->deleteLater();
    }
    clients_.clear();
    server_.close();
    emit Finished();
}

void KissReplay::Forget(QTcpSocket* socket)
{
    // The socket may already be gone from the list, cleared by Finish; nothing is done then.
    const auto it = std::find_if(clients_.begin(), clients_.end(),
                                 [socket](const std::unique_ptr<Client>& client) { return client->socket == socket; });
    if (it == clients_.end())
        return;
    SayDropped(**it);
    clients_.erase(it);
    socket->deleteLater();
    // The last client left during the grace: finish at once, queued as in EndPlaying.
    if (ending_ && clients_.empty())
        QMetaObject::invokeMethod(this, &KissReplay::Finish, Qt::QueuedConnection);
}

void KissReplay::SayDropped(const Client& client)
{
    if (client.dropped > 0)
        emit Said(
            QString("client %1 read too slowly: %2 beacons were not sent to it").arg(client.peer).arg(client.dropped));
}

}  // namespace orva
