#pragma once

#include <QTableWidget>

#include <functional>

#include "decoder/limits.h"
#include "decoder/record_store.h"

namespace orva::ui {

// For each field with limits, how many of the records held are beyond its
// yellow limits (red included, BeyondYellow) and beyond its red ones.
class LimitCounts final : public QTableWidget {
    Q_OBJECT
public:
    explicit LimitCounts(QWidget* parent = nullptr);

    // Counts again; no rows without limits.
    void Update(const RecordStore& store, const Limits& limits, const std::function<QString(int)>& caption);
};

}  // namespace orva::ui
