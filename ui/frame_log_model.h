#pragma once

#include <QAbstractListModel>
#include <string>
#include <string_view>
#include <vector>

namespace orva::ui {

// The frame log: one row per line. Lines are kept as 8-bit text and only
// turned into QStrings for the rows on screen. Appends are collected and
// handed to views in batches, so a 50,000-frame load costs a few hundred
// row insertions rather than 50,000.
class FrameLogModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void Append(std::string_view line) { pending_.emplace_back(line); }
    // A line made elsewhere (a load's worker), taken without a copy.
    void Append(std::string&& line) { pending_.push_back(std::move(line)); }
    // Makes the appended lines visible.
    void Flush();
    void Clear();

    // Every line, flushed or not, ending CR LF: the log as a text box shows it.
    std::string Text() const;
    const std::string& Line(int row) const { return lines_[static_cast<std::size_t>(row)]; }

private:
    std::vector<std::string> lines_;
    std::vector<std::string> pending_;
};

}  // namespace orva::ui
