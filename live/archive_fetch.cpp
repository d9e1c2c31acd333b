/*
 * Fetches a satellite's SatNOGS DB uploads page by page into a SatnogsArchive folder, keeping its
 * fetch state so that an interrupted run can go on later. Start opens the archive and finishes any
 * pending range first; NextLeg then runs the request's own range. Each page goes through Ask,
 * OnAnswer and TakePage, while Retry and Pause ask for the same URL again through the single-shot
 * timer. Commit writes the day files and then the state, lowering the pending range's end as older
 * pages are stored. Finish runs once, commits what is left and emits Finished with a summary.
 */
#include "live/archive_fetch.h"

#include <QNetworkReply>
#include <QUrl>

#include <algorithm>

#include "decoder/beacon_bytes.h"
#include "station/http_send.h"
#include "station/satnogs_db_page.h"

namespace orva {
namespace {

using std::chrono::milliseconds;

// The DB's filters take whole seconds; a range's end just above a frame
// takes in that frame's second.
constexpr milliseconds kJustAbove{1};

// Floors to the second before formatting, so 08:14:55.900 is shown as 08:14:55.
std::string Seconds(UtcMilliseconds time) { return FormatTimestamp(std::chrono::floor<std::chrono::seconds>(time)); }

int DefaultPort(const QUrl& url)
{
    return url.port(url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

// The token may go only where the operator sent it: the same scheme, host and port.
bool SameServer(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && DefaultPort(a) == DefaultPort(b);
}

std::string Count(std::int64_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

const Clock& SystemClockForFetch()
{
    static const SystemClock clock;
    return clock;
}

ArchiveFetch::ArchiveFetch(ArchiveFetchRequest request, const Clock& clock, ArchiveFetchWaits waits, QObject* parent)
    : QObject(parent), request_(std::move(request)), clock_(clock), waits_(waits), archive_(request_.archive),
      backoff_(waits.first, waits.giveUp)
{
    wait_.setSingleShot(true);
    // Every pause or retry asks again for url_, the last URL sent, so the same page is repeated.
    connect(&wait_, &QTimer::timeout, this, [this] { Ask(url_); });
}

void ArchiveFetch::Start()
{
    if (Status opened = archive_.Open(); !opened.ok())
        return Finish(opened);
    const std::string& held = archive_.state().satellite;
    // A state that names no satellite accepts any id; Commit then records this request's id.
    if (!held.empty() && held != request_.noradId)
        return Finish(Status::Failure("holds the frames of satellite " + held + ", not " + request_.noradId,
                                      request_.archive.string()));
    // Starts the write clock, so the writeEvery interval in TakePage counts from the start of the
    // run.
    lastWrite_ = clock_.Now();
    // A run stopped earlier is finished first: its range lies below ours.
    if (const auto& pending = archive_.state().pending) {
        // The resumed leg counts as up to now only when the earlier run stored a newest frame,
        // which Commit keeps only for legs that ran up to now.
        leg_ = Leg{pending->start, pending->end, pending->newest.has_value(), pending->newest, std::nullopt};
        return Ask(SatnogsDbQueryUrl(request_.url, request_.noradId, leg_->start, leg_->end));
    }
    NextLeg();
}

void ArchiveFetch::NextLeg()
{
    // The request's own leg runs at most once; once it is done, the fetch ends.
    if (ownLegStarted_)
        return Finish({});
    ownLegStarted_ = true;
    const auto now = std::chrono::floor<milliseconds>(clock_.Now());
    // since overrides the saved resume point. With no until, the leg ends now and counts as up to
    // now, so its newest frame can become the next resume point.
    Leg leg{request_.since ? request_.since : archive_.state().resumeFrom, request_.until.value_or(now),
            !request_.until, std::nullopt, std::nullopt};
    // An empty or reversed range, such as since equal to until, needs no request. A missing start
    // means from the first frame on.
    if (leg.start && *leg.start >= leg.end)
        return Finish({});
    leg_ = leg;
    Ask(SatnogsDbQueryUrl(request_.url, request_.noradId, leg_->start, leg_->end));
}

void ArchiveFetch::Ask(const std::string& url)
{
    if (finished_)
        return;
    url_ = url;
    reply_ = SendHttpRequest(network_, SatnogsDbRequest(url, request_.token), waits_.answer, waits_.answerLimit);
    connect(reply_, &QNetworkReply::finished, this, &ArchiveFetch::OnAnswer);
}

void ArchiveFetch::OnAnswer()
{
    // Cancel and this method both clear reply_, so a finished signal that arrives after either
    // does nothing.
    QNetworkReply* reply = reply_;
    if (!reply || finished_)
        return;
    // deleteLater keeps the reply alive for the reads below, including the Link header.
    reply->deleteLater();
    reply_.clear();
    const HttpAnswer answer = ReadAnswer(*reply, clock_.Now(), waits_.answerLimit);
    if (answer.overLimit)
        return Finish(Status::Failure("the server sent " + answer.problem + "; " + HowFar()));
    switch (JudgeSatnogsDbStatus(answer.status)) {
    case SatnogsDbVerdict::Use: return TakePage(answer.body, reply->rawHeader("Link").toStdString());
    case SatnogsDbVerdict::Refused:
        return Finish(Status::Failure("the server refused the token (HTTP " + std::to_string(answer.status) + ")"));
    case SatnogsDbVerdict::Pause: {
        // A Retry-After from the server wins over the backoff step. The wait actually taken is
        // capped at longestPause, although the message reports the wait that was asked for.
        const milliseconds asked = answer.retryAfter.value_or(backoff_.Next());
        emit Said(QString::fromStdString("the server asks for a pause of " + WaitText(asked)));
        return Pause(std::min(asked, waits_.longestPause));
    }
    case SatnogsDbVerdict::Retry:
        // With status 0, the message uses the answer's problem text instead of an HTTP code.
        return Retry(answer.status == 0 ? answer.problem : "HTTP " + std::to_string(answer.status));
    case SatnogsDbVerdict::Fail: break;
    }
    std::string why = "the server answered HTTP " + std::to_string(answer.status);
    if (answer.status >= 300 && answer.status < 400)
        why += " (redirects are not followed: the token goes only to the URL given)";
    else if (!answer.body.empty())
        why += ": " + AnswerOnOneLine(answer.body);
    Finish(Status::Failure(why + "; " + HowFar()));
}

void ArchiveFetch::TakePage(const std::string& body, const std::string& link)
{
    auto page = ReadSatnogsDbPage(body);
    if (!page.ok())
        return Finish(Status::Failure(page.status().reason() + "; " + HowFar()));
    // A page that is taken in resets both the backoff and the failure time, so giveUp counts only
    // failures in a row.
    backoff_.Reset();
    failedFor_ = milliseconds{0};
    std::vector<ArchivedUpload> uploads;
    uploads.reserve(page->uploads.size());
    for (SatnogsDbUpload& upload : page->uploads)
        uploads.push_back({upload.time, std::move(upload.frameHex), std::move(upload.observer)});
    const auto added = archive_.Add(uploads);
    if (!added.ok())
        return Finish(added.status());
    // Only now does the range shrink: a page that could not be taken in is asked for again next time.
    for (const ArchivedUpload& upload : uploads) {
        // newest and oldest span every upload taken in this leg. Commit lowers the pending end to
        // oldest and uses newest as the resume point.
        leg_->newest = leg_->newest ? std::max(*leg_->newest, upload.time) : upload.time;
        leg_->oldest = leg_->oldest ? std::min(*leg_->oldest, upload.time) : upload.time;
    }
    stored_ += *added;
    skipped_ += page->skipped;
    ++progress_.pages;
    progress_.uploads += static_cast<std::int64_t>(uploads.size());
    if (leg_->oldest)
        progress_.reached = Seconds(*leg_->oldest);
    emit Progressed(progress_);

    // The Link header's next page is preferred; the body's own next link is the fallback.
    std::optional<std::string> next = NextLink(link);
    if (!next)
        next = page->next;
    if (!next) {
        if (Status committed = Commit(true); !committed.ok())
            return Finish(committed);
        leg_.reset();
        return NextLeg();
    }
    const QUrl given(QString::fromStdString(request_.url));
    // A relative next link is resolved against the URL just asked.
    const QUrl nextUrl = QUrl(QString::fromStdString(url_)).resolved(QUrl(QString::fromStdString(*next)));
    // The token goes with every request, so a next page on another scheme, host or port ends the
    // fetch.
    if (!nextUrl.isValid() || !SameServer(given, nextUrl))
        return Finish(Status::Failure(
            "the server's next page is on another server ("
            + nextUrl.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString().toStdString()
            + "), where the token is not sent; " + HowFar()));
    // Writes in batches: once uploadsPerWrite uploads are unwritten, or once writeEvery has passed
    // with any upload unwritten.
    if (archive_.unwritten() >= waits_.uploadsPerWrite
        || (archive_.unwritten() > 0 && clock_.Now() - lastWrite_ >= waits_.writeEvery)) {
        if (Status committed = Commit(false); !committed.ok())
            return Finish(committed);
    }
    Ask(nextUrl.toString(QUrl::FullyEncoded).toStdString());
}

void ArchiveFetch::Retry(const std::string& why)
{
    // failedFor_ grows by each wait taken, and the last wait is trimmed so that the total lands on
    // giveUp; the next failure then ends the fetch. For example, with giveUp 60 s, failedFor_ 50 s
    // and a backoff step of 16 s, the wait is 10 s.
    if (failedFor_ >= waits_.giveUp)
        return Finish(
            Status::Failure("the server did not answer for " + WaitText(failedFor_) + " (" + why + "); " + HowFar()));
    const milliseconds wait = std::min(backoff_.Next(), waits_.giveUp - failedFor_);
    failedFor_ += wait;
    emit Said(QString::fromStdString(why + "; asking again in " + WaitText(wait)));
    Pause(wait);
}

void ArchiveFetch::Pause(milliseconds wait) { wait_.start(wait); }

void ArchiveFetch::Cancel()
{
    if (finished_)
        return;
    wait_.stop();
    if (reply_) {
        // Disconnecting first keeps the finished signal that abort raises from reaching OnAnswer.
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
        reply_.clear();
    }
    // Finished follows, as after any other end, once the caller's own code has run.
    QMetaObject::invokeMethod(
        this, [this] { Finish(Status::Failure("stopped before the range was fetched whole; " + HowFar())); },
        Qt::QueuedConnection);
}

Status ArchiveFetch::Commit(bool legDone)
{
    // Day files are written before the state, so the state never names a range whose frames are
    // not yet in the files.
    if (Status written = archive_.Write(); !written.ok())
        return written;
    lastWrite_ = clock_.Now();
    FetchState state = archive_.state();
    state.satellite = request_.noradId;
    // With no leg, only the satellite id is added to the saved state.
    if (!leg_)
        return archive_.SaveState(state);
    if (legDone) {
        state.pending.reset();
        // resumeFrom only moves forward, and only when a leg that ran up to now stored a frame.
        if (leg_->upToNow && leg_->newest)
            state.resumeFrom = state.resumeFrom ? std::max(*state.resumeFrom, *leg_->newest) : *leg_->newest;
    } else if (leg_->oldest) {
        // Everything from the oldest frame fetched up to the range's end is stored; the frames of that
        // very time may go on in the next page, so it stays in the range.
        const UtcMilliseconds end = std::min(leg_->end, *leg_->oldest + kJustAbove);
        state.pending = FetchState::Pending{leg_->start, end, leg_->upToNow ? leg_->newest : std::nullopt};
        // A range shrunk to nothing leaves no pending part.
        if (leg_->start && *leg_->start >= end)
            state.pending.reset();
    }
    return archive_.SaveState(state);
}

void ArchiveFetch::Finish(Status outcome)
{
    if (finished_)
        return;
    finished_ = true;
    wait_.stop();
    // However the run ended, stored uploads and progress are committed; a failed commit replaces
    // only a successful outcome.
    if (leg_ || archive_.unwritten() > 0) {
        if (Status committed = Commit(false); outcome.ok() && !committed.ok())
            outcome = committed;
    }
    std::string summary = "fetched " + Count(progress_.uploads, "upload", "uploads");
    if (skipped_ > 0)
        summary += " (" + Count(skipped_, "entry", "entries") + " without a usable time, frame or observer skipped)";
    summary += ", " + std::to_string(stored_) + " new stored";
    // A summary that cannot be read fails only an outcome that was otherwise successful.
    if (const auto held = archive_.Summarize(kBeaconLength); held.ok()) {
        summary += "; the archive holds " + Count(held->beacons, "beacon", "beacons");
        if (held->first && held->last)
            summary += " from " + Seconds(*held->first) + " to " + Seconds(*held->last) + " UTC";
    } else if (outcome.ok()) {
        outcome = held.status();
    }
    emit Finished(outcome, QString::fromStdString(summary));
}

std::string ArchiveFetch::HowFar() const
{
    std::string far = "fetched " + Count(progress_.pages, "page", "pages");
    if (!progress_.reached.empty())
        far += ", down to " + progress_.reached + " UTC";
    return far;
}

}  // namespace orva
