/*
 * Keeps the operator's messages as a list model for the Messages tab, and decides which message
 * the status line shows and which error stays standing beside it. Add updates three pieces of
 * state in order: the standing errors, the shown message with its time, and the rows. A repeat
 * folds into the last row with a count, and the oldest row is dropped at capacity. standingError
 * reads the first two. data and EntryText turn rows into timestamped text, with errors coloured by
 * ErrorColour against the palette's base colour.
 */
#include "ui/message_log.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>

#include "timebase/timestamp_text.h"

namespace orva::ui {
namespace {

// Relative luminance, as in the usual contrast-ratio formula.
double Luminance(const QColor& colour)
{
    // Piecewise linearisation of each 0..1 channel; for example 0.5 gives ((0.5 + 0.055) /
    // 1.055)^2.4, about 0.214.
    auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    const auto [dark, light] = std::minmax(la, lb);
    // The ratio runs from 1 for equal luminances to 21 for black against white: (1 + 0.05) / (0 +
    // 0.05).
    return (light + 0.05) / (dark + 0.05);
}

}  // namespace

void MessageLog::Add(const StatusMessage& message, std::chrono::system_clock::time_point time)
{
    // Any message clears the standing error of its own kind, so at most one per kind stands; an
    // error then returns as the newest.
    std::erase_if(standingErrors_, [&](const StatusMessage& error) { return error.kind == message.kind; });
    if (message.error)
        standingErrors_.push_back(message);
    const bool liveNews = message.kind == StatusMessage::Kind::Live && !message.error;
    // Error-free live news does not replace a non-live message shown less than kHold ago, though
    // it still gets its row below.
    const bool holding = shown_ && shown_->kind != StatusMessage::Kind::Live && time - shownAt_ < kHold;
    if (!(liveNews && holding)) {
        shown_ = message;
        shownAt_ = time;
    }

    // Folding keeps one row: it takes the newer message and time, counts up, and only that row is
    // reported changed.
    if (!entries_.empty() && Collapses(entries_.back().message, message)) {
        Entry& last = entries_.back();
        last.message = message;
        last.time = time;
        ++last.count;
        const QModelIndex row = index(rowCount() - 1);
        emit dataChanged(row, row);
        return;
    }
    // At kCapacity the oldest row is removed, with its own notifications, before the new one is
    // inserted.
    if (rowCount() == kCapacity) {
        beginRemoveRows({}, 0, 0);
        entries_.pop_front();
        endRemoveRows();
    }
    beginInsertRows({}, rowCount(), rowCount());
    entries_.push_back({message, time, 1});
    endInsertRows();
}

const StatusMessage* MessageLog::standingError() const
{
    // Newest first, skipping the error whose kind the status line already shows as an error, so it
    // does not appear twice.
    for (auto error = standingErrors_.rbegin(); error != standingErrors_.rend(); ++error)
        if (!(shown_ && shown_->error && shown_->kind == error->kind))
            return &*error;
    return nullptr;
}

bool MessageLog::Collapses(const StatusMessage& previous, const StatusMessage& next)
{
    if (previous.kind != next.kind || previous.error != next.error)
        return false;
    // Frame news (a day's log grew) collapses; other live news, such as a
    // log folder taken over, keeps its own line.
    const auto frameNews = [](const StatusMessage& m) {
        return m.kind == StatusMessage::Kind::Live && !m.error && !m.path.isEmpty();
    };
    // With kind and error flag equal, rows fold on equal text, or when both are frame news even if
    // their texts differ.
    return previous.text == next.text || (frameNews(previous) && frameNews(next));
}

int MessageLog::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant MessageLog::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Entry& e = entry(index.row());
    switch (role) {
    case Qt::DisplayRole: return EntryText(e);
    case Qt::ForegroundRole:
        if (e.message.error)
            return ErrorColour(QGuiApplication::palette().color(QPalette::Base));
        return {};
    default: return {};
    }
}

QString MessageLog::EntryText(const Entry& entry)
{
    const auto second = std::chrono::floor<std::chrono::seconds>(entry.time);
    QString text = QString::fromStdString(FormatTimestamp(second)) + " UTC  ";
    if (entry.message.error)
        text += "[error] ";
    text += entry.message.text;
    if (entry.count > 1)
        text += QString("  (×%1)").arg(entry.count);
    return text;
}

QColor ErrorColour(const QColor& background)
{
    // A deep red on light backgrounds, a light one on dark ones: whichever
    // stands out more from what is behind it.
    const QColor deep(176, 0, 32);
    const QColor light(255, 128, 128);
    // A tie goes to the deep red.
    return Contrast(deep, background) >= Contrast(light, background) ? deep : light;
}

}  // namespace orva::ui
