/*
 * A test HTTP server that keeps one buffer per socket. Each read appends to that buffer and splits
 * off every complete request: its head, and then as many body bytes as Content-Length names. Each
 * request goes to the current Decide function. If that function returns an answer, the answer is
 * written. Either way, the request is appended to requests(). SetAnswer swaps the decision for the
 * requests that follow.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace orva::test {

// A small HTTP/1.1 server on 127.0.0.1 for tests of what the program sends:
// it reads each request whole (Content-Length bodies, several requests a
// connection), keeps it, and answers as `answer` decides; an answer of
// nothing leaves the request unanswered, as a server that hangs does.
class HttpTestServer {
public:
    // Header returns the first value whose name matches exactly, so callers must pass the name in
    // lower case; it returns an empty array when the header is absent.
    struct Request {
        QByteArray method;
        QByteArray target;
        QList<std::pair<QByteArray, QByteArray>> headers;  // names in lower case
        QByteArray body;
        int status = 0;  // what it was answered; 0 when it was not

        QByteArray Header(const QByteArray& name) const
        {
            for (const auto& [key, value] : headers)
                if (key == name)
                    return value;
            return {};
        }
    };
    // The server always writes Content-Type: text/plain, and a Content-Length taken from the
    // body's size. The extra headers go between those two.
    struct Answer {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers = {};  // besides Content-Type and Content-Length
    };
    using Decide = std::function<std::optional<Answer>(const Request&)>;

    explicit HttpTestServer(Decide answer) : answer_(std::move(answer))
    {
        listening_ = server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // The loop drains every pending connection, since one newConnection signal may stand
            // for several.
            while (QTcpSocket* socket = server_.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { Read(socket); });
        });
    }

    bool listening() const { return listening_; }
    quint16 port() const { return server_.serverPort(); }
    const std::vector<Request>& requests() const { return requests_; }
    void SetAnswer(Decide answer) { answer_ = std::move(answer); }

private:
    void Read(QTcpSocket* socket)
    {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        // The loop serves requests sent back to back in one read. It returns while a head or body
        // is still incomplete, and the bytes wait in the buffer for the next readyRead.
        for (;;) {
            const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            Request request;
            // Splitting on '\n' leaves a '\r' on each line, which trimmed() removes.
            const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            // Without a Content-Length, or with one that does not parse, the body is empty.
            qsizetype length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon < 0)
                    continue;
                const QByteArray name = lines[i].left(colon).trimmed().toLower();
                const QByteArray value = lines[i].mid(colon + 1).trimmed();
                request.headers.append({name, value});
                if (name == "content-length")
                    length = value.toLongLong();
            }
            // For example, a head ending at offset 100 with Content-Length 20 needs 124 bytes in
            // the buffer: 100, then 4 for the blank line, then 20.
            if (buffer.size() < headEnd + 4 + length)
                return;
            request.body = buffer.mid(headEnd + 4, length);
            buffer.remove(0, headEnd + 4 + length);
            // The request is consumed from the buffer before it is answered. An empty optional
            // leaves status at 0 and writes nothing.
            const std::optional<Answer> answer = answer_(request);
            if (answer) {
                request.status = answer->status;
                QByteArray head = "HTTP/1.1 " + QByteArray::number(answer->status)
                    + " Test\r\nContent-Type: text/plain\r\n";
                for (const auto& [name, value] : answer->headers)
                    head += name + ": " + value + "\r\n";
                socket->write(head + "Content-Length: " + QByteArray::number(answer->body.size()) + "\r\n\r\n"
                              + answer->body);
            }
            // The request is recorded whether or not it was answered.
            requests_.push_back(request);
        }
    }

    QTcpServer server_;
    bool listening_ = false;
    Decide answer_;
    std::map<QTcpSocket*, QByteArray> buffers_;
    std::vector<Request> requests_;
};

}  // namespace orva::test
