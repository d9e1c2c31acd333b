/*
 * Keeps the frame log as two lists of 8-bit lines. Append fills pending_, and Flush moves that
 * batch into lines_ behind a single row insertion, so views only ever see lines_.
 */
#include "ui/frame_log_model.h"

namespace orva::ui {

int FrameLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant FrameLogModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const std::string& line = lines_[static_cast<std::size_t>(index.row())];
    // Each byte becomes one character, so a line that is not valid UTF-8 still shows every byte.
    return QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
}

void FrameLogModel::Flush()
{
    if (pending_.empty())
        return;
    const int first = static_cast<int>(lines_.size());
    // One insertion covers the whole batch: with 3 lines held and 2 pending, rows 3 to 4 are
    // announced.
    beginInsertRows({}, first, first + static_cast<int>(pending_.size()) - 1);
    lines_.insert(lines_.end(), std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
    pending_.clear();
    endInsertRows();
}

void FrameLogModel::Clear()
{
    beginResetModel();
    lines_.clear();
    pending_.clear();
    endResetModel();
}

std::string FrameLogModel::Text() const
{
    std::string text;
    for (const auto* list : {&lines_, &pending_})
        for (const std::string& line : *list) {
            text += line;
            text += "\r\n";
        }
    return text;
}

}  // namespace orva::ui
