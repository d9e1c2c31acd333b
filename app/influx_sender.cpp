#include "app/influx_sender.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "timebase/backoff.h"

namespace orva {
namespace {

constexpr std::size_t kPointsPerRequest = 1000;

struct Answer {
    int status = 0;  // 0: no answer (no connection, or none in time)
    std::string body;
    std::string problem;
};

class Poster {
public:
    Poster(const InfluxTarget& target, std::chrono::milliseconds answer)
        : url_(QString::fromStdString(target.url)), answer_(answer)
    {
        const std::string token = InfluxToken(target);
        if (!token.empty())
            authorization_ = QByteArray("Token ") + QByteArray::fromStdString(token);
    }

    Answer Post(const std::string& body)
    {
        QNetworkRequest request(url_);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain; charset=utf-8");
        if (!authorization_.isEmpty())
            request.setRawHeader("Authorization", authorization_);
        request.setTransferTimeout(static_cast<int>(answer_.count()));
        std::unique_ptr<QNetworkReply> reply(network_.post(request, QByteArray::fromStdString(body)));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        Answer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->read(200).toStdString();
        // The reason, never the request: the token would be in its headers.
        if (answer.status == 0)
            answer.problem = reply->errorString().toStdString();
        return answer;
    }

private:
    QUrl url_;
    std::chrono::milliseconds answer_;
    QByteArray authorization_;
    QNetworkAccessManager network_;
};

bool Accepted(int status) { return status >= 200 && status < 300; }
bool Refused(int status) { return status >= 400 && status < 500; }

std::string Joined(const std::vector<std::string>& lines, std::size_t from, std::size_t to)
{
    std::string body;
    for (std::size_t i = from; i < to; ++i)
        body += lines[i];
    return body;
}

class Backfill {
public:
    Backfill(const InfluxTarget& target, std::ostream& err, const InfluxWaits& waits)
        : poster_(target, waits.answer), err_(err), waits_(waits), backoff_(waits.firstWait, waits.patience)
    {
    }

    // The answer to `body` once the server took or refused it; nothing when
    // patience ran out first.
    std::optional<Answer> PostPatiently(const std::string& body)
    {
        for (;;) {
            Answer answer = poster_.Post(body);
            if (Accepted(answer.status) || Refused(answer.status))
                return answer;
            const std::string why = answer.status ? "HTTP " + std::to_string(answer.status) : answer.problem;
            const std::chrono::milliseconds wait = backoff_.Next();
            if (waited_ + wait > waits_.patience) {
                err_ << "orva-decode: InfluxDB: " << why << "; gave up after waiting "
                     << std::chrono::duration_cast<std::chrono::seconds>(waited_).count() << " s in all\n";
                return std::nullopt;
            }
            err_ << "orva-decode: InfluxDB: " << why << "; trying again in "
                 << std::chrono::duration<double>(wait).count() << " s\n";
            std::this_thread::sleep_for(wait);
            waited_ += wait;
        }
    }

    // Sends lines[from, to); the number of points not accepted, or nothing
    // when the server stayed away.
    std::optional<std::size_t> SendBatch(const std::vector<std::string>& lines, std::size_t from, std::size_t to)
    {
        const std::optional<Answer> answer = PostPatiently(Joined(lines, from, to));
        if (!answer)
            return std::nullopt;
        backoff_.Reset();
        if (Accepted(answer->status))
            return 0;
        if (to - from == 1) {
            std::string point = lines[from];
            point.pop_back();
            err_ << "orva-decode: InfluxDB refused a point (HTTP " << answer->status << ": " << answer->body
                 << "): " << point.substr(0, 120) << (point.size() > 120 ? "...\n" : "\n");
            return 1;
        }
        // Only the points the server will not take are left out.
        std::size_t refused = 0;
        for (std::size_t i = from; i < to; ++i) {
            const std::optional<std::size_t> one = SendBatch(lines, i, i + 1);
            if (!one)
                return std::nullopt;
            refused += *one;
        }
        return refused;
    }

private:
    Poster poster_;
    std::ostream& err_;
    InfluxWaits waits_;
    Backoff backoff_;
    std::chrono::milliseconds waited_{0};
};

}  // namespace

int SendInfluxLines(const InfluxTarget& target, const std::string& linesPath, std::ostream& err,
                    const InfluxWaits& waits)
{
    // The network needs an event loop, and that an application object.
    std::unique_ptr<QCoreApplication> application;
    static int argc = 1;
    static char name[] = "orva-decode";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        application = std::make_unique<QCoreApplication>(argc, argv);

    std::ifstream in(linesPath, std::ios::binary);
    if (!in) {
        err << "orva-decode: " << linesPath << ": could not be read\n";
        return 1;
    }
    Backfill backfill(target, err, waits);
    std::size_t total = 0, notAccepted = 0;
    std::vector<std::string> batch;
    std::string line;
    bool gaveUp = false;
    auto flush = [&] {
        if (batch.empty() || gaveUp)
            return;
        const std::optional<std::size_t> refused = backfill.SendBatch(batch, 0, batch.size());
        if (!refused) {
            gaveUp = true;
            notAccepted += batch.size();
        } else {
            notAccepted += *refused;
        }
        batch.clear();
    };
    while (std::getline(in, line)) {
        ++total;
        if (gaveUp) {
            ++notAccepted;
            continue;
        }
        batch.push_back(line + '\n');
        if (batch.size() == kPointsPerRequest)
            flush();
    }
    flush();
    if (notAccepted == 0)
        return 0;
    err << "orva-decode: InfluxDB: " << notAccepted << " of " << total << " points were not accepted\n";
    return 1;
}

}  // namespace orva
