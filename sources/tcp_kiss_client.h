#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <optional>

#include "base/status.h"
#include "sources/connection_state.h"
#include "sources/kiss_stream_deframer.h"
#include "timebase/backoff.h"

namespace orva {

// The client side of KISS over TCP: connects to one configured server,
// never listens, and hands on every frame the stream carries, however the
// server's writes were split or joined on the way.
class TcpKissClient final : public QObject {
    Q_OBJECT
public:
    // The socket holds at most this many received bytes that we have not
    // read yet; beyond it TCP's flow control slows the sender down, so a
    // fast or hostile server cannot fill memory and nothing is lost.
    static constexpr qint64 kReadBufferBytes = 64 * 1024;

    explicit TcpKissClient(QObject* parent = nullptr);
    ~TcpKissClient() override;

    void SetRemote(const QString& host, int port);
    // A dropped connection is tried again after 1 s, then after waits that
    // double while attempts fail, up to `longest` seconds; 0 never retries.
    void SetReconnectSeconds(int longest);

    // Starts connecting in the background; fails (and the state is "Error")
    // when no usable server is configured.
    Status Connect();
    void Close();
    // Closes after reading what the socket still holds, the kernel's buffer
    // included, up to `maxBytes` or `milliseconds`: frames the server's host
    // already acknowledged are handed on, not thrown away.
    void CloseAfterReading(qint64 maxBytes, int milliseconds);

    // The state as the lamp shows it. "Error" and "Peer is closing the
    // connection" stay until the operator closes or connects again.
    ConnectionState State() const;
    QString ErrorText() const { return errorText_; }
    // Whole seconds until the next attempt to connect, while one is pending.
    std::optional<int> SecondsToRetry() const;
    // Bytes received and not yet cut into frames: bounded by
    // kReadBufferBytes plus the deframer's own bound.
    qint64 BufferedBytes() const;
    const QString& host() const { return host_; }
    int port() const { return port_; }

signals:
    // One KISS frame: its bytes as received and unescaped.
    void FrameReceived(const QByteArray& raw, const QByteArray& unescaped);
    // A connection stands (again).
    void Connected();
    // The connection ended or could not be made; `retrySeconds` until the
    // next attempt, 0 when there is none.
    void ConnectionLost(const QString& reason, int retrySeconds);

private:
    void OnReadyRead();
    void FeedSlice();
    // Hands every byte still held by the socket to the deframer, so that
    // nothing received is thrown away when the socket is reset.
    void DrainReceived();
    void OnError(QAbstractSocket::SocketError error);
    void OnDisconnected();
    void Ended(ConnectionState state);
    // Qt reports a reset as RemoteHostClosedError, like an orderly close,
    // and closes its descriptor before it says so; a duplicate of the
    // descriptor keeps the socket to ask the kernel how it ended.
    void WatchConnection();
    bool WasReset() const;
    void StopWatching();
    // A peer that vanished without a word (a cable pulled, a host that
    // froze) is noticed within about a minute instead of never.
    void KeepAlive();

    QTcpSocket socket_;
    KissStreamDeframer deframer_;
    QTimer reconnect_;
    QString host_;
    int port_ = 0;
    int reconnectSeconds_ = 0;  // the longest wait; 0 never retries
    Backoff waits_{std::chrono::seconds{1}, std::chrono::seconds{1}};
    bool wanted_ = false;  // the operator asked for a connection
    bool continuing_ = false;  // the rest of a large read is queued
    std::optional<ConnectionState> ended_;
    QString errorText_;
    int watched_ = -1;  // duplicate of the socket's descriptor while connected
};

}  // namespace orva
