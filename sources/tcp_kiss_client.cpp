#include "sources/tcp_kiss_client.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <fcntl.h>
#include <utility>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orva {

TcpKissClient::TcpKissClient(QObject* parent)
    : QObject(parent), deframer_([this](std::string_view raw, std::string_view unescaped) {
          emit FrameReceived(QByteArray(raw.data(), static_cast<qsizetype>(raw.size())),
                             QByteArray(unescaped.data(), static_cast<qsizetype>(unescaped.size())));
      })
{
    socket_.setReadBufferSize(kReadBufferBytes);
    reconnect_.setSingleShot(true);
    reconnect_.setTimerType(Qt::PreciseTimer);  // "retrying in 5 s" should mean five
    connect(&reconnect_, &QTimer::timeout, this, [this] {
        // A server that could be asked before still can.
        if (wanted_) {
            [[maybe_unused]] const Status again = Connect();
        }
    });
    connect(&socket_, &QTcpSocket::readyRead, this, &TcpKissClient::OnReadyRead);
    connect(&socket_, &QTcpSocket::errorOccurred, this, &TcpKissClient::OnError);
    connect(&socket_, &QTcpSocket::disconnected, this, &TcpKissClient::OnDisconnected);
    connect(&socket_, &QTcpSocket::connected, this, [this] {
        waits_.Reset();  // a working connection starts the waits afresh
        KeepAlive();
        WatchConnection();
        emit Connected();
    });
}

void TcpKissClient::SetReconnectSeconds(int longest)
{
    reconnectSeconds_ = std::max(0, longest);
    waits_ = Backoff(std::chrono::seconds{1}, std::chrono::seconds{std::max(1, reconnectSeconds_)});
}

void TcpKissClient::KeepAlive()
{
    socket_.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
#ifdef __linux__
    // Probes after 20 s of silence, then every 10 s; the fourth unanswered
    // one ends the connection: a dead peer shows within a minute.
    const int fd = static_cast<int>(socket_.socketDescriptor());
    constexpr std::pair<int, int> kProbing[] = {{TCP_KEEPIDLE, 20}, {TCP_KEEPINTVL, 10}, {TCP_KEEPCNT, 4}};
    for (const auto& [option, value] : kProbing)
        ::setsockopt(fd, IPPROTO_TCP, option, &value, sizeof value);
#endif
}

std::optional<int> TcpKissClient::SecondsToRetry() const
{
    if (!reconnect_.isActive())
        return std::nullopt;
    return std::max(1, (reconnect_.remainingTime() + 500) / 1000);
}

TcpKissClient::~TcpKissClient()
{
    // The socket says goodbye while it is destroyed; by then the members
    // its handlers touch may be gone.
    wanted_ = false;
    socket_.disconnect(this);
    socket_.abort();
    StopWatching();
}

void TcpKissClient::SetRemote(const QString& host, int port)
{
    host_ = host;
    port_ = port;
}

Status TcpKissClient::Connect()
{
    wanted_ = true;
    ended_.reset();
    errorText_.clear();
    DrainReceived();
    socket_.abort();
    StopWatching();
    deframer_.Reset();
    if (host_.isEmpty() || port_ < 1 || port_ > 65535) {
        const Status unusable = Status::Failure("no KISS server configured (TCP_SERVER and TCP_PORT in conf.ini)");
        errorText_ = QString::fromStdString(unusable.reason());
        ended_ = ConnectionState::Error;
        return unusable;
    }
    socket_.connectToHost(host_, static_cast<quint16>(port_));
    return {};
}

void TcpKissClient::Close()
{
    wanted_ = false;
    reconnect_.stop();
    DrainReceived();
    socket_.abort();
    StopWatching();
    ended_.reset();
    errorText_.clear();
}

