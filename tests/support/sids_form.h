#pragma once

#include <QByteArray>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/http_test_server.h"
#include "tests/support/marked_beacon.h"

namespace orva::test {

inline std::string Hex(const std::string& bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex().toUpper().toStdString();
}

// The fields of a form, in order, decoded.
inline std::vector<std::pair<std::string, std::string>> FormFields(const QByteArray& body)
{
    std::vector<std::pair<std::string, std::string>> fields;
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        auto decode = [](QByteArray text) {
            return QByteArray::fromPercentEncoding(text.replace('+', ' ')).toStdString();
        };
        fields.emplace_back(decode(pair.left(eq)), decode(pair.mid(eq + 1)));
    }
    return fields;
}

// The mark (MarkedBeacon) of the frame a SiDS request carries; -1 for none.
inline int MarkOf(const HttpTestServer::Request& request)
{
    static const std::size_t markAt = [] {
        const std::string zero = MarkedBeacon(0), one = MarkedBeacon(1);
        return static_cast<std::size_t>(std::mismatch(zero.begin(), zero.end(), one.begin()).first - zero.begin());
    }();
    for (const auto& [name, value] : FormFields(request.body))
        if (name == "frame" && value.size() == 544)
            return std::stoi(value.substr(2 * markAt, 2), nullptr, 16);
    return -1;
}

// The marks of the requests a server took (2xx), in order.
inline std::vector<int> AcceptedMarks(const HttpTestServer& server)
{
    std::vector<int> marks;
    for (const auto& request : server.requests())
        if (request.status >= 200 && request.status < 300)
            marks.push_back(MarkOf(request));
    return marks;
}

}  // namespace orva::test
