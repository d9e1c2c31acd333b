/*
 * Fits QCustomPlot's ticker to record numbers: the step comes from LabelStep or from the zoom,
 * ticks fall on 1 plus whole steps, and each label is looked up by its distance from first_.
 */
#include "ui/category_ticker.h"

#include <cmath>

namespace orva::ui {

int CategoryTicker::LabelStep(int rows)
{
    if (rows <= 100)
        return 0;
    // 250 rows give 5; 125 give 2.5, which rounds to 2; 175 give 3.5, which rounds to 4.
    return static_cast<int>(std::nearbyint(rows / 50.0));  // halves to even
}

double CategoryTicker::getTickStep(const QCPRange& range)
{
    if (step_ > 0)
        return step_;
    // Whole records only, about as many labels as fit.
    const double wanted = range.size() / std::max(1, mTickCount);
    // A range of 37 records with 5 ticks wanted gives 7.4, so a step of 8.
    return std::max(1.0, std::ceil(wanted));
}

QVector<double> CategoryTicker::createTickVector(double tickStep, const QCPRange& range)
{
    // Ticks on records 1, 1 + n, 1 + 2n, ...
    QVector<double> ticks;
    const double from = std::max(range.lower, first_);
    // For step 5 from 13.2: ceil(12.2 / 5) = 3, so ticks fall at 16, 21 and so on, whatever first_
    // is.
    for (double tick = 1 + std::ceil((from - 1) / tickStep) * tickStep; tick <= range.upper; tick += tickStep)
        ticks.append(tick);
    return ticks;
}

QString CategoryTicker::getTickLabel(double tick, const QLocale&, QChar, int)
{
    const auto index = static_cast<qsizetype>(std::lround(tick - first_));
    // A tick outside the stored labels gets an empty label.
    return index >= 0 && index < labels_.size() ? labels_[index] : QString();
}

}  // namespace orva::ui
