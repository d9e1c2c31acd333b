/*
 * Sends an HTTP request through Qt under a single deadline and a cap on the answer's size, then
 * turns the finished reply into an HttpAnswer. When the timer or the size check ends a reply,
 * EndHere first records the reason as a dynamic property on the reply and then aborts it.
 * ReadAnswer checks that property before anything else, so such a reply reads as no answer with
 * that reason rather than Qt's abort error. Retry-After is read as seconds or as an HTTP date, and
 * is bounded by kLongestPause.
 */
#include "station/http_send.h"

#include <QDateTime>
#include <QLocale>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace orva {
namespace {

// Why a reply was ended here, not by the server: kept on the reply itself.
constexpr const char* kEndedHere = "orvaEndedHere";
// Set together with kEndedHere only when the cut is for length, so that ReadAnswer can report
// overLimit.
constexpr const char* kCutOff = "orvaCutOff";

QByteArray Bytes(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

void EndHere(QNetworkReply* reply, const std::string& why)
{
    // A reply that has already finished keeps its own outcome; without this check, a late timer or
    // read would label a real answer as ended here.
    if (reply->isFinished())
        return;
    reply->setProperty(kEndedHere, QString::fromStdString(why));
    reply->abort();
}

// "64 KiB", "64 MiB".
std::string SizeText(std::size_t bytes)
{
    // Example: 65536 bytes is not a whole mebibyte, so it reads "64 KiB"; 67108864 bytes reads "64
    // MiB".
    constexpr std::size_t kMebibyte = 1024 * 1024;
    if (bytes % kMebibyte == 0)
        return std::to_string(bytes / kMebibyte) + " MiB";
    return std::to_string(bytes / 1024) + " KiB";
}

}  // namespace

QNetworkReply* SendHttpRequest(QNetworkAccessManager& network, const HttpRequest& request,
                               std::chrono::milliseconds limit, std::size_t answerLimit)
{
    QNetworkRequest http{QUrl(QString::fromStdString(request.url))};
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    http.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("orva-decode/" ORVA_VERSION));
    if (!request.contentType.empty())
        http.setHeader(QNetworkRequest::ContentTypeHeader, QString::fromStdString(request.contentType));
    for (const auto& [name, value] : request.headers)
        http.setRawHeader(Bytes(name), Bytes(value));
    QNetworkReply* reply = network.sendCustomRequest(http, Bytes(request.method), Bytes(request.body));

    // Qt would keep a whole answer however long: it reads no more than one
    // byte beyond the limit, which ends the request.
    reply->setReadBufferSize(static_cast<qint64>(answerLimit) + 1);
    // Runs on the headers and on each read. A Content-Length announcing more than the limit ends
    // the request before any body arrives, and buffered bytes beyond the limit (at most limit + 1,
    // given the read buffer) end it too.
    const auto checkLength = [reply, answerLimit] {
        const auto most = static_cast<qint64>(answerLimit);
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (!reply->isFinished() && (reply->bytesAvailable() > most || announced > most)) {
            reply->setProperty(kCutOff, true);
            EndHere(reply, "an answer longer than " + SizeText(answerLimit));
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, checkLength);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, checkLength);

    // One limit for the whole exchange: a timer that started again with
    // every byte would wait forever for a server that trickles.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply,
                     [reply, limit] { EndHere(reply, "no answer within " + WaitText(limit)); });
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start(limit);
    return reply;
}

HttpAnswer ReadAnswer(QNetworkReply& reply, std::chrono::system_clock::time_point now, std::size_t bodyKept)
{
    HttpAnswer answer;
    // The property is checked first, because an aborted reply's status and error text would
    // otherwise stand in for the real reason.
    if (const QVariant why = reply.property(kEndedHere); why.isValid()) {
        answer.problem = why.toString().toStdString();
        answer.overLimit = reply.property(kCutOff).toBool();
        return answer;
    }
    answer.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply.read(static_cast<qint64>(bodyKept)).toStdString();
    // A status of 0 means no HTTP answer arrived, so Qt's error text is the explanation.
    if (answer.status == 0)
        answer.problem = reply.errorString().toStdString();
    answer.retryAfter = RetryAfterWait(reply.rawHeader("Retry-After"), now);
    return answer;
}

std::optional<std::chrono::milliseconds> RetryAfterWait(const QByteArray& header,
                                                        std::chrono::system_clock::time_point now)
{
    using std::chrono::milliseconds;
    const QByteArray text = header.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        bool fits = false;
        const qulonglong seconds = text.toULongLong(&fits);
        const auto longest = static_cast<qulonglong>(
            std::chrono::duration_cast<std::chrono::seconds>(kLongestPause).count());
        // Example: "120" gives 120000 ms. A number too large for qulonglong, or one above
        // kLongestPause's 3600 s, gives 3600000 ms.
        return milliseconds(fits ? std::min(seconds, longest) * 1000 : longest * 1000);
    }
    // An HTTP date: "Wed, 21 Oct 2026 07:28:00 GMT", in English whatever
    // the locale; Qt's RFC 2822 reading wants a numeric zone instead.
    QDateTime when = QLocale::c().toDateTime(QString::fromLatin1(text),
                                             QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    when.setTimeSpec(Qt::UTC);
    if (!when.isValid())
        when = QDateTime::fromString(QString::fromLatin1(text), Qt::RFC2822Date);
    if (!when.isValid())
        return std::nullopt;
    const auto nowMs = std::chrono::duration_cast<milliseconds>(now.time_since_epoch()).count();
    // A date already past clamps to a zero wait.
    return std::clamp(milliseconds(when.toMSecsSinceEpoch() - nowMs), milliseconds(0), kLongestPause);
}

std::string WaitText(std::chrono::milliseconds wait)
{
    // Example: 10000 ms gives "10 s", while 1500 ms gives "1500 ms".
    if (wait.count() % 1000 == 0)
        return std::to_string(wait.count() / 1000) + " s";
    return std::to_string(wait.count()) + " ms";
}

}  // namespace orva
