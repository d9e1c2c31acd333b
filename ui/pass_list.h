#pragma once

#include <QTimer>
#include <QWidget>

#include <optional>
#include <vector>

#include "decoder/limits.h"
#include "decoder/passes.h"
#include "decoder/record_store.h"

class QTableWidget;

namespace orva::ui {

class TelemetryModel;

// The "Passes" tab: one row per pass of the model's records (start, end,
// duration, frames, and with limits the records beyond yellow and red).
// A load or new limits find the passes again; live frames only mark the
// list stale: it is found again at most once a second while on show, or
// when it is next shown, so a frame costs nothing here while the operator
// looks at the telemetry.
class PassList final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRefreshMilliseconds = 1000;

    explicit PassList(const TelemetryModel& model, QWidget* parent = nullptr);

    // The passes of the records held now.
    void Update();
    // Records came or went: the list is found again soon.
    void MarkStale();

    const std::vector<Pass>& passes() const { return passes_; }
    // The pass whose row is selected, in the store's record numbers now.
    std::optional<Pass> selectedPass();
    QTableWidget& table() const { return *table_; }

signals:
    // The operator clicked the pass's row.
    void PassChosen(const Pass& pass);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Fill();
    std::optional<std::size_t> SelectedRow() const;

    const RecordStore& store_;
    const Limits* limits_ = nullptr;
    QTableWidget* table_;
    QTimer refresh_;
    std::vector<Pass> passes_;
    bool stale_ = false;
};

}  // namespace orva::ui
