#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <map>
#include <set>

namespace orva::test {

// An HTTP server on 127.0.0.1 whose answers never end: once a request's
// head and body are in, it answers `status`, announcing `length` bytes
// (0: none, the body ends with the connection), and sends `piece` every
// `interval` ms (0: as fast as the client takes it), never reaching the
// end. It counts the requests it had.
class EndlessAnswerServer {
public:
    EndlessAnswerServer(int status, qint64 length, QByteArray piece, int interval)
        : status_(status), length_(length), piece_(std::move(piece)), interval_(interval)
    {
        listening_ = server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Read(socket); });
        });
    }

    bool listening() const { return listening_; }
    quint16 port() const { return server_.serverPort(); }
    int requests() const { return requests_; }

private:
    void Read(QTcpSocket* socket)
    {
        if (answering_.count(socket))
            return;  // one request a connection: its answer never ends
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QByteArray head = buffer.left(headEnd).toLower();
        const qsizetype lengthAt = head.indexOf("content-length:");
        const qsizetype lengthEnd = head.indexOf('\r', lengthAt);
        const qsizetype length = lengthAt < 0
            ? 0
            : head.mid(lengthAt + 15, lengthEnd - lengthAt - 15).trimmed().toLongLong();
        if (buffer.size() < headEnd + 4 + length)
            return;
        buffers_.erase(socket);
        answering_.insert(socket);
        ++requests_;
        const QByteArray end = length_ > 0 ? "Content-Length: " + QByteArray::number(length_)
                                           : QByteArray("Connection: close");
        socket->write("HTTP/1.1 " + QByteArray::number(status_) + " Test\r\nContent-Type: text/plain\r\n" + end
                      + "\r\n\r\n");
        auto* timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [this, socket] {
            // Only as much as the client takes: the server's memory stays flat.
            if (socket->bytesToWrite() < 4 * piece_.size() + 65536)
                socket->write(piece_);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, timer, &QTimer::stop);
        timer->start(interval_);
    }

    QTcpServer server_;
    bool listening_ = false;
    int status_;
    qint64 length_;
    QByteArray piece_;
    int interval_;
    std::map<QTcpSocket*, QByteArray> buffers_;
    std::set<QTcpSocket*> answering_;
    int requests_ = 0;
};

}  // namespace orva::test
