#pragma once

#include <QStringList>
#include <qcustomplot.h>

namespace orva::ui {

// Labels the record axis with each record's time of day. Up to 100
// records the spacing adapts to the zoom; above that a label and a tick
// stand at every n-th record, n = records / 50 rounded half to even.
// Ticks stand on record numbers counted since the load (1, 1 + n, ...), so
// they stay put while the oldest records leave.
class CategoryTicker final : public QCPAxisTicker {
public:
    // 0 means automatic spacing.
    static int LabelStep(int rows);

    void SetRows(int rows) { step_ = LabelStep(rows); }
    int step() const { return step_; }
    // The number of the record labels()[0] belongs to.
    void SetFirstNumber(double first) { first_ = first; }
    QStringList& labels() { return labels_; }
    const QStringList& labels() const { return labels_; }

protected:
    double getTickStep(const QCPRange& range) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override;

private:
    int step_ = 0;
    double first_ = 1;
    QStringList labels_;  // label of record r at index r - first_
};

}  // namespace orva::ui
