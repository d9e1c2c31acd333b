#include <gtest/gtest.h>

#include <cstdlib>

#include "config/conf_ini.h"
#include "live/live_settings.h"

namespace orva::test {
namespace {

// The window's conf.ini gives the same settings orva-decode's options give:
// the outbox limit, the points' station tag and the token's source are
// the receiver's, not the window's own.
TEST(LiveSettingsFromConf, TheWindowForwardsAsTheReceiverDoes)
{
    const ConfIni conf = ParseConfIni("TCP_SERVER = 127.0.0.1\nTCP_PORT = 8001\nRECONNECT = 30\n"
                                      "SIDS_URL = http://127.0.0.1:9/api/telemetry/\nNORAD_ID = 99999\n"
                                      "CALLSIGN = DL1ABC/p\nLATITUDE = 49.73145\nLONGITUDE = 8.95564\n"
                                      "INFLUX_URL = http://127.0.0.1:8086/write?db=orva\n");
    const LiveSettings settings = LiveSettingsFromConf(conf, "/data/logs/");
    const LiveSettings receiver;  // orva-decode --connect without options
    EXPECT_EQ(settings.host, "127.0.0.1");
    EXPECT_EQ(settings.port, 8001);
    EXPECT_EQ(settings.reconnectSeconds, 30);
    EXPECT_EQ(settings.logDir, "/data/logs/");
    EXPECT_EQ(settings.outboxLimitBytes, receiver.outboxLimitBytes);
    ASSERT_TRUE(settings.sids.has_value());
    EXPECT_EQ(*settings.sids, (SidsStation{"http://127.0.0.1:9/api/telemetry/", 99999, "DL1ABC/p", 49.73145, 8.95564}));
    EXPECT_FALSE(settings.sidsDryRun);
    ASSERT_TRUE(settings.influx.has_value());
    EXPECT_EQ(settings.influx->url, "http://127.0.0.1:8086/write?db=orva");
    EXPECT_EQ(settings.influxStation, "DL1ABC/p");

    // The token comes from the environment, as for orva-decode without --influx-token.
    ::setenv("ORVA_INFLUX_TOKEN", "secret", 1);
    EXPECT_EQ(InfluxToken(*settings.influx), "secret");
    ::unsetenv("ORVA_INFLUX_TOKEN");
    EXPECT_EQ(InfluxToken(*settings.influx), "");
}

TEST(LiveSettingsFromConf, WithoutItsKeysNothingIsForwarded)
{
    const LiveSettings settings = LiveSettingsFromConf(ParseConfIni("TCP_SERVER = host\nTCP_PORT = 1\n"), "/logs/");
    EXPECT_FALSE(settings.sids.has_value());
    EXPECT_FALSE(settings.influx.has_value());
    EXPECT_TRUE(settings.alarms.notifyUrl.empty());
    EXPECT_EQ(settings.influxStation, "");
}

}  // namespace
}  // namespace orva::test
