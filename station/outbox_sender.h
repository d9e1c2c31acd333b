#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "station/forwarder.h"
#include "station/outbox.h"
#include "timebase/backoff.h"
#include "timebase/clock.h"

class QNetworkReply;

namespace orva {

// "1 item waits", "3 items wait".
std::string ItemsWaiting(std::uint64_t count);

// Sends an outbox's items to its server over HTTP, in order, one request
// at a time: an item is marked sent only once the server accepted it, one
// refused for what it is (Verdict::Rejected) is set aside, and while the
// server is away, failing or refusing every item alike the same items are
// tried again after growing waits (or after the pause it asks for). A forwarder that takes batches
// gets up to its batchItems in one request, gathered for up to
// Waits::gather after the first; a batch refused whole is sent again one
// item at a time, so that only the items the server refuses are set aside.
// TLS certificates are verified, as Qt does by default.
class OutboxSender final : public QObject {
    Q_OBJECT
public:
    struct Waits {
        std::chrono::milliseconds answer = kAnswerTimeout;
        std::chrono::milliseconds first = kFirstRetry;
        std::chrono::milliseconds longest = kLongestRetry;
        // How long the first item of a batch waits for more to join it.
        std::chrono::milliseconds gather = std::chrono::seconds{1};
        // How often the outbox's size is said while it holds items.
        std::chrono::milliseconds sizeReport = std::chrono::hours{1};
    };

    OutboxSender(Outbox& outbox, Forwarder forwarder, Waits waits, std::ostream& err, const Clock& clock);

    // Sends what waits, unless a request is on its way or a wait runs: a
    // new item never cuts a wait short.
    void Kick();
    // For an orderly stop: no new try starts, a batch being gathered goes
    // at once, and `done` is called once no request is on its way any more
    // (at once when none is), so that an item the server took is not sent
    // again by the next run, nor is one left behind that could have gone.
    void Drain(std::function<void()> done);

signals:
    // What the sender also writes to `err`: a server away, back, refusing.
    void Said(const QString& line);

private:
    void Send();
    // After an answer: a full batch goes at once, a part one after gathering.
    void Next();
    std::size_t BatchSize();
    void OnFinished();
    // Tries the same items again after `wait`, or after the next growing
    // wait; `why` is said once however often it comes.
    void Retry(const std::string& why, std::optional<std::chrono::milliseconds> wait);
    void SayTidyProblem();
    void Say(const std::string& line);

    Outbox& outbox_;
    Forwarder forwarder_;
    Waits waits_;
    std::ostream& err_;
    const Clock& clock_;
    QNetworkAccessManager network_;
    QPointer<QNetworkReply> reply_;
    QTimer retry_;
    QTimer gather_;
    Backoff backoff_;
    std::vector<Outbox::Item> batch_;  // on its way, or waiting to be retried
    // Items up to this index go one at a time: their batch was refused.
    std::optional<std::uint64_t> singlyUpTo_;
    std::string lastProblem_;  // said once, not once per retry
    std::string lastTidyProblem_;
    std::function<void()> whenIdle_;
    bool draining_ = false;
};

}  // namespace orva
