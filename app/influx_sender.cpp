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

#include "export/influx_lines.h"
#include "station/http_send.h"
#include "station/influx_forwarder.h"
#include "timebase/backoff.h"

namespace orva {
namespace {

struct Answer {
    Verdict verdict = Verdict::Retry;
    HttpAnswer http;
};

// Posts one request at a time and waits for its answer. The request and
// the judgement of the answer are the live forwarder's.
class Poster {
public:
    Poster(const InfluxTarget& target, std::chrono::milliseconds answer)
        : forwarder_(InfluxForwarder(target.url, InfluxToken(target))), answer_(answer)
    {
    }

    std::size_t batchPoints() const { return forwarder_.batchItems; }

    // `points` is whole lines, each with its line break.
    Answer Post(std::string_view points)
    {
        points.remove_suffix(1);  // the request adds the last line break
        std::unique_ptr<QNetworkReply> reply(SendHttpRequest(network_, forwarder_.request(points), answer_));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        Answer answer;
        // The reason, never the request: the token would be in its headers.
        answer.http = ReadAnswer(*reply, std::chrono::system_clock::now());
        answer.verdict = forwarder_.judge(answer.http.status);
        return answer;
    }

private:
    Forwarder forwarder_;
    std::chrono::milliseconds answer_;
    QNetworkAccessManager network_;
};

// What a server that did not take a request said, on one line.
std::string Why(const Answer& answer)
{
    if (answer.http.status == 0)
        return answer.http.problem;
    std::string why = "HTTP " + std::to_string(answer.http.status);
    if (answer.verdict == Verdict::Refusing && !answer.http.body.empty()) {
        why += " (" + AnswerOnOneLine(answer.http.body) + ")";
    }
    return why;
}

std::string Points(std::size_t count) { return std::to_string(count) + (count == 1 ? " point" : " points"); }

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
    // patience ran out first. What keeps it from taking them is said once,
    // not at every try.
    std::optional<Answer> PostPatiently(const std::string& body)
    {
        for (;;) {
            Answer answer = poster_.Post(body);
            if (answer.verdict == Verdict::Accepted || answer.verdict == Verdict::Rejected) {
                if (answer.verdict == Verdict::Accepted && !lastProblem_.empty())
                    err_ << "orva-decode: InfluxDB accepts again\n";
                lastProblem_.clear();
                return answer;
            }
            const std::string why = Why(answer);
            const bool paused = answer.verdict == Verdict::TryLater && answer.http.retryAfter;
            const std::chrono::milliseconds wait = paused ? *answer.http.retryAfter : backoff_.Next();
            if (waited_ + wait > waits_.patience) {
                err_ << "orva-decode: InfluxDB: " << why << "; gave up after waiting "
                     << std::chrono::duration_cast<std::chrono::seconds>(waited_).count() << " s in all\n";
                return std::nullopt;
            }
            if (why != lastProblem_)
                err_ << "orva-decode: InfluxDB: " << why << "; trying again in "
                     << std::chrono::duration<double>(wait).count() << " s" << (paused ? " as asked" : "")
                     << (answer.verdict == Verdict::Refusing ? ", nothing left out" : "") << '\n';
            lastProblem_ = why;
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
        if (answer->verdict == Verdict::Accepted)
            return 0;
        if (to - from == 1) {
            std::string point = lines[from];
            point.pop_back();
            err_ << "orva-decode: InfluxDB refused a point (HTTP " << answer->http.status << ": " << answer->http.body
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

    std::size_t batchPoints() const { return poster_.batchPoints(); }

private:
    Poster poster_;
    std::ostream& err_;
    InfluxWaits waits_;
    Backoff backoff_;
    std::chrono::milliseconds waited_{0};
    std::string lastProblem_;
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
    // Each point gets its own time here, as live: the file holds them in
    // the order of their records.
    InfluxPointTimes times;
    while (std::getline(in, line)) {
        ++total;
        if (gaveUp) {
            ++notAccepted;
            continue;
        }
        GiveOwnTime(line, times);
        batch.push_back(line + '\n');
        if (batch.size() == backfill.batchPoints())
            flush();
    }
    flush();
    if (notAccepted == 0) {
        err << "orva-decode: InfluxDB accepted " << Points(total) << '\n';
        return 0;
    }
    err << "orva-decode: InfluxDB: " << notAccepted << " of " << Points(total) << (notAccepted == 1 ? " was" : " were")
        << " not accepted\n";
    return 1;
}

}  // namespace orva
