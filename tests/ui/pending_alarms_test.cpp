/*
 * Checks the queue of alarms waiting for acknowledgement. Events are added in arrival order and
 * taken off one at a time through shown() and AcknowledgeShown(). The parameterised cases fix the
 * order in which they are presented. A separate test checks the per-severity counts of those
 * waiting besides the shown one, and the effect of acknowledging one or all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/pending_alarms.h"

namespace orva::test {
namespace {

using ui::PendingAlarms;

// Only state and text are set; the ordering checks depend on nothing else.
AlarmEvent Alarm(AlarmState state, const std::string& name)
{
    AlarmEvent event;
    event.state = state;
    event.text = name;
    return event;
}

// The texts in the order the banner shows them, acknowledging one at a time.
std::vector<std::string> ShownInTurn(PendingAlarms pending)
{
    std::vector<std::string> order;
    // The queue is taken by value, so this drains a copy; the loop stops when shown() returns
    // null, which an empty queue gives at once.
    while (const AlarmEvent* shown = pending.shown()) {
        order.push_back(shown->text);
        pending.AcknowledgeShown();
    }
    return order;
}

struct OrderCase {
    const char* name;
    std::vector<AlarmEvent> arrivals;
    std::vector<std::string> shown;
};

class PendingAlarmsOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(PendingAlarmsOrderTest, MostSevereFirstAndOldestFirstWithinASeverity)
{
    PendingAlarms pending;
    for (const AlarmEvent& event : GetParam().arrivals)
        pending.Add(event);
    EXPECT_EQ(ShownInTurn(pending), GetParam().shown);
}

using S = AlarmState;
// YellowThenRed puts a later red ahead of an earlier yellow; Silent and Heard come after every
// yellow, in arrival order. Gtest needs each case name to be made only of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Arrivals, PendingAlarmsOrderTest,
    ::testing::Values(
        OrderCase{"RedThenYellow", {Alarm(S::RedHigh, "red"), Alarm(S::YellowHigh, "yellow")}, {"red", "yellow"}},
        OrderCase{"YellowThenRed", {Alarm(S::YellowLow, "yellow"), Alarm(S::RedLow, "red")}, {"red", "yellow"}},
        OrderCase{"OldestRedFirst",
                  {Alarm(S::RedLow, "red 1"), Alarm(S::YellowLow, "yellow 1"), Alarm(S::RedHigh, "red 2"),
                   Alarm(S::YellowHigh, "yellow 2")},
                  {"red 1", "red 2", "yellow 1", "yellow 2"}},
        OrderCase{"TheRestAfterYellow",
                  {Alarm(S::Silent, "silent"), Alarm(S::YellowHigh, "yellow"), Alarm(S::Heard, "heard"),
                   Alarm(S::RedHigh, "red")},
                  {"red", "yellow", "silent", "heard"}},
        OrderCase{"None", {}, {}}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(PendingAlarmsTest, CountsTheAlarmsBesidesTheOneShownBySeverity)
{
    PendingAlarms pending;
    EXPECT_EQ(pending.waitingBesidesShown(), PendingAlarms::Waiting{});
    for (const AlarmEvent& event : {Alarm(S::YellowLow, "y1"), Alarm(S::RedLow, "r1"), Alarm(S::RedHigh, "r2"),
                                    Alarm(S::YellowHigh, "y2"), Alarm(S::Silent, "s")})
        pending.Add(event);
    ASSERT_NE(pending.shown(), nullptr);
    EXPECT_EQ(pending.shown()->text, "r1");
    // r1 is shown as the oldest red; waiting besides it are r2, then y1 and y2, then s, counted
    // here as 1, 2 and 1.
    EXPECT_EQ(pending.waitingBesidesShown(), (PendingAlarms::Waiting{1, 2, 1}));
    pending.AcknowledgeShown();
    // With r1 acknowledged, r2 is shown and no longer counted as waiting, while size() still
    // counts it: 4 left.
    EXPECT_EQ(pending.waitingBesidesShown(), (PendingAlarms::Waiting{0, 2, 1}));
    EXPECT_EQ(pending.size(), 4);
    pending.AcknowledgeAll();
    EXPECT_EQ(pending.shown(), nullptr);
    EXPECT_EQ(pending.size(), 0);
}

}  // namespace
}  // namespace orva::test
