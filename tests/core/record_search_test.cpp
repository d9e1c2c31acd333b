/*
 * Tests how typed text becomes times and record numbers. ParseUtcTime and ParseTimeOfDay accept
 * only zero-padded forms with nothing after them. FindRecord turns a number or a time into the
 * record nearest it in a RecordStore, and RecordNumberIn reads a number whether or not such a
 * record exists. The FindRecord stores are filled through AppendSlot with only a receive time set,
 * so the nearest record is picked by those times alone. A time of day typed without a date is
 * taken on the day of the record passed as shown.
 */
#include <gtest/gtest.h>

#include "decoder/record_search.h"
#include "timebase/timestamp_text.h"

namespace orva {
namespace {

using namespace std::chrono;

TEST(ParseUtcTime, TheFormsOperatorsType)
{
    // Midnight UTC of the test day; each expected time adds hours, minutes, seconds and
    // milliseconds to it.
    const UtcMilliseconds day{sys_days{year{2026} / 12 / 12}};
    struct Case {
        std::string text;
        std::optional<UtcMilliseconds> time;
    };
    // The rejected cases set the rules: a two-digit hour, a real calendar day, an hour below 24,
    // and no trailing space or zone word. ".25" reads as 250 ms, so fraction digits count tenths,
    // hundredths and thousandths.
    const std::vector<Case> cases = {
        {"2026-12-12", day},
        {"2026-12-12 09:52", day + hours{9} + minutes{52}},
        {"2026-12-12 09:52:05", day + hours{9} + minutes{52} + seconds{5}},
        {"2026-12-12 09:52:05.25", day + hours{9} + minutes{52} + seconds{5} + milliseconds{250}},
        {"2026-12-12 09:52:05 UTC", std::nullopt},  // only a receive time may go on
        {"2026-02-30", std::nullopt},
        {"2026-12-12 24:00", std::nullopt},
        {"2026-12-12 9:52", std::nullopt},
        {"2026-12-12 09:52 ", std::nullopt},
        {"12/12/2026", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseUtcTime(c.text), c.time) << c.text;
    // ParseTimeOfDay gives a duration since midnight, and trailing text makes it fail just as it
    // does for ParseUtcTime.
    EXPECT_EQ(ParseTimeOfDay("09:52"), hours{9} + minutes{52});
    EXPECT_EQ(ParseTimeOfDay("09:52:05"), hours{9} + minutes{52} + seconds{5});
    EXPECT_EQ(ParseTimeOfDay("09:52:05 x"), std::nullopt);
}

// Add appends a slot and sets only its receive time, so the records differ in nothing but their
// times.
class FindRecordTest : public ::testing::Test {
protected:
    void Add(const std::string& time) { store.AppendSlot()->rxTimestamp = time; }
    RecordStore store;
};

TEST_F(FindRecordTest, NumbersAndTimesNameTheNearestRecord)
{
    Add("2026-12-12 08:14:05.000 UTC");
    Add("2026-12-12 08:14:15.000 UTC");
    Add("2026-12-12 09:49:05.000 UTC");
    Add("2026-12-13 08:00:00");  // a SatNOGS time of the next day
    struct Case {
        std::string text;
        std::int32_t shown;
        std::optional<std::int32_t> record;
    };
    // "08:14:11" is 6 s after record 1 and 4 s before record 2, so it names 2. "08:14:10" is 5 s
    // from each, and the tie goes to the lower number. Numbers outside 1..4 give nullopt rather
    // than the nearest end. "08:14" with record 4 shown is read on record 4's later day.
    // FindRecord takes a one-digit hour and the T-and-Z form, unlike ParseUtcTime. A
    // space-separated time ending in Z still fails.
    const std::vector<Case> cases = {
        {"3", 1, 3},
        {"#4", 1, 4},
        {"0", 1, std::nullopt},
        {"5", 1, std::nullopt},
        {"2026-12-12 08:14:11", 1, 2},
        {"2026-12-12 08:14:10", 1, 1},  // halfway: the first
        {"2026-12-12 09:30", 1, 3},
        {"2026-12-20", 1, 4},
        {"08:14", 1, 1},  // on the day of the record shown
        {"08:14", 4, 4},
        {"23:59:59", 1, 4},
        {"8:14", 1, 1},  // a one-digit hour
        {"9:49:04", 1, 3},
        {"2026-12-12T08:14:11Z", 1, 2},  // as JSON Lines writes times
        {"2026-12-12T08:14:14.500Z", 1, 2},
        {"2026-12-12T09:30", 1, 3},
        {"2026-12-12T", 1, std::nullopt},
        {"2026-12-12 08:14:11Z", 1, std::nullopt},
        {"8:1", 1, std::nullopt},
        {"yesterday", 1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindRecord(store, c.text, c.shown), c.record) << c.text;
}

// Only records whose times can be read are ever the nearest: with none,
// nothing is.
TEST(FindRecord, TimesThatCannotBeReadAreNeverTheNearestNorIsAnyRecordWithoutRecords)
{
    // Only the third time can be read, because a one-digit hour and hour 25 are rejected. That
    // makes record 3 the only candidate for nearest.
    const std::vector<std::string> mostlyUnreadable = {
        "2026-12-12 8:14:40",  // one-digit hour: not midnight
        "2026-12-12 25:14:30",
        "2026-12-12 08:14:15.5",
    };
    struct Case {
        const char* name;
        std::vector<std::string> times;
        std::string text;
        std::int32_t shown;
        std::optional<std::int32_t> record;
    };
    // With record 1 shown, "00:00" has no day to attach to, since record 1's time cannot be read.
    // With record 3 shown, it takes record 3's day and lands nearest record 3.
    const std::vector<Case> cases = {
        {"the one readable time", mostlyUnreadable, "2026-12-12 00:00", 1, 3},
        {"the shown record has no day to go by", mostlyUnreadable, "00:00", 1, std::nullopt},
        {"the day of the readable record shown", mostlyUnreadable, "00:00", 3, 3},
        {"a number without records", {}, "1", 1, std::nullopt},
        {"a time without records", {}, "08:14", 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordStore store;
        for (const std::string& time : c.times)
            store.AppendSlot()->rxTimestamp = time;
        EXPECT_EQ(FindRecord(store, c.text, c.shown), c.record);
    }
}

TEST(RecordNumberIn, NumbersWhetherOrNotThereIsSuchARecord)
{
    // Any whole number is returned, sign included, even zero and values beyond 32 bits. Only text
    // that is not a number gives nullopt; FindRecord is what rejects 0.
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"999", 999},
        {"#41", 41},
        {"0", 0},
        {"-3", -3},
        {"99999999999", 99999999999},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"12a", std::nullopt},
        {"08:14", std::nullopt},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(RecordNumberIn(text), number) << text;
}

}  // namespace
}  // namespace orva
