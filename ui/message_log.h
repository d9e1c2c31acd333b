#pragma once

#include <QAbstractListModel>
#include <QColor>

#include <chrono>
#include <deque>
#include <optional>
#include <vector>

#include "ui/status_message.h"

namespace orva::ui {

// Every message the operator was given, with its UTC time, for the
// Messages tab; and which of them the status line shows. An error stays on
// the status line until the next message of its kind (whatever its outcome),
// so a failed export is not wiped out by the live frames that follow it;
// messages of other kinds that come meanwhile are in the list only.
class MessageLog final : public QAbstractListModel {
    Q_OBJECT
public:
    // The oldest entries go beyond this: a station runs for days.
    static constexpr int kCapacity = 1000;

    struct Entry {
        StatusMessage message;
        std::chrono::system_clock::time_point time;  // of the latest message the entry stands for
        int count = 1;                               // messages collapsed into this entry
    };

    using QAbstractListModel::QAbstractListModel;

    void Add(const StatusMessage& message, std::chrono::system_clock::time_point time);
    // The newest error still standing, else the newest message; nothing before the first.
    const StatusMessage* statusLineMessage() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const Entry& entry(int row) const { return entries_[static_cast<std::size_t>(row)]; }
    // "2026-12-12 09:30:15 UTC  [error] text  (×3)": what the list shows and copies.
    static QString EntryText(const Entry& entry);

private:
    // A live frame's message says the same each time but for its byte
    // count: a run of them (or of any one message) is one entry.
    static bool Collapses(const StatusMessage& previous, const StatusMessage& next);

    std::deque<Entry> entries_;
    std::optional<StatusMessage> newest_;
    std::vector<StatusMessage> standingErrors_;  // at most one per kind, newest last
};

// A red for error texts that reads well on `background`, light or dark.
QColor ErrorColour(const QColor& background);

}  // namespace orva::ui
