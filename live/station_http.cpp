/*
 * Serves the station's health over HTTP. GuardedServer wraps each accepted descriptor in a
 * GuardedSocket, which counts itself in the shared connections_ counter, starts an abort deadline
 * and caps its read buffer; connections past the limit are refused at once. Listen binds that
 * server to the QAbstractHttpServer base, which then hands each parsed request to handleRequest.
 * handleRequest restarts the socket's deadline, drops clients that leave too much output unread,
 * and answers GET or HEAD on four paths. The status page is built once, in the constructor.
 */
#include "live/station_http.h"

#include <QtHttpServer/QHttpServerRequest>
#include <QtHttpServer/QHttpServerResponder>

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "decoder/field_table.h"
#include "live/metrics_text.h"
#include "live/status_json.h"

namespace orva {
namespace {

using Code = QHttpServerResponder::StatusCode;

// Copies the string with its explicit size, so a zero byte inside the text is kept rather than
// ending the array.
QByteArray Bytes(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

// Escapes the four characters that could end a double-quoted attribute or open a tag, so "a<b"
// becomes "a&lt;b"; every attribute built below is double-quoted.
std::string HtmlEscaped(std::string_view text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// The page with a row for every field, its caption and unit written in, so
// that it reads before its script has run once.
QByteArray StatusPage()
{
    // Without the page in the Qt resources, a minimal page is returned, so "/" still answers.
    QFile file(":/orva/status_page.html");
    if (!file.open(QIODevice::ReadOnly))
        return "<!DOCTYPE html><title>ORVA-KX station</title><p>The status page is missing from this build.";
    std::string rows;
    // Each row's id "field-" plus its key gives every FieldTable entry its own element; the value
    // span starts as "-".
    for (const FieldInfo& field : FieldTable()) {
        const std::string key = HtmlEscaped(field.jsonKey);
        rows += "<div class=\"field\" id=\"field-" + key + "\" data-key=\"" + key + "\"><span class=\"caption\">"
            + HtmlEscaped(field.caption) + "</span><span class=\"value\">-</span><span class=\"unit\">"
            + HtmlEscaped(field.unit) + "</span></div>\n";
    }
    QByteArray page = file.readAll();
    // Every occurrence of the marker is replaced; a page without the marker is served with no
    // rows.
    page.replace("<!-- FIELDS -->", Bytes(rows));
    return page;
}

}  // namespace

// Every connection is one of these: its deadline, restarted by each answer.
class StationHttp::GuardedSocket final : public QTcpSocket {
public:
    // Counting in here and off in the destructor keeps connections_ equal to the sockets alive,
    // including one refused at once; the capped read buffer makes Qt stop reading past
    // maxRequestBytes.
    GuardedSocket(StationHttp& http, QObject* parent) : QTcpSocket(parent), http_(http)
    {
        ++http_.connections_;
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this, &QTcpSocket::abort);
        deadline_.start(http_.guard_.deadline);
        setReadBufferSize(http_.guard_.maxRequestBytes);
    }
    ~GuardedSocket() override { --http_.connections_; }

    // Restarting the single-shot timer gives the connection a full deadline after each answer.
    void Answered() { deadline_.start(http_.guard_.deadline); }

private:
    StationHttp& http_;
    QTimer deadline_;
};

class StationHttp::GuardedServer final : public QTcpServer {
public:
    explicit GuardedServer(StationHttp& http) : http_(http) {}

protected:
    // The socket already counts itself when the limit is checked, hence ">": with maxConnections
    // 64 and 64 open, the new one makes 65 and is refused, and deleting it brings the count back
    // to 64.
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new GuardedSocket(http_, this);
        if (!socket->setSocketDescriptor(descriptor) || http_.connections_ > http_.guard_.maxConnections) {
            socket->abort();
            delete socket;
            return;
        }
        addPendingConnection(socket);
    }

private:
    StationHttp& http_;
};

StationHttp::StationHttp(const LiveStation& station, std::string version, const Clock& clock, HttpClientGuard guard,
                         QObject* parent)
    : QAbstractHttpServer(parent), station_(station), version_(std::move(version)), clock_(clock), guard_(guard),
      page_(StatusPage())
{
}

StationHttp::~StationHttp()
{
    // The sockets count themselves off as they go: before the counter does.
    delete server_;
}

Status StationHttp::Listen(const std::string& address, int port)
{
    // IPv6 addresses contain ':' and are bracketed: "::1" on port 8080 gives "--http [::1]:8080".
    const std::string where = "--http " + (address.find(':') != std::string::npos ? "[" + address + "]" : address) + ":"
        + std::to_string(port);
    QHostAddress host;
    // Only a literal address is accepted; a host name fails here.
    if (!host.setAddress(QString::fromStdString(address)))
        return Status::Failure("not an IP address (127.0.0.1, 0.0.0.0, ::1, ...)", where);
    auto server = std::make_unique<GuardedServer>(*this);
    // If listening fails, the unique_ptr destroys the server and server_ stays null, so port()
    // keeps returning 0.
    if (!server->listen(host, static_cast<quint16>(port)))
        return Status::Failure(server->errorString().toStdString(), where);
    server_ = server.release();
    bind(server_);
    return {};
}

// With port 0 asked for, serverPort reports the port the system chose.
int StationHttp::port() const { return server_ ? server_->serverPort() : 0; }

bool StationHttp::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // Only sockets made by GuardedServer carry a deadline to restart.
    if (auto* guarded = dynamic_cast<GuardedSocket*>(socket))
        guarded->Answered();
    // bytesToWrite counts earlier answers not yet sent; past maxUnreadAnswerBytes (1 MiB by
    // default) the client is dropped before another answer adds to it.
    if (socket->bytesToWrite() > guard_.maxUnreadAnswerBytes) {
        socket->abort();  // a client that asks without reading
        return true;
    }
    // HEAD gets the same headers, including the full body's Content-Length, but an empty body.
    const bool head = request.method() == QHttpServerRequest::Method::Head;
    QHttpServerResponder responder = makeResponder(request, socket);
    const auto answer = [&](Code code, const QByteArray& type, const QByteArray& body) {
        responder.writeStatusLine(code);
        responder.writeHeader("Content-Type", type);
        responder.writeHeader("Content-Length", QByteArray::number(body.size()));
        responder.writeHeader("Cache-Control", "no-store");
        responder.writeHeader("X-Content-Type-Options", "nosniff");
        if (code == Code::MethodNotAllowed)
            responder.writeHeader("Allow", "GET, HEAD");
        // The page runs its own inline script and reaches nothing but us.
        responder.writeHeader("Content-Security-Policy",
                              "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                              "connect-src 'self'; base-uri 'none'; form-action 'none'");
        responder.writeBody(head ? QByteArray() : body);
    };

    // Any other method gets 405, and the lambda adds the Allow header for that code.
    if (request.method() != QHttpServerRequest::Method::Get && !head) {
        answer(Code::MethodNotAllowed, "text/plain; charset=utf-8", "only GET and HEAD\n");
        return true;
    }
    const QString path = request.url().path();
    if (path == "/metrics") {
        answer(Code::Ok, "text/plain; version=0.0.4; charset=utf-8", Bytes(MetricsText(station_.Health(), version_)));
    } else if (path == "/status.json") {
        // Floored to whole milliseconds, the unit StatusJson takes.
        const auto now = std::chrono::floor<std::chrono::milliseconds>(clock_.Now());
        answer(Code::Ok, "application/json", Bytes(StatusJson(station_.Health(), now)));
    } else if (path == "/" || path == "/index.html") {
        // The prebuilt page: the same bytes for every request.
        answer(Code::Ok, "text/html; charset=utf-8", page_);
    } else {
        answer(Code::NotFound, "text/plain; charset=utf-8", "not found\n");
    }
    return true;
}

void StationHttp::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    makeResponder(request, socket).write(Code::NotFound);
}

}  // namespace orva
