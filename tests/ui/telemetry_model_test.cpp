/*
 * Tests the telemetry model without a window. Records from loads or live reception are appended
 * into a store of fixed capacity. The tests watch which record is shown, the signals the model
 * emits, go-to parsing, stepping to records beyond limits, the alarm queue and the field chosen
 * for charts. The helpers build records with only a receive time and a Bus Voltage, and limits on
 * that one field.
 */
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "ui/telemetry_model.h"

namespace orva::test {
namespace {

using ui::TelemetryModel;
using Origin = TelemetryModel::Origin;

// Index of Bus Voltage in a record's values.
constexpr int kBusVoltage = 11;

// Records received a minute apart from 08:00 plus `firstMinute`, with Bus Voltage `busVoltages[i]`.
std::vector<TelemetryRecord> Records(const std::vector<double>& busVoltages, int firstMinute = 0)
{
    std::vector<TelemetryRecord> records(busVoltages.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Minutes past 59 roll into the hour: a firstMinute of 100 gives 09:40.
        const int minute = firstMinute + static_cast<int>(i);
        records[i].rxTimestamp = QString("2022-08-18 %1:%2:00.000 UTC")
                                     .arg(8 + minute / 60, 2, 10, QChar('0'))
                                     .arg(minute % 60, 2, 10, QChar('0'))
                                     .toStdString();
        records[i].values[kBusVoltage] = busVoltages[i];
    }
    return records;
}

// `count` records in range, a minute apart.
std::vector<TelemetryRecord> Normal(int count, int firstMinute = 0)
{
    // 8.0 lies inside every BusLimits bound.
    return Records(std::vector<double>(static_cast<std::size_t>(count), 8.0), firstMinute);
}

Limits BusLimits()
{
    Limits limits;
    // Read as red low, yellow low, yellow high, red high: in the step test below, 7.2 is yellow
    // and 6.5 is red.
    limits.fields[kBusVoltage] = {7.0, 7.4, 8.4, 8.6};
    return limits;
}

std::vector<std::string> Times(const RecordStore& store)
{
    std::vector<std::string> times;
    for (int n = 1; n <= store.recordCount(); ++n)
        times.push_back(store.slot(n).rxTimestamp);
    return times;
}

// Text of the StatusMessage carried by the latest Message signal.
QString LastMessage(const QSignalSpy& spy) { return spy.last().at(0).value<ui::StatusMessage>().text; }

TEST(TelemetryModel, ALoadShowsItsFirstRecordAndLiveRecordsAreFollowedFromTheNewest)
{
    TelemetryModel model(5);
    // An empty model shows record 0.
    EXPECT_EQ(model.shown(), 0);
    model.Append(Normal(3), Origin::Load);
    // A load shows its first record.
    EXPECT_EQ(model.shown(), 1);
    model.Show(3);
    model.Append(Normal(1, 3)[0], Origin::Live);
    EXPECT_EQ(model.shown(), 4);  // on the newest, so it follows
    model.Reset();
    EXPECT_EQ(model.shown(), 0);
    EXPECT_EQ(model.records().recordCount(), 0);
}

// The operator on record `shown` of `held` records when `arriving` live
// records come into a store of five.
struct FollowCase {
    int held;
    int shown;
    int arriving;
    int shownAfter;
    std::string timeAfter;  // the record shown then, by its receive time
};

TEST(TelemetryModel, TheShownRecordFollowsTheNewestOrStaysWithTheRecordAsOldOnesLeave)
{
    // In a store of five, {5,4,1} keeps the 08:03 record, now numbered 3 because the oldest left.
    // {5,4,3} moves the same record to number 1. In {5,2,3} the 08:01 record is gone, so the
    // oldest held, 08:03, is shown.
    const std::vector<FollowCase> cases = {
        {3, 3, 1, 4, "2022-08-18 08:03:00.000 UTC"},  // on the newest: follows
        {5, 5, 2, 5, "2022-08-18 08:06:00.000 UTC"},  // on the newest of a full store
        {3, 2, 1, 2, "2022-08-18 08:01:00.000 UTC"},  // looking back, nothing leaves
        {5, 4, 1, 3, "2022-08-18 08:03:00.000 UTC"},  // looking back: the record, one number lower
        {5, 4, 3, 1, "2022-08-18 08:03:00.000 UTC"},
        {5, 2, 3, 1, "2022-08-18 08:03:00.000 UTC"},  // its record left: the oldest held
    };
    for (const FollowCase& c : cases) {
        TelemetryModel model(5);
        model.Append(Normal(c.held), Origin::Live);
        model.Show(c.shown);
        QSignalSpy shown(&model, &TelemetryModel::ShownChanged);
        for (int i = 0; i < c.arriving; ++i)
            model.Append(Normal(1, c.held + i)[0], Origin::Live);
        EXPECT_EQ(model.shown(), c.shownAfter) << c.held << "/" << c.shown << "+" << c.arriving;
        EXPECT_EQ(model.records().slot(model.shown()).rxTimestamp, c.timeAfter) << c.held << "/" << c.shown;
        // There is one ShownChanged per arriving record, even when the number stays the same, as
        // in the 3/2/1 case.
        ASSERT_EQ(shown.count(), c.arriving);
        EXPECT_EQ(shown.last().at(0).toInt(), c.shownAfter);
    }
}

TEST(TelemetryModel, AppendedRecordsSayWhichAreNewAndHowManyLeft)
{
    TelemetryModel model(4);
    QSignalSpy appended(&model, &TelemetryModel::RecordsAppended);
    model.Append(Normal(3), Origin::Load);
    model.Append(Normal(2, 3), Origin::Live);
    ASSERT_EQ(appended.count(), 2);
    EXPECT_EQ(appended.at(0).at(0).toInt(), 1);
    // The second argument counts records dropped from the front: 0 here, and 1 once the fifth
    // arrives in a store of four.
    EXPECT_EQ(appended.at(0).at(1).toLongLong(), 0);
    EXPECT_EQ(appended.at(1).at(0).toInt(), 3);  // records 4 and 5, now 3 and 4
    EXPECT_EQ(appended.at(1).at(1).toLongLong(), 1);
}

TEST(TelemetryModel, LiveRecordsDuringALoadFollowAllOfTheLoadsRecords)
{
    TelemetryModel model;
    model.BeginLoad();
    model.Append(Normal(2), Origin::Load);
    model.Append(Normal(1, 100)[0], Origin::Live);  // in the middle of the load
    model.Append(Normal(2, 2), Origin::Load);
    // The live record is not counted while the load runs.
    EXPECT_EQ(model.records().recordCount(), 4);
    model.EndLoad();
    // At EndLoad the live record is placed after all four loaded records.
    EXPECT_EQ(Times(model.records()),
              (std::vector<std::string>{"2022-08-18 08:00:00.000 UTC", "2022-08-18 08:01:00.000 UTC",
                                        "2022-08-18 08:02:00.000 UTC", "2022-08-18 08:03:00.000 UTC",
                                        "2022-08-18 09:40:00.000 UTC"}));
    EXPECT_FALSE(model.loading());
}

// Records 10 s apart from 2022-08-18 08:00:00, as a station receives them.
std::vector<TelemetryRecord> TenSecondsApart(int count)
{
    // Index i gives minute i/6 and second i%6*10, so record n falls at (n-1)*10 s and record 25 at
    // 08:04:00.
    std::vector<TelemetryRecord> records(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        records[static_cast<std::size_t>(i)].rxTimestamp = QString("2022-08-18 08:%1:%2.000 UTC")
                                                               .arg(i / 6, 2, 10, QChar('0'))
                                                               .arg(i % 6 * 10, 2, 10, QChar('0'))
                                                               .toStdString();
    return records;
}

struct GoToCase {
    QString text;
    int shownAfter;  // 0: the record shown stays
    QString message;
    bool error;
};

TEST(TelemetryModel, GoToTakesNumbersAndTimesAndSaysWhyNot)
{
    const QString neither = " is neither a record number nor a time (YYYY-MM-DD HH:MM[:SS], or HH:MM[:SS])";
    // A time goes to the nearest record: 08:01:36.250 is 6.25 s after record 10 and 3.75 s before
    // record 11, so it gives 11, and 08:01:31 is nearer 10. Hours may have one digit but minutes
    // need two, so "8:2" fails.
    const std::vector<GoToCase> cases = {
        {"25", 25, "#25: 2022-08-18 08:04:00.000 UTC", false},
        {"#5", 5, "#5: 2022-08-18 08:00:40.000 UTC", false},
        {"2022-08-18 08:01:31", 10, "#10: 2022-08-18 08:01:30.000 UTC", false},
        {"2022-08-18T08:01:31Z", 10, "#10: 2022-08-18 08:01:30.000 UTC", false},  // as JSON Lines writes times
        {"2022-08-18T08:01:36.250Z", 11, "#11: 2022-08-18 08:01:40.000 UTC", false},
        {"2022-08-18T08:01:41", 11, "#11: 2022-08-18 08:01:40.000 UTC", false},
        {"08:02", 13, "#13: 2022-08-18 08:02:00.000 UTC", false},  // on the day of the record shown
        {"8:02:10", 14, "#14: 2022-08-18 08:02:10.000 UTC", false},
        {"999", 0, "999 is beyond the last record (1-40)", true},
        {"#41", 0, "#41 is beyond the last record (1-40)", true},
        {"0", 0, "0 is before the first record (1-40)", true},
        {"soon", 0, "\"soon\"" + neither, true},
        {"2022-08-18X08:01:31Z", 0, "\"2022-08-18X08:01:31Z\"" + neither, true},
        {"8:2", 0, "\"8:2\"" + neither, true},
    };
    for (const GoToCase& c : cases) {
        TelemetryModel model;
        // Record 30 is shown before each go-to, so a failed one can be seen to leave it.
        model.Append(TenSecondsApart(40), Origin::Load);
        model.Show(30);
        QSignalSpy messages(&model, &TelemetryModel::Message);
        model.GoTo(c.text);
        EXPECT_EQ(model.shown(), c.shownAfter == 0 ? 30 : c.shownAfter) << c.text.toStdString();
        // Every go-to sends exactly one message, and only the failures are flagged as errors.
        ASSERT_EQ(messages.count(), 1) << c.text.toStdString();
        EXPECT_EQ(LastMessage(messages), c.message);
        EXPECT_EQ(messages.last().at(0).value<ui::StatusMessage>().error, c.error) << c.text.toStdString();
    }
    TelemetryModel empty;
    QSignalSpy messages(&empty, &TelemetryModel::Message);
    // With no records the model says so and still shows 0.
    empty.GoTo("5");
    EXPECT_EQ(LastMessage(messages), "there are no records to go to");
    EXPECT_EQ(empty.shown(), 0);
}

struct StepCase {
    int from;
    int direction;
    int shownAfter;
    QString message;  // empty: none
};

TEST(TelemetryModel, StepsToTheNextOrPreviousRecordBeyondALimitAndStopsAtTheEnds)
{
    // Records 2 (yellow) and 4 (red) are beyond a limit.
    const std::vector<StepCase> cases = {
        {1, +1, 2, ""}, {2, +1, 4, ""}, {4, +1, 4, "no record beyond a limit after record 4"},
        {5, -1, 4, ""}, {3, -1, 2, ""}, {2, -1, 2, "no record beyond a limit before record 2"},
    };
    for (const StepCase& c : cases) {
        TelemetryModel model;
        model.SetLimits(BusLimits());
        model.Append(Records({8.0, 7.2, 8.0, 6.5, 8.0}), Origin::Load);
        model.Show(c.from);
        QSignalSpy messages(&model, &TelemetryModel::Message);
        // Stepping past the last such record in the given direction leaves the shown record and
        // says why, e.g. forward from 4.
        model.StepBeyondLimit(c.direction);
        EXPECT_EQ(model.shown(), c.shownAfter) << c.from << " " << c.direction;
        EXPECT_EQ(messages.isEmpty() ? QString() : LastMessage(messages), c.message) << c.from;
    }
}

TEST(TelemetryModel, WithoutLimitsThereIsNoStepAndNoRedReport)
{
    TelemetryModel model;
    model.Append(Records({8.0, 6.5}), Origin::Load);
    QSignalSpy messages(&model, &TelemetryModel::Message);
    // Without limits the step neither moves nor sends a message.
    model.StepBeyondLimit(+1);
    EXPECT_EQ(model.shown(), 1);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(model.RedLimitReport());
    model.SetLimits(BusLimits());
    // Only 6.5 is below the red 7.0, so 1 of 2.
    EXPECT_EQ(model.RedLimitReport(), "1 of 2 records are beyond a red limit");
}

// Only state and text are set, as in the alarm queue's own test.
AlarmEvent Alarm(AlarmState state, const std::string& text)
{
    AlarmEvent event;
    event.state = state;
    event.text = text;
    return event;
}

TEST(TelemetryModel, AnOlderRedAlarmWaitsInFrontOfANewerYellowOneAndNormalIsOnlySaid)
{
    TelemetryModel model;
    QSignalSpy raised(&model, &TelemetryModel::AlarmRaised);
    QSignalSpy changed(&model, &TelemetryModel::AlarmsChanged);
    model.Raise(Alarm(AlarmState::RedLow, "red"));
    model.Raise(Alarm(AlarmState::Normal, "normal"));
    model.Raise(Alarm(AlarmState::YellowLow, "yellow"));
    // AlarmRaised fires for every alarm, Normal included.
    EXPECT_EQ(raised.count(), 3);  // all said
    EXPECT_EQ(changed.count(), 2);  // the return to normal waits for nobody
    // The red and the yellow wait; Normal is not queued.
    EXPECT_EQ(model.pendingAlarms().size(), 2);
    EXPECT_EQ(model.pendingAlarms().shown()->text, "red");
    model.AcknowledgeShownAlarm();
    EXPECT_EQ(model.pendingAlarms().shown()->text, "yellow");
    model.Raise(Alarm(AlarmState::RedHigh, "red again"));
    // A new red goes ahead of the waiting yellow.
    EXPECT_EQ(model.pendingAlarms().shown()->text, "red again");
    model.AcknowledgeAllAlarms();
    EXPECT_EQ(model.pendingAlarms().shown(), nullptr);
    // The five changes are the two queued raises, one acknowledgement, the new red and
    // acknowledging all.
    EXPECT_EQ(changed.count(), 5);
}

TEST(TelemetryModel, ALoadChartsTheOperatorsFieldOrFieldOneTheFirstTime)
{
    TelemetryModel model;
    // With no field chosen yet, a load charts field 1 and records it as chosen.
    EXPECT_EQ(model.MarkFieldForLoad(), 1);
    EXPECT_EQ(model.chosenField(), 1);
    QSignalSpy chosen(&model, &TelemetryModel::FieldChosen);
    model.ChooseField(kBusVoltage, true);
    ASSERT_EQ(chosen.count(), 1);
    // FieldChosen's second argument carries the true passed to ChooseField.
    EXPECT_TRUE(chosen.at(0).at(1).toBool());
    EXPECT_EQ(model.MarkFieldForLoad(), kBusVoltage);
    // An index that names no field is ignored and sends no signal.
    model.ChooseField(kFieldCount);  // no such field
    EXPECT_EQ(model.selectedField(), kBusVoltage);
    EXPECT_EQ(chosen.count(), 1);
}

}  // namespace
}  // namespace orva::test