void TcpKissClient::CloseAfterReading(qint64 maxBytes, int milliseconds)
{
    wanted_ = false;  // the end of this connection is no loss to report
    reconnect_.stop();
    DrainReceived();
    // Each wait takes at most kReadBufferBytes from the kernel, and none
    // waits for bytes still to come.
    const QDeadlineTimer deadline(milliseconds);
    for (qint64 taken = 0; taken < maxBytes && !deadline.hasExpired(); taken += kReadBufferBytes) {
        if (socket_.state() != QAbstractSocket::ConnectedState || !socket_.waitForReadyRead(0))
            break;
        DrainReceived();
    }
    Close();
}

ConnectionState TcpKissClient::State() const
{
    if (ended_)
        return *ended_;
    switch (socket_.state()) {
    case QAbstractSocket::UnconnectedState: return ConnectionState::Closed;
    case QAbstractSocket::HostLookupState: return ConnectionState::ResolvingHost;
    case QAbstractSocket::ConnectingState: return ConnectionState::Connecting;
    case QAbstractSocket::ConnectedState: return ConnectionState::Connected;
    case QAbstractSocket::BoundState: return ConnectionState::Open;
    case QAbstractSocket::ListeningState: return ConnectionState::Listening;
    case QAbstractSocket::ClosingState: return ConnectionState::PeerClosing;
    }
    return ConnectionState::Error;
}

namespace {
// A server that sends faster than we decode must not freeze the window:
// each turn of the event loop takes one slice.
constexpr qint64 kSliceBytes = 32 * 1024;
}  // namespace

void TcpKissClient::FeedSlice()
{
    const QByteArray bytes = socket_.read(kSliceBytes);
    deframer_.Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void TcpKissClient::OnReadyRead()
{
    FeedSlice();
    if (socket_.bytesAvailable() > 0 && !continuing_) {
        continuing_ = true;
        QTimer::singleShot(0, this, [this] {
            continuing_ = false;
            OnReadyRead();
        });
    }
}

void TcpKissClient::DrainReceived()
{
    while (socket_.bytesAvailable() > 0)
        FeedSlice();
}

qint64 TcpKissClient::BufferedBytes() const
{
    return socket_.bytesAvailable() + static_cast<qint64>(deframer_.pendingBytes());
}

void TcpKissClient::OnError(QAbstractSocket::SocketError error)
{
    const bool closed = error == QAbstractSocket::RemoteHostClosedError;
    const bool reset = closed && WasReset();
    StopWatching();
    errorText_ = reset ? QString("The server reset the connection") : socket_.errorString();
    Ended(closed && !reset ? ConnectionState::PeerClosing : ConnectionState::Error);
}

void TcpKissClient::OnDisconnected()
{
    StopWatching();
    if (wanted_)
        Ended(ConnectionState::PeerClosing);
}

void TcpKissClient::WatchConnection()
{
    StopWatching();
    watched_ = ::fcntl(static_cast<int>(socket_.socketDescriptor()), F_DUPFD_CLOEXEC, 0);
}

bool TcpKissClient::WasReset() const
{
    // A reset leaves the socket CLOSED at once; after the server's FIN it
    // waits for ours, which the duplicate holds back until StopWatching().
#ifdef __linux__
    tcp_info info{};
    socklen_t length = sizeof info;
    return watched_ >= 0 && ::getsockopt(watched_, IPPROTO_TCP, TCP_INFO, &info, &length) == 0
        && info.tcpi_state == TCP_CLOSE;
#else
    return false;
#endif
}

void TcpKissClient::StopWatching()
{
    if (watched_ >= 0)
        ::close(watched_);
    watched_ = -1;
}

void TcpKissClient::Ended(ConnectionState state)
{
    if (!wanted_ || ended_)
        return;
    // What the peer sent before it closed is ours: decode it before the
    // reconnect can reset the socket.
    DrainReceived();
    ended_ = state;
    const int wait = reconnectSeconds_ > 0 ? static_cast<int>(waits_.Next().count() / 1000) : 0;
    if (wait > 0)
        reconnect_.start(wait * 1000);
    emit ConnectionLost(errorText_.isEmpty() ? QString("the server closed the connection") : errorText_, wait);
}

}  // namespace orva
