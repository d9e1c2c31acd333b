#include <gtest/gtest.h>

#include "station/influx_forwarder.h"
#include "station/notify_forwarder.h"

namespace orva::test {
namespace {

std::string Header(const HttpRequest& request, const std::string& name)
{
    for (const auto& [key, value] : request.headers)
        if (key == name)
            return value;
    return "(none)";
}

TEST(NotifyForwarder, AnItemBecomesTheMessageWithItsTitlePriorityAndTags)
{
    const std::string item = NotifyItem(5, "orva-kx,red_low", "ORVA-KX Bus Voltage RED_LOW",
                                        "ALARM 2026-12-12T08:14:05.123Z Bus Voltage 6.9012 V RED_LOW (red low 7)");
    const HttpRequest request = NotifyForwarder("https://ntfy.example/orva").request(item);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, "https://ntfy.example/orva");
    EXPECT_EQ(Header(request, "Title"), "ORVA-KX Bus Voltage RED_LOW");
    EXPECT_EQ(Header(request, "Priority"), "5");
    EXPECT_EQ(Header(request, "Tags"), "orva-kx,red_low");
    EXPECT_EQ(request.body, "ALARM 2026-12-12T08:14:05.123Z Bus Voltage 6.9012 V RED_LOW (red low 7)");
}

TEST(NotifyForwarder, TabsAndLineBreaksInsideThePartsCannotSplitTheItem)
{
    const std::string item = NotifyItem(3, "a\tb", "two\nlines", "x\ty\r\nz");
    EXPECT_EQ(item.find('\n'), std::string::npos);
    const HttpRequest request = NotifyForwarder("http://127.0.0.1/").request(item);
    EXPECT_EQ(Header(request, "Tags"), "a b");
    EXPECT_EQ(Header(request, "Title"), "two lines");
    EXPECT_EQ(request.body, "x y  z");
}

TEST(InfluxForwarder, APointWithItsTokenOnlyWhenOneIsGiven)
{
    const std::string point = "orva_kx,station=DL1ABC bus_voltage=8.3 1797063245123000000";
    const HttpRequest withToken = InfluxForwarder("http://127.0.0.1:8086/write?db=orva", "s3cret").request(point);
    EXPECT_EQ(withToken.body, point + "\n");
    EXPECT_EQ(withToken.url, "http://127.0.0.1:8086/write?db=orva");
    EXPECT_EQ(Header(withToken, "Authorization"), "Token s3cret");
    const HttpRequest without = InfluxForwarder("http://127.0.0.1:8086/write?db=orva", "").request(point);
    EXPECT_TRUE(without.headers.empty());
}

}  // namespace
}  // namespace orva::test
