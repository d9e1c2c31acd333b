/*
 * Builds the "Passes" table from the model's record store. Update runs every record through a
 * PassFinder with the current limits, keeps the result in passes_, and Fill rebuilds the table
 * from it. Live records only set stale_ and start a single-shot timer, so a burst of appends costs
 * one rebuild per interval while the list is shown. Showing the widget, clicking a row and
 * selectedPass each rebuild first when stale_ is set. Limits arrive only through LimitsChanged;
 * until then limits_ is null and the table has four columns.
 */
#include "ui/pass_list.h"

#include <QDateTime>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

#include "ui/telemetry_model.h"

namespace orva::ui {
namespace {

QString UtcText(double seconds)
{
    // A NaN time gives an empty cell instead of a date.
    if (std::isnan(seconds))
        return {};
    // Rounded to whole milliseconds: 12.3456 s becomes 12346 ms.
    const auto ms = static_cast<qint64>(std::llround(seconds * 1000));
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString("yyyy-MM-dd hh:mm:ss");
}

QString DurationText(double seconds)
{
    if (std::isnan(seconds))
        return {};
    // Rounded to whole seconds, then shown as unpadded hours with minutes and seconds padded to
    // two digits: 3725.4 s rounds to 3725 and shows as 1:02:05.
    const auto whole = static_cast<qint64>(std::llround(seconds));
    return QString("%1:%2:%3")
        .arg(whole / 3600)
        .arg(whole / 60 % 60, 2, 10, QChar('0'))
        .arg(whole % 60, 2, 10, QChar('0'));
}

QTableWidgetItem* Cell(const QString& text, bool number)
{
    auto* item = new QTableWidgetItem(text);
    // Selectable and enabled but not editable, on top of the table's NoEditTriggers.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

}  // namespace

PassList::PassList(const TelemetryModel& model, QWidget* parent)
    : QWidget(parent), store_(model.records()), table_(new QTableWidget(this))
{
    setObjectName("Passes");
    table_->setObjectName("PassTable");
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->setVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(table_);
    // Single shot, and MarkStale starts it only when it is not already running, so a burst of live
    // records leads to at most one rebuild per kRefreshMilliseconds.
    refresh_.setSingleShot(true);
    refresh_.setInterval(kRefreshMilliseconds);
    connect(&refresh_, &QTimer::timeout, this, [this] {
        if (stale_)
            Update();
    });
    connect(table_, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (stale_)
            Update();  // the record numbers of now
        // Guards against a row past the end of passes_, for example when the rebuild found fewer
        // passes.
        if (row >= 0 && static_cast<std::size_t>(row) < passes_.size())
            emit PassChosen(passes_[static_cast<std::size_t>(row)]);
    });
    connect(&model, &TelemetryModel::LoadEnded, this, &PassList::Update);
    connect(&model, &TelemetryModel::LimitsChanged, this, [this, &model] {
        limits_ = model.activeLimits();
        Update();
    });
    // Only live records mark the list stale; records of any other origin leave it as it is.
    connect(&model, &TelemetryModel::RecordsAppended, this, [this](int, std::int64_t, TelemetryModel::Origin origin) {
        if (origin == TelemetryModel::Origin::Live)
            MarkStale();
    });
    // passes_ is still empty here, so the table starts with its header only, with four columns
    // because limits_ is null.
    Fill();
}

void PassList::Update()
{
    PassFinder finder(limits_);
    // Records are numbered from 1 to recordCount inclusive.
    for (std::int32_t n = 1; n <= store_.recordCount(); ++n)
        finder.Add(store_.slot(n));
    // The operator's pass stays selected while records come: it is known by its start.
    const std::optional<std::size_t> selected = SelectedRow();
    // With no selection the loop below does not run, so this NaN is never compared. A selected
    // pass whose own start is NaN is matched through the isnan test, because NaN never equals
    // itself.
    const double selectedStart = selected ? passes_[*selected].start : std::nan("");
    passes_ = finder.Passes();
    stale_ = false;
    // The list is fresh now, so a pending timed refresh would only repeat this work.
    refresh_.stop();
    Fill();
    for (std::size_t i = 0; i < passes_.size() && selected; ++i)
        if (passes_[i].start == selectedStart || (std::isnan(passes_[i].start) && std::isnan(selectedStart)))
            table_->selectRow(static_cast<int>(i));
}

void PassList::MarkStale()
{
    stale_ = true;
    // While the widget is hidden no timer runs, and showEvent rebuilds instead. A running timer is
    // left alone, so the interval counts from the first stale mark, not the last.
    if (isVisible() && !refresh_.isActive())
        refresh_.start();
}

std::optional<std::size_t> PassList::SelectedRow() const
{
    const QList<QTableWidgetItem*> selected = table_->selectedItems();
    // A selected row past the end of passes_ counts as none. With SingleSelection and SelectRows,
    // the row of the first selected item is the selected row.
    if (selected.isEmpty() || static_cast<std::size_t>(selected.front()->row()) >= passes_.size())
        return std::nullopt;
    return static_cast<std::size_t>(selected.front()->row());
}

std::optional<Pass> PassList::selectedPass()
{
    if (stale_)
        Update();  // the same pass, in the record numbers of now
    const std::optional<std::size_t> row = SelectedRow();
    return row ? std::optional<Pass>(passes_[*row]) : std::nullopt;
}

void PassList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (stale_)
        Update();
}

void PassList::Fill()
{
    QStringList headers = {"Start (UTC)", "End (UTC)", "Duration", "Frames"};
    if (limits_)
        headers << "Beyond yellow"
                << "Beyond red";
    // clear removes both the items and the header labels, so both are set again. The column count
    // is four or six, depending on whether limits_ is set.
    table_->clear();
    table_->setColumnCount(static_cast<int>(headers.size()));
    table_->setHorizontalHeaderLabels(headers);
    table_->setRowCount(static_cast<int>(passes_.size()));
    for (int row = 0; row < table_->rowCount(); ++row) {
        const Pass& pass = passes_[static_cast<std::size_t>(row)];
        table_->setItem(row, 0, Cell(UtcText(pass.start), false));
        table_->setItem(row, 1, Cell(UtcText(pass.end), false));
        table_->setItem(row, 2, Cell(DurationText(pass.durationSeconds()), true));
        table_->setItem(row, 3, Cell(QString::number(pass.frames), true));
        if (limits_) {
            table_->setItem(row, 4, Cell(QString::number(pass.beyondYellow), true));
            table_->setItem(row, 5, Cell(QString::number(pass.beyondRed), true));
        }
    }
    table_->resizeColumnsToContents();
}

}  // namespace orva::ui
