/*
 * Holds the records in a RecordStore, the number of the record shown, the marked and chosen
 * fields, the limits and the pending alarms, and reports each change through a signal. Every
 * append goes through AppendNow, which fills the store and moves shown_: a load shows record 1,
 * and live records are followed when the operator is on the newest. BeginLoad and EndLoad bracket
 * a load; live records arriving between them wait in heldBack_ and are appended after LoadEnded.
 * Go-to and limit stepping move through Show and answer with GoTo messages.
 */
#include "ui/telemetry_model.h"

#include <algorithm>

#include "decoder/field_table.h"
#include "decoder/record_search.h"

namespace orva::ui {

TelemetryModel::TelemetryModel(std::int32_t capacity, QObject* parent) : QObject(parent), store_(capacity) {}

void TelemetryModel::Reset()
{
    store_.ResetCount();
    shown_ = 0;
    emit RecordsReset();
}

void TelemetryModel::Append(std::span<const TelemetryRecord> records, Origin origin)
{
    // Live records are held back only between BeginLoad and EndLoad; load records always go
    // straight in.
    if (loading_ && origin == Origin::Live) {
        heldBack_.insert(heldBack_.end(), records.begin(), records.end());
        return;
    }
    AppendNow(records.size(), origin, [&] {
        for (const TelemetryRecord& record : records)
            *store_.AppendSlot() = record;
    });
}

void TelemetryModel::Append(std::vector<TelemetryRecord>&& records, Origin origin)
{
    if (loading_ && origin == Origin::Live) {
        heldBack_.insert(heldBack_.end(), std::make_move_iterator(records.begin()),
                         std::make_move_iterator(records.end()));
        return;
    }
    AppendNow(records.size(), origin, [&] {
        for (TelemetryRecord& record : records)
            *store_.AppendSlot() = std::move(record);
    });
}

void TelemetryModel::EndLoad()
{
    loading_ = false;
    // LoadEnded goes out before the held records, so listeners see the load complete first.
    emit LoadEnded();
    if (heldBack_.empty())
        return;
    // The moved-from vector is cleared to leave it surely empty; with loading_ now false, the
    // Append below stores the records instead of holding them again.
    std::vector<TelemetryRecord> held = std::move(heldBack_);
    heldBack_.clear();
    Append(std::move(held), Origin::Live);
}

void TelemetryModel::AppendNow(std::size_t count, Origin origin, const std::function<void()>& fill)
{
    // Nothing appended means no signal and no change to the record shown.
    if (count == 0)
        return;
    const std::int32_t countBefore = store_.recordCount();
    const std::int64_t droppedBefore = store_.droppedCount();
    // Someone on the newest record keeps following; someone looking back
    // stays with that record while its number moves down as old ones leave.
    const bool following = shown_ >= countBefore;
    fill();
    // `left` is how many old records the fill pushed out; if the store holds 1000 after 5 were
    // appended, `first` is 996, and when more were appended than it holds, `first` stays at 1.
    const std::int64_t left = store_.droppedCount() - droppedBefore;
    const int first = static_cast<int>(
        std::max<std::int64_t>(1, store_.recordCount() - static_cast<std::int64_t>(count) + 1));
    if (origin == Origin::Load)
        shown_ = 1;  // a load is read from its first record
    else if (following)
        shown_ = store_.recordCount();
    else
        shown_ = static_cast<int>(std::max<std::int64_t>(1, shown_ - left));
    emit RecordsAppended(first, left, origin);
    // Only live appends announce the new record shown; after a load, listeners read shown()
    // themselves.
    if (origin == Origin::Live)
        emit ShownChanged(shown_);
}

void TelemetryModel::Show(int n)
{
    // Show(0) with 10 records shows 1, Show(99) shows 10; an empty store always shows 0.
    shown_ = store_.recordCount() == 0 ? 0 : std::clamp(n, 1, static_cast<int>(store_.recordCount()));
    emit ShownChanged(shown_);
}

void TelemetryModel::GoTo(const QString& text)
{
    const std::int32_t count = store_.recordCount();
    // A match is tried first; only a failed search is explained, by an empty store, a number out
    // of range, or text that is neither form.
    if (const auto n = FindRecord(store_, text.toStdString(), shown_)) {
        Show(*n);
        Say(false, QString("#%1: %2").arg(*n).arg(QString::fromStdString(store_.slot(*n).rxTimestamp)));
    } else if (count == 0) {
        Say(true, "there are no records to go to");
    } else if (const auto number = RecordNumberIn(text.toStdString())) {
        // With 250 records, "0" gives "0 is before the first record (1-250)".
        Say(true,
            QString("%1 is %2 (1-%3)")
                .arg(text, *number < 1 ? "before the first record" : "beyond the last record")
                .arg(count));
    } else {
        Say(true, "\"" + text + "\" is neither a record number nor a time (YYYY-MM-DD HH:MM[:SS], or HH:MM[:SS])");
    }
}

void TelemetryModel::StepBeyondLimit(int direction)
{
    if (!limits_.any())
        return;
    // The search starts next to the record shown and stops at record 1 or the last; from record 10
    // with -1 it checks 9 down to 1.
    for (int n = shown_ + direction; n >= 1 && n <= store_.recordCount(); n += direction)
        if (limits_.Worst(store_.slot(n)) != LimitLevel::Within) {
            Show(n);
            return;
        }
    Say(false,
        QString(direction > 0 ? "no record beyond a limit after record %1"
                              : "no record beyond a limit before record %1")
            .arg(shown_));
}

void TelemetryModel::ChooseField(int k, bool group)
{
    // A field outside the table is ignored without a signal.
    if (k < 0 || k >= kFieldCount)
        return;
    chosenField_ = k;
    MarkField(k);
    emit FieldChosen(k, group);
}

void TelemetryModel::MarkField(int k)
{
    selectedField_ = k;
    emit SelectedFieldChanged(k);
}

int TelemetryModel::MarkFieldForLoad()
{
    // The first load without a choice makes field 1 the choice, so later loads chart it too.
    chosenField_ = chosenField_.value_or(1);
    MarkField(*chosenField_);
    return *chosenField_;
}

void TelemetryModel::SetLimits(const Limits& limits)
{
    limits_ = limits;
    emit LimitsChanged();
}

std::optional<QString> TelemetryModel::RedLimitReport() const
{
    if (!limits_.any())
        return std::nullopt;
    int red = 0;
    // Each record at red adds one, counted over every record in the store.
    for (int n = 1; n <= store_.recordCount(); ++n)
        red += limits_.Worst(store_.slot(n)) == LimitLevel::Red;
    return QString("%1 of %2 records are beyond a red limit").arg(red).arg(store_.recordCount());
}

void TelemetryModel::AcknowledgeShownAlarm()
{
    pending_.AcknowledgeShown();
    emit AlarmsChanged();
}

void TelemetryModel::AcknowledgeAllAlarms()
{
    pending_.AcknowledgeAll();
    emit AlarmsChanged();
}

void TelemetryModel::Raise(const AlarmEvent& event)
{
    // Every event is announced; only those that are not a return to normal wait to be
    // acknowledged.
    emit AlarmRaised(event);
    // A return to normal is news, not a reason to call the operator.
    if (event.state == AlarmState::Normal)
        return;
    pending_.Add(event);
    emit AlarmsChanged();
}

void TelemetryModel::Say(bool error, const QString& text)
{
    // The path stays empty, so no part of the text is ever shortened.
    emit Message({StatusMessage::Kind::GoTo, error, text, {}});
}

}  // namespace orva::ui
