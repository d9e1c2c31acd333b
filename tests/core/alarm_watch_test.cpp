/*
 * Checks AlarmWatch, which is built from limits and a persistence count. For each record given to
 * Watch with its time, it returns one event per field whose limit state has changed and held for
 * that many records in a row, and state(field) gives the state now. SilenceWatch raises one SILENT
 * event once no frame has come for its interval, and a HEARD event at the next frame. Events carry
 * the state, the formatted time and value, the unit and the limit crossed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "decoder/alarm_watch.h"

namespace orva {
namespace {

using namespace std::chrono;

constexpr int kBus = 11;  // Bus Voltage, V
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Milliseconds are set so the ISO text must show them, as ".123Z".
const UtcMilliseconds kStart = sys_days{year{2026} / 12 / 12} + hours{8} + minutes{14} + seconds{5} + milliseconds{123};

Limits BusLimits()
{
    Limits limits;
    // In order: red low, yellow low, yellow high, red high.
    limits.fields[kBus] = {7.0, 7.4, 8.4, 8.6};
    return limits;
}

TelemetryRecord WithBus(double volts)
{
    TelemetryRecord record;
    record.values[kBus] = volts;
    return record;
}

struct Step {
    double volts;
    const char* event;  // the state the record makes an event of; nullptr for none
    // The limit text the event must name; empty for NORMAL.
    const char* limit = "";
};

struct Records {
    const char* name;
    // How many records in a row a new state must hold before it is told.
    int persist;
    std::vector<Step> steps;
};

// Record i comes at kStart + i seconds; an event has that record's time and value.
TEST(AlarmWatch, StatesChangeOnlyWhenTheyHoldForThePersistence)
{
    // A value on a limit is not past it: 7.0 on the red low is only yellow low, and 8.6 only
    // yellow high. With persistence 3, red low then red high are separate states, so the count
    // starts again. A record with no number neither changes the state nor counts: 6.9, 6.9, NaN,
    // then three more of 6.9 raise RED_LOW only at the sixth.
    const std::vector<Records> runs = {
        {"yellow then red and back, low side",
         1,
         {{8.0, nullptr},
          {7.3, "YELLOW_LOW", "7.4"},
          {7.1, nullptr},
          {6.9, "RED_LOW", "7"},
          {6.5, nullptr},
          {7.2, "YELLOW_LOW", "7.4"},
          {8.0, "NORMAL"},
          {8.1, nullptr}}},
        {"yellow then red and back, high side",
         1,
         {{8.5, "YELLOW_HIGH", "8.4"}, {8.7, "RED_HIGH", "8.6"}, {8.5, "YELLOW_HIGH", "8.4"}, {8.0, "NORMAL"}}},
        {"from red low straight to red high and back",
         1,
         {{6.0, "RED_LOW", "7"}, {9.0, "RED_HIGH", "8.6"}, {8.0, "NORMAL"}}},
        {"a value on a limit is not beyond it",
         1,
         {{7.0, "YELLOW_LOW", "7.4"}, {7.4, "NORMAL"}, {8.4, nullptr}, {8.6, "YELLOW_HIGH", "8.4"}}},
        {"persistence 3: a flicker raises nothing",
         3,
         {{6.9, nullptr},
          {8.0, nullptr},
          {6.9, nullptr},
          {6.9, nullptr},
          {7.2, nullptr},
          {6.9, nullptr},
          {8.0, nullptr},
          {8.0, nullptr}}},
        {"persistence 3: red for three records, back for three",
         3,
         {{6.9, nullptr},
          {6.8, nullptr},
          {6.7, "RED_LOW", "7"},
          {6.5, nullptr},
          {8.0, nullptr},
          {8.1, nullptr},
          {6.9, nullptr},
          {8.0, nullptr},
          {8.1, nullptr},
          {8.2, "NORMAL"}}},
        {"persistence 3: red low then red high in a row is no run",
         3,
         {{6.9, nullptr}, {6.9, nullptr}, {9.0, nullptr}, {9.0, nullptr}, {9.0, "RED_HIGH", "8.6"}}},
        {"no number: the state stays and a run is broken",
         1,
         {{6.9, "RED_LOW", "7"}, {kNaN, nullptr}, {6.9, nullptr}, {kNaN, nullptr}, {8.0, "NORMAL"}}},
        {"no number in a run of three",
         3,
         {{6.9, nullptr}, {6.9, nullptr}, {kNaN, nullptr}, {6.9, nullptr}, {6.9, nullptr}, {6.9, "RED_LOW", "7"}}},
        {"a value that is infinite is beyond the limit", 1, {{-INFINITY, "RED_LOW", "7"}, {8.0, "NORMAL"}}},
    };
    for (const Records& run : runs) {
        SCOPED_TRACE(run.name);
        // Each run gets a fresh watch, so no state carries over between runs.
        AlarmWatch watch(BusLimits(), run.persist);
        for (std::size_t i = 0; i < run.steps.size(); ++i) {
            const Step& step = run.steps[i];
            const UtcMilliseconds time = kStart + seconds{i};
            const std::vector<AlarmEvent> events = watch.Watch(WithBus(step.volts), time);
            if (!step.event) {
                EXPECT_TRUE(events.empty()) << "record " << i << ": " << (events.empty() ? "" : events[0].text);
                continue;
            }
            ASSERT_EQ(events.size(), 1u) << "record " << i;
            const AlarmEvent& event = events[0];
            EXPECT_EQ(AlarmStateName(event.state), step.event) << "record " << i;
            EXPECT_EQ(event.limit, step.limit) << "record " << i;
            EXPECT_EQ(event.time, FormatIsoUtc(time)) << "record " << i;
            EXPECT_EQ(watch.state(kBus), event.state) << "record " << i;
            // The value text must read back as the volts rounded to four decimals; an infinite
            // value must read back as infinity.
            EXPECT_EQ(std::stod(event.value), std::round(step.volts * 1e4) / 1e4) << "record " << i;
        }
    }
}

TEST(AlarmWatch, AnEventSaysFieldValueUnitStateAndLimit)
{
    AlarmWatch watch(BusLimits(), 1);
    const std::vector<AlarmEvent> red = watch.Watch(WithBus(6.9012), kStart);
    ASSERT_EQ(red.size(), 1u);
    // 7.0 is told as "7" and 8.25 below as "8.25", with no trailing zeros.
    EXPECT_EQ(red[0].text, "ALARM 2026-12-12T08:14:05.123Z Bus Voltage 6.9012 V RED_LOW (red low 7)");
    EXPECT_EQ(red[0].field, "Bus Voltage");
    EXPECT_EQ(red[0].value, "6.9012");
    EXPECT_EQ(red[0].unit, "V");
    EXPECT_EQ(red[0].limit, "7");
    EXPECT_EQ(red[0].time, "2026-12-12T08:14:05.123Z");

    const std::vector<AlarmEvent> back = watch.Watch(WithBus(8.25), kStart + seconds{40});
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].text, "ALARM 2026-12-12T08:14:45.123Z Bus Voltage 8.25 V NORMAL (within limits)");
    EXPECT_EQ(back[0].state, AlarmState::Normal);
    EXPECT_EQ(back[0].limit, "");
}

TEST(AlarmWatch, FieldsWithoutLimitsNeverRaiseAndEventsComeInFieldOrder)
{
    TelemetryRecord wild;
    for (double& value : wild.values)
        value = -1e9;
    // With no limits set, even -1e9 in every field raises nothing.
    EXPECT_TRUE(AlarmWatch(Limits{}, 1).Watch(wild, kStart).empty());

    Limits limits = BusLimits();
    limits.fields[3] = {std::nullopt, std::nullopt, 50.0, 60.0};  // high limits only: -1e9 is normal
    limits.fields[40] = {-20.0, -10.0, std::nullopt, std::nullopt};
    AlarmWatch watch(limits, 1);
    const std::vector<AlarmEvent> events = watch.Watch(wild, kStart);
    // Events come in field order, so field 11 comes before field 40.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].field, "Bus Voltage");
    EXPECT_EQ(events[1].state, AlarmState::RedLow);
    EXPECT_EQ(events[1].limit, "-20");
    EXPECT_EQ(watch.state(3), AlarmState::Normal);
    EXPECT_EQ(watch.state(0), AlarmState::Normal);
}

TEST(SilenceWatch, SilentOnceAfterTheSilenceHeardAtTheNextFrame)
{
    // Start marks the time of the last frame; the silence counts 30 minutes from it.
    SilenceWatch watch(minutes{30});
    watch.Start(kStart);
    EXPECT_EQ(watch.dueAt(), kStart + minutes{30});
    EXPECT_FALSE(watch.Check(kStart + minutes{30} - milliseconds{1}));

    // Exactly at the due time counts as silent.
    const auto silent = watch.Check(kStart + minutes{30});
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->state, AlarmState::Silent);
    EXPECT_EQ(silent->time, "2026-12-12T08:44:05.123Z");
    EXPECT_EQ(silent->text, "ALARM 2026-12-12T08:44:05.123Z SILENT (no frame since 2026-12-12T08:14:05.123Z)");
    // A silence names no field, so its field, value, unit and limit are all empty.
    EXPECT_EQ(silent->field + silent->value + silent->unit + silent->limit, "");
    EXPECT_FALSE(watch.Check(kStart + hours{5}));  // said once

    // The first frame after a silence gives HEARD at that frame's time.
    const auto heard = watch.Heard(kStart + hours{6});
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->state, AlarmState::Heard);
    EXPECT_EQ(heard->time, "2026-12-12T14:14:05.123Z");
    EXPECT_EQ(heard->limit, "");
    EXPECT_FALSE(watch.Heard(kStart + hours{6} + seconds{10}));  // frames as usual

    // The silence counts from the last frame.
    EXPECT_FALSE(watch.Check(kStart + hours{6} + seconds{10} + minutes{30} - milliseconds{1}));
    EXPECT_TRUE(watch.Check(kStart + hours{6} + seconds{10} + minutes{30}));
}

TEST(AlarmWatch, StateNamesForPrograms)
{
    const std::vector<std::pair<AlarmState, const char*>> names = {
        {AlarmState::Normal, "NORMAL"},  {AlarmState::YellowLow, "YELLOW_LOW"}, {AlarmState::YellowHigh, "YELLOW_HIGH"},
        {AlarmState::RedLow, "RED_LOW"}, {AlarmState::RedHigh, "RED_HIGH"},     {AlarmState::Silent, "SILENT"},
        {AlarmState::Heard, "HEARD"},
    };
    // Each state has a fixed upper-case name.
    for (const auto& [state, name] : names)
        EXPECT_EQ(AlarmStateName(state), name);
}

}  // namespace
}  // namespace orva
