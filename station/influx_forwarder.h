#pragma once

#include <cstddef>
#include <string>

#include "station/forwarder.h"

namespace orva {

// The forwarder "influx": each outbox item is one point in InfluxDB line
// protocol; up to kInfluxBatchPoints of them, one a line, are POSTed together
// to the write endpoint `url` (http://HOST:8086/write?db=NAME), with
// "Authorization: Token <token>" when a token is given.
inline constexpr std::size_t kInfluxBatchPoints = 1000;

Forwarder InfluxForwarder(const std::string& url, const std::string& token);

}  // namespace orva
