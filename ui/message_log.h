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
// Messages tab; and what the status line shows. It shows the newest message,
// but a live frame's news waits until the message before it (an export's
// result, say) has stood for kHold. An error stands until the next message
// of its kind, whatever its outcome: while a message of another kind is
// shown, the newest standing error is shown beside it.
class MessageLog final : public QAbstractListModel {
    Q_OBJECT
public:
    // The oldest entries go beyond this: a station runs for days.
    static constexpr int kCapacity = 1000;
    // How long an operator's result stays before live frames' news replaces it.
    static constexpr std::chrono::seconds kHold{10};

    struct Entry {
        StatusMessage message;
        std::chrono::system_clock::time_point time;  // of the latest message the entry stands for
        int count = 1;  // messages collapsed into this entry
    };

    using QAbstractListModel::QAbstractListModel;

    void Add(const StatusMessage& message, std::chrono::system_clock::time_point time);
    // The message the status line shows; nothing before the first.
    const StatusMessage* statusLineMessage() const { return shown_ ? &*shown_ : nullptr; }
    // The newest error still standing, when it is not the message shown.
    const StatusMessage* standingError() const;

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
    std::optional<StatusMessage> shown_;
    std::chrono::system_clock::time_point shownAt_;
    std::vector<StatusMessage> standingErrors_;  // at most one per kind, newest last
};

// A red for error texts that reads well on `background`, light or dark.
QColor ErrorColour(const QColor& background);

}  // namespace orva::ui
