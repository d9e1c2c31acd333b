#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orva {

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
    Rejected,  // set aside, the next item goes
    Retry,     // tried again after a wait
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
    // or none within kAnswerTimeout).
    std::function<Verdict(int status)> judge = DefaultVerdict;

    // Any 2xx is accepted; 5xx and no answer at all may pass; everything
    // else (4xx, and a 1xx or 3xx that this sender does not follow) would
    // only come again.
    static Verdict DefaultVerdict(int status)
    {
        if (status >= 200 && status < 300)
            return Verdict::Accepted;
        if (status == 0 || status >= 500)
            return Verdict::Retry;
        return Verdict::Rejected;
    }
};

// The waits of a forwarder whose server does not answer well: a request
// not answered within kAnswerTimeout counts as failed, and the waits
// before the next try go from kFirstRetry, doubling, up to kLongestRetry.
inline constexpr std::chrono::milliseconds kAnswerTimeout{10'000};
inline constexpr std::chrono::milliseconds kFirstRetry{1'000};
inline constexpr std::chrono::milliseconds kLongestRetry{300'000};

}  // namespace orva
