#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orva {

// How much of a server's answer is kept: the rejected file and the
// messages quote this much of it.
inline constexpr std::size_t kAnswerBytesKept = 200;

// The start of a server's answer on one line: control bytes become spaces.
inline std::string AnswerOnOneLine(std::string_view answer)
{
    std::string line(answer.substr(0, kAnswerBytesKept));
    std::replace_if(
        line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }, ' ');
    return line;
}

// One HTTP request made from an outbox item.
struct HttpRequest {
    std::string method = "POST";
    std::string url;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Type
    std::string body;
};

// What a server's answer means for the item it was about.
enum class Verdict {
    Accepted,  // marked sent
    Rejected,  // about the item: set aside, the next item goes
    Retry,  // the server away or failing: tried again after a growing wait
    TryLater,  // the server asks for a pause: tried again after its Retry-After
    Refusing,  // about the configuration (a wrong URL, token, database):
               // nothing is set aside, tried again after a growing wait
};

// A way of passing outbox items on to a server: SiDS, InfluxDB's line
// protocol, an ntfy-style notifier. A name (the outbox's file name), a way
// to make the request and a judgement of the answer; a server that takes
// several items in one request (InfluxDB) says how many and how they join.
struct Forwarder {
    std::string name;
    // `items` is one item, or up to `batchItems` of them joined by `joiner`.
    std::function<HttpRequest(std::string_view items)> request;
    std::size_t batchItems = 1;
    std::string joiner = "\n";
    // `status` is the HTTP status, 0 when no answer came (no connection,
    // none within kAnswerTimeout, or one longer than kAnswerLimit).
    std::function<Verdict(int status)> judge = DefaultVerdict;

    // Any 2xx is accepted. Only 400, 413 and 422 say that the item itself
    // will never do; 408 and 429 ask for a pause; any other 4xx (401, 403,
    // 404: a token or URL that is wrong) would refuse every item alike, so
    // the items wait until the configuration is put right. 5xx and no
    // answer at all may pass. A 1xx or 3xx, which this sender does not
    // follow, would only come again for that item.
    static Verdict DefaultVerdict(int status)
    {
        if (status >= 200 && status < 300)
            return Verdict::Accepted;
        if (status == 0 || status >= 500)
            return Verdict::Retry;
        if (status == 400 || status == 413 || status == 422)
            return Verdict::Rejected;
        if (status == 408 || status == 429)
            return Verdict::TryLater;
        if (status > 400 && status < 500)
            return Verdict::Refusing;
        return Verdict::Rejected;
    }
};

// The waits of a forwarder whose server does not answer well: a request
// not answered in whole within kAnswerTimeout counts as failed, and the
// waits before the next try go from kFirstRetry, doubling, up to
// kLongestRetry. A server's Retry-After is honoured up to kLongestPause.
inline constexpr std::chrono::milliseconds kAnswerTimeout{10'000};
inline constexpr std::chrono::milliseconds kFirstRetry{1'000};
inline constexpr std::chrono::milliseconds kLongestRetry{300'000};
inline constexpr std::chrono::milliseconds kLongestPause{3'600'000};

// An answer's body is read up to this many bytes; a longer one counts as
// no answer, so that a server cannot fill the memory.
inline constexpr std::size_t kAnswerLimit = 64 * 1024;

}  // namespace orva
