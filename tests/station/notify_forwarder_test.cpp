/*
 * Checks how alert items and measurement points become HTTP requests. NotifyItem packs priority,
 * tags, title and message into a single line, and NotifyForwarder turns that line into a POST to
 * its URL. The request carries Title, Priority and Tags headers, with the message as its body.
 * InfluxForwarder posts a point with a trailing newline and adds an Authorization header only when
 * a token is given.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "station/influx_forwarder.h"
#include "station/notify_forwarder.h"

namespace orva::test {
namespace {

// Returns the value of the first header with exactly that name, or "(none)" so that a missing
// header shows in the failed comparison.
std::string Header(const HttpRequest& request, const std::string& name)
{
    for (const auto& [key, value] : request.headers)
        if (key == name)
            return value;
    return "(none)";
}

// An item is one line whatever its parts hold: tabs and line breaks inside
// them become blanks.
TEST(NotifyForwarder, AnItemBecomesTheMessageWithItsTitlePriorityAndTagsOnOneLine)
{
    struct Case {
        const char* name;
        int priority;
        std::string tags, title, message;
        std::string url;
        std::string sentPriority, sentTags, sentTitle, body;
    };
    // In the second case each tab, CR and LF becomes one blank, so "x\ty\r\nz" arrives as "x y  z"
    // with two blanks.
    const std::vector<Case> cases = {
        {"an alarm", 5, "orva-kx,red_low", "ORVA-KX Bus Voltage RED_LOW",
         "ALARM 2026-12-12T08:14:05.123Z Bus Voltage 6.9012 V RED_LOW (red low 7)", "https://ntfy.example/orva", "5",
         "orva-kx,red_low", "ORVA-KX Bus Voltage RED_LOW",
         "ALARM 2026-12-12T08:14:05.123Z Bus Voltage 6.9012 V RED_LOW (red low 7)"},
        {"tabs and line breaks inside the parts", 3, "a\tb", "two\nlines", "x\ty\r\nz", "http://127.0.0.1/", "3", "a b",
         "two lines", "x y  z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string item = NotifyItem(c.priority, c.tags, c.title, c.message);
        // The packed item must hold no line break, whatever its parts contained.
        EXPECT_EQ(item.find('\n'), std::string::npos);
        const HttpRequest request = NotifyForwarder(c.url).request(item);
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.url, c.url);
        EXPECT_EQ(Header(request, "Title"), c.sentTitle);
        EXPECT_EQ(Header(request, "Priority"), c.sentPriority);
        EXPECT_EQ(Header(request, "Tags"), c.sentTags);
        EXPECT_EQ(request.body, c.body);
    }
}

TEST(InfluxForwarder, APointWithItsTokenOnlyWhenOneIsGiven)
{
    const std::string point = "orva_kx,station=DL1ABC bus_voltage=8.3 1797063245123000000";
    const HttpRequest withToken = InfluxForwarder("http://127.0.0.1:8086/write?db=orva", "s3cret").request(point);
    EXPECT_EQ(withToken.body, point + "\n");
    EXPECT_EQ(withToken.url, "http://127.0.0.1:8086/write?db=orva");
    EXPECT_EQ(Header(withToken, "Authorization"), "Token s3cret");
    const HttpRequest without = InfluxForwarder("http://127.0.0.1:8086/write?db=orva", "").request(point);
    // An empty token means no Authorization header, and then no headers at all.
    EXPECT_TRUE(without.headers.empty());
}

}  // namespace
}  // namespace orva::test
