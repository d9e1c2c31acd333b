#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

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
    EXPECT_EQ(settings.station, "DL1ABC/p");  // who heard the live beacons

    // The token comes from the environment, as for orva-decode without --influx-token.
    ::setenv("ORVA_INFLUX_TOKEN", "secret", 1);
    EXPECT_EQ(InfluxToken(*settings.influx), "secret");
    ::unsetenv("ORVA_INFLUX_TOKEN");
    EXPECT_EQ(InfluxToken(*settings.influx), "");
}

// OUTBOX_LIMIT is the window's --outbox-limit; a value orva-decode would
// refuse keeps the default and says why.
TEST(LiveSettingsFromConf, OutboxLimitIsTheCommandLinesLimit)
{
    struct Case {
        std::string value;
        std::uint64_t bytes;  // 0: the default
        bool problem;
    };
    const std::vector<Case> cases = {
        {"64", std::uint64_t{64} << 20, false},
        {"1", std::uint64_t{1} << 20, false},
        {"16777216", std::uint64_t{16777216} << 20, false},
        {"0", 0, true},
        {"-5", 0, true},
        {"16777217", 0, true},
        {"lots", 0, true},
        {"", 0, true},
    };
    const LiveSettings receiver;
    for (const Case& c : cases) {
        SCOPED_TRACE("OUTBOX_LIMIT = " + c.value);
        const ConfIni conf = ParseConfIni("INFLUX_URL = http://127.0.0.1:8086/write?db=orva\nOUTBOX_LIMIT = "
                                          + c.value);
        EXPECT_EQ(LiveSettingsFromConf(conf, "/logs/").outboxLimitBytes, c.bytes ? c.bytes : receiver.outboxLimitBytes);
        EXPECT_EQ(conf.outboxLimitProblem.empty(), !c.problem) << conf.outboxLimitProblem;
        if (c.problem) {
            EXPECT_NE(conf.outboxLimitProblem.find("OUTBOX_LIMIT needs a number of MB from 1, not '" + c.value + "'"),
                      std::string::npos);
        }
    }
    // The last line wins, as for every key.
    EXPECT_TRUE(ParseConfIni("OUTBOX_LIMIT = x\nOUTBOX_LIMIT = 8\n").outboxLimitProblem.empty());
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
