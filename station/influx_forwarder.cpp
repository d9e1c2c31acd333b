/*
 * Builds the InfluxDB forwarder. Its request callback captures the URL and token by value and
 * posts the joined points as plain text; the added newline ends the last point's line too.
 */
#include "station/influx_forwarder.h"

namespace orva {

Forwarder InfluxForwarder(const std::string& url, const std::string& token)
{
    Forwarder forwarder;
    forwarder.name = "influx";
    forwarder.batchItems = kInfluxBatchPoints;
    forwarder.joiner = "\n";
    forwarder.request = [url, token](std::string_view points) {
        HttpRequest request;
        request.url = url;
        request.contentType = "text/plain; charset=utf-8";
        if (!token.empty())
            request.headers.emplace_back("Authorization", "Token " + token);
        request.body = std::string(points) + '\n';
        return request;
    };
    return forwarder;
}

}  // namespace orva
