/*
 * Serves a paged telemetry list over HTTP on the loopback address, from a list of uploads held
 * newest first. Each read appends to a per-socket buffer. Every complete request head becomes a
 * Request, which is recorded and then answered by Answer. Answer first asks the Faults function,
 * then checks the token, then builds the page. Page keeps the uploads inside the start/end range,
 * cuts out the asked-for page and names the next page. The next page goes in a Link header or in a
 * JSON object, as the paging mode says. SetUploads and SetFaults change what later requests see.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orva::test {

// A stand-in for the SatNOGS DB's telemetry list on 127.0.0.1: GET
// /api/telemetry/?satellite=N[&start=..][&end=..][&page=K] answers the
// uploads of that range newest first, `pageSize` a page, the next page
// named in a Link header or in a {"next", "results"} body. A request
// without "Authorization: Token <token>" gets 401. `fault` may make any
// request go otherwise: another status, a stall halfway through the page,
// an answer that never ends, no answer at all.
class SatnogsDbStandIn {
public:
    // LinkHeader answers a bare JSON array and names the next page in a Link header. ResultsBody
    // wraps the array in an object with count, previous, next and results.
    enum class Paging { LinkHeader, ResultsBody };
    struct Upload {
        std::string timestamp;  // its first 19 characters sort by time: "2026-12-12T08:00:00..."
        std::string frame;
        std::string observer;
    };
    // headers are written only for a Status fault, which is sent with its own status and a fixed
    // JSON detail body.
    struct Fault {
        enum class Kind { None, Status, StallMidPage, Endless, Silence } kind = Kind::None;
        int status = 0;
        QByteArray headers;  // "Name: value\r\n" lines
    };
    // authorization holds the trimmed text after "authorization:". It stays empty when the head
    // has no such line.
    struct Request {
        QByteArray target;
        QByteArray authorization;
    };
    using Faults = std::function<Fault(std::size_t index, const QByteArray& target)>;

    // Pages are cut in the order of newestFirst, so the list must already be sorted newest first.
    SatnogsDbStandIn(std::vector<Upload> newestFirst, int pageSize, Paging paging, std::string token)
        : uploads_(std::move(newestFirst)), pageSize_(pageSize), paging_(paging), token_(std::move(token))
    {
        listening_ = server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Read(socket); });
        });
    }

    bool listening() const { return listening_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/api/telemetry/"; }
    const std::vector<Request>& requests() const { return requests_; }
    void SetFaults(Faults faults) { faults_ = std::move(faults); }
    void SetUploads(std::vector<Upload> newestFirst) { uploads_ = std::move(newestFirst); }

    // The query starts after the first '?'. Without one, indexOf gives -1, so the whole target is
    // parsed. A missing key gives an empty string.
    static std::string Value(const QByteArray& target, const char* key)
    {
        const QUrlQuery query(QString::fromLatin1(target.mid(target.indexOf('?') + 1)));
        return query.queryItemValue(QString::fromLatin1(key)).toStdString();
    }

private:
    void Read(QTcpSocket* socket)
    {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        // Only heads are parsed, up to the blank line. Every complete head in the buffer is
        // answered in turn, so several requests arriving in one read each get their answer in
        // order.
        for (qsizetype end = buffer.indexOf("\r\n\r\n"); end >= 0; end = buffer.indexOf("\r\n\r\n")) {
            const QByteArray head = buffer.left(end);
            buffer.remove(0, end + 4);
            Request request;
            // The target is the second word of the request line.
            request.target = head.left(head.indexOf('\r')).split(' ').value(1);
            for (const QByteArray& line : head.split('\n'))
                if (line.toLower().startsWith("authorization:"))
                    request.authorization = line.mid(14).trimmed();
            requests_.push_back(request);
            // The index passed on is the request's 0-based position in requests(), which is what
            // the Faults function is called with.
            Answer(socket, request, requests_.size() - 1);
        }
    }

    void Answer(QTcpSocket* socket, const Request& request, std::size_t index)
    {
        // With no Faults function set, every request gets Kind::None and is answered normally.
        const Fault fault = faults_ ? faults_(index, request.target) : Fault{};
        using Kind = Fault::Kind;
        // Silence and Status take effect before the token check, so they hit unauthorised requests
        // too. Endless and StallMidPage apply only once the token has passed.
        if (fault.kind == Kind::Silence)
            return;
        if (fault.kind == Kind::Status)
            return Send(socket, fault.status, fault.headers, "{\"detail\": \"stand-in fault\"}");
        // The header must read exactly "Token " followed by the token; with token "abc", only
        // "Token abc" passes.
        if (request.authorization.toStdString() != "Token " + token_)
            return Send(socket, 401, {}, "{\"detail\": \"Invalid token.\"}");
        if (fault.kind == Kind::Endless)
            return SendEndlessly(socket);
        QByteArray link;
        const QByteArray body = Page(request.target, link);
        // The full Content-Length is announced, but only the first half of the body is written (50
        // bytes of a 101-byte page). The connection stays open, so the client waits for bytes that
        // never come.
        if (fault.kind == Kind::StallMidPage) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\n" + link + "\r\n" + body.left(body.size() / 2));
            return;
        }
        Send(socket, 200, link, body);
    }

    // link is written only in LinkHeader mode when a further page exists; otherwise it is left as
    // the caller passed it.
    QByteArray Page(const QByteArray& target, QByteArray& link) const
    {
        const std::string start = Value(target, "start");
        const std::string end = Value(target, "end");
        const std::string page = Value(target, "page");
        // Page K starts at in-range upload K × pageSize; with page=2 and pageSize 3, the first six
        // in-range uploads are skipped. A page value that is not a number makes std::stoul throw.
        const std::size_t first = page.empty() ? 0 : std::stoul(page) * static_cast<std::size_t>(pageSize_);
        nlohmann::json results = nlohmann::json::array();
        std::size_t inRange = 0;
        bool more = false;
        for (const Upload& upload : uploads_) {
            const std::string time = upload.timestamp.substr(0, 19);
            // start is inclusive and end exclusive. Both are compared as strings on their first 19
            // characters, which works because that prefix sorts by time.
            if ((!start.empty() && time < start.substr(0, 19)) || (!end.empty() && time >= end.substr(0, 19)))
                continue;
            // Finding one in-range upload past the page's end is enough to know another page
            // exists, and the scan stops there.
            if (inRange >= first + static_cast<std::size_t>(pageSize_)) {
                more = true;
                break;
            }
            // inRange counts every upload inside the range, including those before the page that
            // are skipped.
            if (inRange++ >= first)
                results.push_back({{"sat_id", "XXXX"},
                                   {"norad_cat_id", Value(target, "satellite")},
                                   {"timestamp", upload.timestamp},
                                   {"frame", upload.frame},
                                   {"observer", upload.observer},
                                   {"app_source", "network"}});
        }
        std::string next;
        if (more) {
            // Everything from "&page=" on is dropped, and the next number is appended:
            // "?satellite=5&page=1" becomes "?satellite=5&page=2". A first request without a page
            // points to page 1. The mid keeps the '?', and url() supplies the scheme, host and
            // path.
            QByteArray nextTarget = target;
            if (!page.empty())
                nextTarget.truncate(nextTarget.indexOf("&page="));
            next = url() + nextTarget.mid(nextTarget.indexOf('?')).toStdString()
                + "&page=" + std::to_string(page.empty() ? 1 : std::stoul(page) + 1);
        }
        if (paging_ == Paging::LinkHeader) {
            if (more)
                link = "Link: <" + QByteArray::fromStdString(next) + ">; rel=\"next\"\r\n";
            return QByteArray::fromStdString(results.dump());
        }
        // count is the size of the whole upload list, whatever the start/end range kept.
        nlohmann::json body = {{"count", uploads_.size()}, {"previous", nullptr}, {"results", results}};
        body["next"] = more ? nlohmann::json(next) : nlohmann::json(nullptr);
        return QByteArray::fromStdString(body.dump());
    }

    // Each line in headers must end in "\r\n", since the text is pasted straight in front of
    // Content-Length.
    static void Send(QTcpSocket* socket, int status, const QByteArray& headers, const QByteArray& body)
    {
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " Stand-in\r\nContent-Type: application/json\r\n"
                      + headers + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    // A list that goes on and on, as fast as the client takes it: a few MiB
    // ahead of it at most, so that the stand-in's memory stays flat.
    static void SendEndlessly(QTcpSocket* socket)
    {
        // The head has no Content-Length and says Connection: close, and the '[' that opens the
        // array is never closed, so the body only ends when the connection does.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n[");
        QByteArray block;
        // The block repeats one object, each copy followed by a comma, until it reaches at least
        // 64 KiB.
        while (block.size() < 64 * 1024)
            block += R"({"timestamp": "2026-12-12T08:00:00Z", "frame": "AA", "observer": "X-JN49"},)";
        auto* timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, block] {
            // A 0 ms timer fires on every turn of the event loop, and each time it tops the queue
            // up to 8 MiB. The timer is the socket's child, so it goes when the socket does, and
            // disconnecting stops it.
            while (socket->bytesToWrite() < 8 * 1024 * 1024)
                socket->write(block);
            // Qt hands the system one block per turn of the event loop;
            // the test's waits turn it only every few milliseconds.
            socket->flush();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, timer, &QTimer::stop);
        timer->start(0);
    }

    QTcpServer server_;
    bool listening_ = false;
    std::vector<Upload> uploads_;
    int pageSize_;
    Paging paging_;
    std::string token_;
    Faults faults_;
    std::map<QTcpSocket*, QByteArray> buffers_;
    std::vector<Request> requests_;
};

}  // namespace orva::test
