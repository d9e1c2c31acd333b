/*
 * Delivers an Outbox's items through a Forwarder, one HTTP request at a time, in batches of up to
 * the forwarder's batchItems. The server's verdict decides whether the batch is marked sent, split
 * up, set aside or retried after a wait. A batch smaller than BatchSize waits on the gather timer,
 * and a failed send waits on the retry timer; both fire Send. OnFinished ends each request and
 * chains the next through Next. Drain stops retries, flushes a gathering batch and runs its
 * callback once no request is in flight.
 */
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

}  // namespace

std::string ItemsWaiting(std::uint64_t count)
{
    return std::to_string(count) + (count == 1 ? " item waits" : " items wait");
}

OutboxSender::OutboxSender(Outbox& outbox, Forwarder forwarder, Waits waits, std::ostream& err, const Clock& clock)
    : outbox_(outbox), forwarder_(std::move(forwarder)), waits_(waits), err_(err), clock_(clock),
      backoff_(waits.first, waits.longest)
{
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &OutboxSender::Send);
    gather_.setSingleShot(true);
    connect(&gather_, &QTimer::timeout, this, &OutboxSender::Send);
}

void OutboxSender::Kick()
{
    SayTidyProblem();  // an outbox that could not be tidied when it opened
    // Only one request is in flight at a time, and new items never cut a pending retry short.
    if (draining_ || reply_ || retry_.isActive())
        return;
    // While gathering, a new item sends early only once a full batch waits.
    if (gather_.isActive() && outbox_.heldItems() < BatchSize())
        return;
    gather_.stop();
    Next();
}

std::size_t OutboxSender::BatchSize()
{
    const std::optional<Outbox::Item> front = outbox_.Front();
    // After a refused batch, items up to its last index go one per request, so that the refused
    // one can be set aside alone. Once the front is past that index, batching resumes.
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
    // batch_ keeps the items so that MarkSent or SetAside can match them when the answer comes.
    reply_ = SendHttpRequest(network_, forwarder_.request(items), waits_.answer);
    connect(reply_, &QNetworkReply::finished, this, &OutboxSender::OnFinished);
}

void OutboxSender::OnFinished()
{
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    // deleteLater is used because this slot runs from the reply's own finished signal, and the
    // answer is still read from the reply below.
    reply->deleteLater();
    const HttpAnswer answer = ReadAnswer(*reply, clock_.Now());
    const int status = answer.status;
    const std::string said = "HTTP " + std::to_string(status);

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
        Say(forwarder_.name + ": the server refused a batch of " + std::to_string(batch_.size()) + " items (" + said
            + "); sending them one at a time");
    } else if (verdict == Verdict::Rejected) {
        stored = outbox_.SetAside(batch_.front(), IsoNow(clock_), status, answer.body);
        Say(forwarder_.name + ": the server refused an item (" + said + "); set aside in " + outbox_.rejectedPath());
    } else if (verdict == Verdict::TryLater) {
        Retry(said + (answer.retryAfter ? ", asking to wait " + WaitText(*answer.retryAfter) : std::string()),
              answer.retryAfter);
    } else if (verdict == Verdict::Refusing) {
        // About the configuration: what the server said is what to put right.
        const std::string body = AnswerOnOneLine(answer.body);
        Retry(said + (body.empty() ? std::string() : " (" + body + ")") + ", nothing set aside", std::nullopt);
    } else {
        Retry(status != 0 ? said : answer.problem, std::nullopt);
    }
    if (!stored.ok())
        Say(Describe(stored, "could not be updated"));
    SayTidyProblem();

    // A pending Drain wins: its callback runs and nothing further is sent.
    if (whenIdle_) {
        auto done = std::move(whenIdle_);
        whenIdle_ = nullptr;
        done();
        return;
    }
    // After a failed mark the batch stays at the front, and sending waits for the next Kick.
    if (!retry_.isActive() && stored.ok())
        Next();
}

void OutboxSender::Retry(const std::string& why, std::optional<std::chrono::milliseconds> wait)
{
    const std::chrono::milliseconds next = wait ? *wait : backoff_.Next();
    // A cause is said once: a second identical "HTTP 503" in a row prints nothing.
    if (why != lastProblem_)
        Say(forwarder_.name + ": " + why + "; " + ItemsWaiting(outbox_.heldItems())
            + (wait ? ", trying again then" : ", trying again with growing waits"));
    lastProblem_ = why;
    if (!draining_)
        retry_.start(next);
}

void OutboxSender::SayTidyProblem()
{
    const Status& problem = outbox_.tidyProblem();
    const std::string text = problem.ok() ? std::string() : Describe(problem);
    // A tidy problem is reported only when its text changes, and it clears silently once it is
    // gone.
    if (text == lastTidyProblem_)
        return;
    lastTidyProblem_ = text;
    if (!text.empty())
        Say(forwarder_.name + ": the outbox could not be compacted (" + text + "); sending goes on");
}

void OutboxSender::Say(const std::string& line)
{
    err_ << kProgram << ": " << line << '\n' << std::flush;
    emit Said(QString::fromStdString(line));
}

}  // namespace orva
