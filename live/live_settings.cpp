/*
 * Copies the server, reconnect wait, SiDS station, InfluxDB URL, callsign and outbox limit from
 * conf.ini into a LiveSettings; everything else keeps its defaults.
 */
#include "live/live_settings.h"

namespace orva {

LiveSettings LiveSettingsFromConf(const ConfIni& conf, const std::string& logDir)
{
    LiveSettings settings;
    settings.host = conf.server;
    settings.port = conf.port;
    settings.logDir = logDir;
    settings.reconnectSeconds = conf.reconnectSeconds;
    if (conf.sids)
        settings.sids = SidsStation{conf.sids->url, conf.sids->noradId, conf.sids->callsign, conf.sids->latitude,
                                    conf.sids->longitude};
    if (!conf.influxUrl.empty())
        settings.influx = InfluxTarget{conf.influxUrl, {}};
    // The points' station tag is the callsign, as for orva-decode --callsign.
    settings.influxStation = conf.sids ? conf.sids->callsign : std::string{};
    settings.station = conf.callsign;
    if (conf.outboxLimitMb)
        settings.outboxLimitBytes = static_cast<std::uint64_t>(*conf.outboxLimitMb) << 20;
    return settings;
}

}  // namespace orva
