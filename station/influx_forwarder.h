#pragma once

#include <string>

#include "station/forwarder.h"

namespace orva {

// The forwarder "influx": each outbox item is one point in InfluxDB line
// protocol, POSTed to the write endpoint `url` (http://HOST:8086/write?db=NAME),
// with "Authorization: Token <token>" when a token is given.
Forwarder InfluxForwarder(const std::string& url, const std::string& token);

}  // namespace orva
