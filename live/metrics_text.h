#pragma once

#include <string>
#include <string_view>

#include "live/station_health.h"

namespace orva {

// A label value as the Prometheus text format wants it: backslash, double
// quote and line feed escaped.
std::string PrometheusLabelValue(std::string_view value);

// The station's health in the Prometheus text exposition format (0.0.4):
// a "# HELP" and a "# TYPE" line for every metric, samples for what is
// known. Before the first beacon the last frame time and the field values
// have no sample, without forwarders the outbox metrics have none, without
// limits the alarm states have none; a field value that is no number is NaN.
std::string MetricsText(const StationHealth& health, std::string_view version);

}  // namespace orva
