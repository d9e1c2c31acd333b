#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>
#include <ostream>

#include "station/forwarder.h"
#include "station/outbox.h"
#include "timebase/backoff.h"
#include "timebase/clock.h"

class QNetworkReply;

namespace orva {

// Sends an outbox's items to its server over HTTP, one at a time and in
// order: an item is marked sent only once the server accepted it, a refused
// one is set aside, and while the server is away or failing the same item
// is tried again after growing waits. TLS certificates are verified, as Qt
// does by default.
class OutboxSender final : public QObject {
    Q_OBJECT
public:
    struct Waits {
        std::chrono::milliseconds answer = kAnswerTimeout;
        std::chrono::milliseconds first = kFirstRetry;
        std::chrono::milliseconds longest = kLongestRetry;
        // How often the outbox's size is said while it holds items.
        std::chrono::milliseconds sizeReport = std::chrono::hours{1};
    };

    OutboxSender(Outbox& outbox, Forwarder forwarder, Waits waits, std::ostream& err, const Clock& clock);

    // Sends what waits, unless a request is on its way or a wait runs: a
    // new item never cuts a wait short.
    void Kick();
    // Calls `done` once no request is on its way any more (at once when
    // none is), so that a stop does not leave an answer unread.
    void WhenIdle(std::function<void()> done);

private:
    void Send();
    void OnFinished();
    void Retry(const std::string& why);
    void Say(const std::string& line);

    Outbox& outbox_;
    Forwarder forwarder_;
    Waits waits_;
    std::ostream& err_;
    const Clock& clock_;
    QNetworkAccessManager network_;
    QPointer<QNetworkReply> reply_;
    QTimer answerTimeout_;
    QTimer retry_;
    Backoff backoff_;
    std::optional<Outbox::Item> item_;
    std::string lastProblem_;  // said once, not once per retry
    std::function<void()> whenIdle_;
};

}  // namespace orva
