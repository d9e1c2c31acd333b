/*
 * A table of how many held records lie beyond each field's limits. Update walks every record once
 * and tests only the fields that have limits. It then rebuilds the rows from scratch and shows the
 * table only when at least one field has limits.
 */
#include "ui/limit_counts.h"

#include <QHeaderView>

#include <array>

namespace orva::ui {

LimitCounts::LimitCounts(QWidget* parent) : QTableWidget(0, 3, parent)
{
    setObjectName("LimitCounts");
    setHorizontalHeaderLabels({"Field", "Beyond yellow", "Beyond red"});
    // The columns say what they count; a red value counts in both.
    horizontalHeaderItem(1)->setToolTip("Records beyond a yellow limit, red included");
    horizontalHeaderItem(2)->setToolTip("Records beyond a red limit");
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Hidden until an Update finds a field with limits.
    hide();
}

void LimitCounts::Update(const RecordStore& store, const Limits& limits, const std::function<QString(int)>& caption)
{
    struct Count {
        int yellow = 0;
        int red = 0;
    };
    std::array<Count, kFieldCount> counts{};
    for (int n = 1; n <= store.recordCount(); ++n) {
        const TelemetryRecord& record = store.slot(n);
        for (int k = 0; k < kFieldCount; ++k) {
            const FieldLimits& field = limits.fields[static_cast<std::size_t>(k)];
            if (!field.any())
                continue;
            const LimitLevel level = field.Check(record.values[static_cast<std::size_t>(k)]);
            // A red value adds to both counts: with three records at yellow and two at red, the
            // columns read 5 and 2.
            counts[static_cast<std::size_t>(k)].yellow += BeyondYellow(level);
            counts[static_cast<std::size_t>(k)].red += level == LimitLevel::Red;
        }
    }
    // Rows are cleared and rebuilt rather than updated, so a field whose limits were removed loses
    // its row.
    setRowCount(0);
    for (int k = 0; k < kFieldCount; ++k) {
        if (!limits.fields[static_cast<std::size_t>(k)].any())
            continue;
        const int row = rowCount();
        insertRow(row);
        const Count& count = counts[static_cast<std::size_t>(k)];
        setItem(row, 0, new QTableWidgetItem(caption(k)));
        // Columns 1 and 2 take the yellow and red counts, right-aligned like numbers.
        for (const auto& [column, value] : {std::pair{1, count.yellow}, std::pair{2, count.red}}) {
            auto* item = new QTableWidgetItem(QString::number(value));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            setItem(row, column, item);
        }
    }
    setVisible(rowCount() > 0);
}

}  // namespace orva::ui
