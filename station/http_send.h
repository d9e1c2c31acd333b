#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "station/forwarder.h"

namespace orva {

// Starts `request` on `network`; the caller owns the reply. Redirects are
// not followed: a POST sent on blindly could reach a server nobody chose,
// so the answer is judged as it comes. TLS certificates are verified, as
// Qt does by default. The whole exchange, a trickling answer included, is
// over after `limit`, and an answer longer than `answerLimit` bytes is cut
// off: either way the reply finishes as one without an answer (ReadAnswer).
QNetworkReply* SendHttpRequest(QNetworkAccessManager& network, const HttpRequest& request,
                               std::chrono::milliseconds limit, std::size_t answerLimit = kAnswerLimit);

// What came back for a request.
struct HttpAnswer {
    int status = 0;  // 0: no answer to judge (see `problem`)
    std::string body;  // its first `bodyKept` bytes (ReadAnswer)
    std::string problem;  // why there is no answer: "no answer within 10 s", ...
    bool overLimit = false;  // the answer was cut off for its length: asking again gives the same
    // How long the server asked to be left alone (Retry-After), at most kLongestPause.
    std::optional<std::chrono::milliseconds> retryAfter;
};

// The answer of a finished reply; `now` reads a Retry-After given as a date.
HttpAnswer ReadAnswer(QNetworkReply& reply, std::chrono::system_clock::time_point now,
                      std::size_t bodyKept = kAnswerBytesKept);

// A Retry-After header's wait, whole seconds or an HTTP date, at most
// kLongestPause (a date already past: none at all); nothing when the
// header is missing or reads as neither.
std::optional<std::chrono::milliseconds> RetryAfterWait(const QByteArray& header,
                                                        std::chrono::system_clock::time_point now);

// "10 s", "500 ms".
std::string WaitText(std::chrono::milliseconds wait);

}  // namespace orva
