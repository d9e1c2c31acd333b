/*
 * Tests the SIDS telemetry upload path. A logged receive time and beacon bytes become an item
 * string through SidsItem. SidsFormBody splits that item into a percent-encoded form body, using
 * CoordinateText for the station position. SidsForwarder wraps the body in a POST.
 * Forwarder::DefaultVerdict decides what an HTTP status means for the queued items.
 */
#include <gtest/gtest.h>

#include <string>

#include "station/forwarder.h"
#include "station/sids.h"

namespace orva::test {
namespace {

TEST(SidsCoordinates, PositiveDegreesUpToFiveDecimalsAndTheirSide)
{
    struct Case {
        double degrees;
        char positive, negative;
        const char* text;
    };
    // At most five decimals are kept, rounded, with trailing zeros dropped: 49.731451 gives
    // 49.73145N, 0.000006 gives 0.00001N and 12.5 stays 12.5E. -0.000001 rounds to zero and takes
    // the positive letter, giving "0E".
    for (const Case& c : {Case{8.95564, 'E', 'W', "8.95564E"}, Case{49.731451, 'N', 'S', "49.73145N"},
                          Case{-8.95564, 'E', 'W', "8.95564W"}, Case{-33.9, 'N', 'S', "33.9S"},
                          Case{12.5, 'E', 'W', "12.5E"}, Case{-180, 'E', 'W', "180W"}, Case{90, 'N', 'S', "90N"},
                          Case{0, 'N', 'S', "0N"}, Case{-0.000001, 'E', 'W', "0E"},
                          Case{0.000006, 'N', 'S', "0.00001N"}, Case{-122.419416, 'E', 'W', "122.41942W"}}) {
        EXPECT_EQ(CoordinateText(c.degrees, c.positive, c.negative), c.text) << c.degrees;
    }
}

TEST(SidsForm, FieldTextsArePercentEncoded)
{
    struct Case {
        const char* text;
        const char* encoded;
    };
    // Letters, digits and "-_.*" pass through, a space becomes '+', and '~' is still encoded as
    // %7E. Each UTF-8 byte is encoded on its own in upper-case hex.
    for (const Case& c : {Case{"DL1ABC", "DL1ABC"}, Case{"DL1ABC/p-2", "DL1ABC%2Fp-2"}, Case{"a b&c=d", "a+b%26c%3Dd"},
                          Case{"2026-12-12T08:14:05.123Z", "2026-12-12T08%3A14%3A05.123Z"}, Case{"x+y%z", "x%2By%25z"},
                          Case{"_.*~", "_.*%7E"}, Case{"\xc3\xbc", "%C3%BC"}}) {
        EXPECT_EQ(FormEncode(c.text), c.encoded) << c.text;
    }
}

TEST(SidsForm, TheItemHoldsTheLoggedTimeInIsoAndTheFrameInUpperCaseHex)
{
    struct Case {
        const char* rxTimestamp;
        const char* item;  // nullptr: no item
    };
    // The beacon starts with a zero byte, so its length is given explicitly; a plain C-string
    // would end there.
    const std::string beacon("\x00\x1f\xc0\xdb\xff", 5);
    // A trailing " UTC" is accepted, and a time with no fraction gets ".000". An empty or
    // unreadable time gives no item.
    for (const Case& c : {Case{"2026-12-12 08:14:05.123", "2026-12-12T08:14:05.123Z 001FC0DBFF"},
                          Case{"2026-12-12 08:14:05.123 UTC", "2026-12-12T08:14:05.123Z 001FC0DBFF"},
                          Case{"2026-12-12 08:14:05", "2026-12-12T08:14:05.000Z 001FC0DBFF"}, Case{"", nullptr},
                          Case{"yesterday", nullptr}}) {
        const auto item = SidsItem(c.rxTimestamp, beacon);
        if (c.item)
            EXPECT_EQ(item, std::optional<std::string>(c.item)) << c.rxTimestamp;
        else
            EXPECT_FALSE(item) << c.rxTimestamp;
    }
}

TEST(SidsForm, TheBodyHasEveryFieldInOrder)
{
    // The fields are, in order, the URL, the NORAD id, the source callsign, the latitude and the
    // longitude. The negative longitude comes out as "8.95564W" and the latitude is rounded to
    // "49.73145N".
    const SidsStation station{"https://db.example/api/telemetry/", 99999, "DL1ABC/p", 49.731451, -8.95564};
    EXPECT_EQ(SidsFormBody(station, "2026-12-12T08:14:05.123Z 00FF"),
              "noradID=99999&source=DL1ABC%2Fp&timestamp=2026-12-12T08%3A14%3A05.123Z&frame=00FF"
              "&locator=longLat&longitude=8.95564W&latitude=49.73145N");

    const HttpRequest request = SidsForwarder(station).request("2026-12-12T08:14:05.123Z 00FF");
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, station.url);
    EXPECT_EQ(request.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(request.body, SidsFormBody(station, "2026-12-12T08:14:05.123Z 00FF"));
    EXPECT_EQ(SidsForwarder(station).name, "sids");
}

TEST(ForwarderVerdict, OnlyAnItemsOwnFaultSetsItAsideAPauseOrAWrongConfigurationHoldsEveryItem)
{
    struct Case {
        int status;
        Verdict verdict;
    };
    // 2xx is Accepted. 400, 413, 422 and 301 are Rejected, so only that item is set aside. 408 and
    // 429 are TryLater, every other 4xx is Refusing, and 5xx or 0 is Retry, all of which hold
    // every item. 301 here is Rejected, while JudgeSatnogsDbStatus gives Fail for it.
    for (const Case& c : {Case{200, Verdict::Accepted}, Case{201, Verdict::Accepted}, Case{204, Verdict::Accepted},
                          Case{299, Verdict::Accepted}, Case{400, Verdict::Rejected}, Case{413, Verdict::Rejected},
                          Case{422, Verdict::Rejected}, Case{301, Verdict::Rejected}, Case{408, Verdict::TryLater},
                          Case{429, Verdict::TryLater}, Case{401, Verdict::Refusing}, Case{403, Verdict::Refusing},
                          Case{404, Verdict::Refusing}, Case{405, Verdict::Refusing}, Case{418, Verdict::Refusing},
                          Case{499, Verdict::Refusing}, Case{500, Verdict::Retry}, Case{503, Verdict::Retry},
                          Case{0, Verdict::Retry}}) {
        EXPECT_EQ(Forwarder::DefaultVerdict(c.status), c.verdict) << c.status;
    }
}

}  // namespace
}  // namespace orva::test
