#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "decoder/alarm_watch.h"
#include "decoder/limits.h"
#include "decoder/record_store.h"
#include "ui/pending_alarms.h"
#include "ui/status_message.h"

namespace orva::ui {

// What the window shows, without a widget: the newest records, the one on
// display, the charted field or group, the limits and the alarms nobody has
// acknowledged yet. Widgets ask it and listen; it says what changed.
class TelemetryModel final : public QObject {
    Q_OBJECT
public:
    // Records of a file load are shown from the first; live records are followed.
    enum class Origin { Load, Live };

    // A smaller store lets a test reach the full store in a few records.
    explicit TelemetryModel(std::int32_t capacity = RecordStore::kCapacity, QObject* parent = nullptr);

    const RecordStore& records() const { return store_; }
    // Before a load: no records, none shown.
    void Reset();
    // Records in the order received; a full store lets its oldest go.
    // During a load, live records wait and follow the load's records.
    void Append(std::span<const TelemetryRecord> records, Origin origin);
    void Append(const TelemetryRecord& record, Origin origin) { Append(std::span(&record, 1), origin); }
    // The same, taking the records' texts rather than copying them: a load
    // hands over 50,000 of them.
    void Append(std::vector<TelemetryRecord>&& records, Origin origin);
    void BeginLoad() { loading_ = true; }
    // The live records that came during the load join now.
    void EndLoad();
    bool loading() const { return loading_; }

    // The record on display, 1 to the count; 0 without records.
    int shown() const { return shown_; }
    void Show(int n);
    // A record number, or a UTC time (the nearest record), as typed in the
    // go-to box; says where it went or why it could not.
    void GoTo(const QString& text);
    // The next (+1) or previous (-1) record beyond a yellow or red limit;
    // at either end the record stays and the model says so.
    void StepBeyondLimit(int direction);

    // The field marked on the grid, and the field the next load charts:
    // the operator's once there is one.
    int selectedField() const { return selectedField_; }
    std::optional<int> chosenField() const { return chosenField_; }
    // The operator's field; `group` also charts the fields that go with it.
    void ChooseField(int k, bool group = false);
    // Marks `k` without making it the operator's choice.
    void MarkField(int k);
    // The field a load charts, marked: the operator's, field 1 the first
    // time, which then stays the choice.
    int MarkFieldForLoad();

    const Limits& limits() const { return limits_; }
    // Null without limits, as the views take them.
    const Limits* activeLimits() const { return limits_.any() ? &limits_ : nullptr; }
    void SetLimits(const Limits& limits);
    // "N of M records are beyond a red limit", with limits.
    std::optional<QString> RedLimitReport() const;

    const PendingAlarms& pendingAlarms() const { return pending_; }
    // An alarm the live station raised (a limit crossed, a silent link):
    // said, and unless it is a return to normal, waiting until acknowledged.
    void Raise(const AlarmEvent& event);
    void AcknowledgeShownAlarm();
    void AcknowledgeAllAlarms();

signals:
    void RecordsReset();
    // The load's records are all in; live ones held back follow.
    void LoadEnded();
    // Records from `first` on are new; `left` older ones were pushed out.
    void RecordsAppended(int first, std::int64_t left, TelemetryModel::Origin origin);
    void ShownChanged(int n);
    // The operator chose field `k`; `group`: with the fields that go with it.
    void FieldChosen(int k, bool group);
    void SelectedFieldChanged(int k);
    void LimitsChanged();
    void AlarmsChanged();
    // Every change of a watched field, returns to normal included.
    void AlarmRaised(const AlarmEvent& event);
    void Message(const StatusMessage& message);

private:
    // `count` records, which `fill` puts into the store.
    void AppendNow(std::size_t count, Origin origin, const std::function<void()>& fill);
    void Say(bool error, const QString& text);

    RecordStore store_;
    int shown_ = 0;
    int selectedField_ = 0;
    std::optional<int> chosenField_;
    Limits limits_;
    PendingAlarms pending_;
    bool loading_ = false;
    std::vector<TelemetryRecord> heldBack_;  // live records that came during a load
};

}  // namespace orva::ui
