#include "station/outbox_sender.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

#include "station/http_send.h"
#include "timebase/timestamp_text.h"

namespace orva {
namespace {

constexpr const char* kProgram = "orva-decode";

std::string IsoNow(const Clock& clock)
{
    return FormatIsoUtc(std::chrono::floor<std::chrono::milliseconds>(clock.Now()));
}

std::string Seconds(std::chrono::milliseconds wait)
{
    if (wait.count() % 1000 == 0)
        return std::to_string(wait.count() / 1000) + " s";
    return std::to_string(wait.count()) + " ms";
}

}  // namespace

OutboxSender::OutboxSender(Outbox& outbox, Forwarder forwarder, Waits waits, std::ostream& err, const Clock& clock)
    : outbox_(outbox), forwarder_(std::move(forwarder)), waits_(waits), err_(err), clock_(clock),
      backoff_(waits.first, waits.longest)
{
    answerTimeout_.setSingleShot(true);
    connect(&answerTimeout_, &QTimer::timeout, this, [this] {
        if (reply_)
            reply_->abort();  // finishes it, as a request without an answer
    });
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &OutboxSender::Send);
    gather_.setSingleShot(true);
    connect(&gather_, &QTimer::timeout, this, &OutboxSender::Send);
}

void OutboxSender::Kick()
{
    if (draining_ || reply_ || retry_.isActive())
        return;
    if (gather_.isActive() && outbox_.heldItems() < BatchSize())
        return;
    gather_.stop();
    Next();
}

std::size_t OutboxSender::BatchSize()
{
    const std::optional<Outbox::Item> front = outbox_.Front();
    if (singlyUpTo_ && front && front->index <= *singlyUpTo_)
        return 1;
    singlyUpTo_.reset();
    return std::max<std::size_t>(forwarder_.batchItems, 1);
}

void OutboxSender::Next()
{
    const std::uint64_t held = outbox_.heldItems();
    if (held == 0)
        return;
    if (held >= BatchSize())
        Send();
    else
        gather_.start(waits_.gather);
}

void OutboxSender::Drain(std::function<void()> done)
{
    draining_ = true;
    retry_.stop();
    if (gather_.isActive() && !reply_) {
        gather_.stop();
        Send();
    }
    if (!reply_) {
        done();
        return;
    }
    whenIdle_ = std::move(done);
}

void OutboxSender::Send()
{
    batch_ = outbox_.FrontItems(BatchSize());
    if (batch_.empty())
        return;
    std::string items = batch_.front().text;
    for (std::size_t i = 1; i < batch_.size(); ++i)
        items += forwarder_.joiner + batch_[i].text;
    reply_ = SendHttpRequest(network_, forwarder_.request(items));
    connect(reply_, &QNetworkReply::finished, this, &OutboxSender::OnFinished);
    answerTimeout_.start(waits_.answer);
}

void OutboxSender::OnFinished()
{
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    answerTimeout_.stop();
    reply->deleteLater();
    const bool timedOut = reply->error() == QNetworkReply::OperationCanceledError;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->read(200);

    const Verdict verdict = forwarder_.judge(status);
    Status stored;
    if (verdict == Verdict::Accepted) {
        stored = outbox_.MarkSent(batch_);
        if (!lastProblem_.empty())
            Say(forwarder_.name + ": the server accepts again");
        lastProblem_.clear();
        backoff_.Reset();
    } else if (verdict == Verdict::Rejected && batch_.size() > 1) {
        // Which of them the server minds is not said in a way to rely on:
        // each goes again on its own.
        singlyUpTo_ = batch_.back().index;
        Say(forwarder_.name + ": the server refused a batch of " + std::to_string(batch_.size())
            + " items (HTTP " + std::to_string(status) + "); sending them one at a time");
    } else if (verdict == Verdict::Rejected) {
        const std::string_view body(answer.constData(), static_cast<std::size_t>(answer.size()));
        stored = outbox_.SetAside(batch_.front(), IsoNow(clock_), status, body);
        Say(forwarder_.name + ": the server refused an item (HTTP " + std::to_string(status) + "); set aside in "
            + outbox_.rejectedPath());
    } else {
        std::string why;
        if (timedOut)
            why = "no answer within " + Seconds(waits_.answer);
        else if (status != 0)
            why = "HTTP " + std::to_string(status);
        else
            why = reply->errorString().toStdString();
        Retry(why);
    }
    if (!stored.ok())
        Say(UserMessage(stored, "could not be updated"));

    if (whenIdle_) {
        auto done = std::move(whenIdle_);
        whenIdle_ = nullptr;
        done();
        return;
    }
    if (verdict != Verdict::Retry && stored.ok())
        Next();
}

void OutboxSender::Retry(const std::string& why)
{
    const auto wait = backoff_.Next();
    if (why != lastProblem_)
        Say(forwarder_.name + ": " + why + "; " + std::to_string(outbox_.heldItems())
            + " items wait, trying again with growing waits");
    lastProblem_ = why;
    if (!draining_)
        retry_.start(wait);
}

void OutboxSender::Say(const std::string& line)
{
    err_ << kProgram << ": " << line << '\n' << std::flush;
    emit Said(QString::fromStdString(line));
}

}  // namespace orva
