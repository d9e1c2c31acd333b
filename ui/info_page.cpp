/*
 * Builds the Info tab around the frame log and keeps its two counts current. A load's end runs
 * both counts at once, new limits run the limit table, and a records reset runs the shared-record
 * label. Live appends only start a one-second single-shot timer, which the count itself stops.
 * BuildMessagesPage makes the Messages tab from any list model, scrolled to its newest row.
 */
#include "ui/info_page.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

#include "ui/eliding_label.h"
#include "ui/frame_log_model.h"
#include "ui/frame_log_view.h"
#include "ui/limit_counts.h"
#include "ui/telemetry_model.h"

namespace orva::ui {

InfoPage::InfoPage(const TelemetryModel& model, std::function<QString(int)> caption, QWidget* parent)
    : QWidget(parent), model_(model), caption_(std::move(caption))
{
    setObjectName("Info");
    auto* logFrame = new QWidget(this);
    logFrame->setObjectName("Frame3");
    auto* frameLogView = new FrameLogView(logFrame);
    frameLogView->setObjectName("Text5");
    // The model is parented to the page, not the view, so frameLog() stays valid for as long as
    // the page exists.
    frameLog_ = new FrameLogModel(this);
    frameLogView->setModel(frameLog_);
    auto* logLayout = new QVBoxLayout(logFrame);
    logLayout->setContentsMargins(0, 0, 0, 0);
    logLayout->addWidget(frameLogView);
    // Below the log: where the files nobody named go, for the operator to find them.
    dayLogFolder_ = new ElidingLabel(this, Qt::ElideMiddle);
    dayLogFolder_->setObjectName("DayLogFolder");
    pictureFolder_ = new ElidingLabel(this, Qt::ElideMiddle);
    pictureFolder_->setObjectName("PictureFolder");
    sharedBeacons_ = new ElidingLabel(this);
    sharedBeacons_->setObjectName("SharedBeacons");
    // Beside the log, shown only with limits: how often each field was beyond them.
    limitCounts_ = new LimitCounts(this);
    auto* logAndCounts = new QHBoxLayout;
    // Stretch 3 to 1: the log takes three quarters of the row's width while the limit table is
    // shown.
    logAndCounts->addWidget(logFrame, 3);
    logAndCounts->addWidget(limitCounts_, 1);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->addLayout(logAndCounts, 1);
    page->addWidget(sharedBeacons_);
    page->addWidget(dayLogFolder_);
    page->addWidget(pictureFolder_);

    recount_.setSingleShot(true);
    recount_.setInterval(std::chrono::seconds(1));
    connect(&recount_, &QTimer::timeout, this, &InfoPage::CountBeyondLimits);
    // Live records are counted within a second too: a frame costs no pass over the store.
    sharedRecount_.setSingleShot(true);
    sharedRecount_.setInterval(std::chrono::seconds(1));
    connect(&sharedRecount_, &QTimer::timeout, this, &InfoPage::CountSharedBeacons);
    connect(&model, &TelemetryModel::LimitsChanged, this, &InfoPage::CountBeyondLimits);
    connect(&model, &TelemetryModel::LoadEnded, this, &InfoPage::CountBeyondLimits);
    connect(&model, &TelemetryModel::LoadEnded, this, &InfoPage::CountSharedBeacons);
    connect(&model, &TelemetryModel::RecordsReset, this, &InfoPage::CountSharedBeacons);
    connect(&model, &TelemetryModel::RecordsAppended, this, [this](int, std::int64_t, TelemetryModel::Origin origin) {
        // Only live records start a timer; a loaded file is counted once at LoadEnded. The limit
        // recount is skipped when no limits are set, and a running timer is left alone, so a burst
        // of frames waits at most a second.
        if (origin == TelemetryModel::Origin::Live && model_.limits().any() && !recount_.isActive())
            recount_.start();
        if (origin == TelemetryModel::Origin::Live && !sharedRecount_.isActive())
            sharedRecount_.start();
    });
    // Counted once here, so the label shows the model's current records before any signal arrives.
    CountSharedBeacons();
}

void InfoPage::CountSharedBeacons()
{
    // Stopping the timer means a count forced by a signal also cancels a pending timed one, which
    // would count the same records again.
    sharedRecount_.stop();
    const RecordStore& records = model_.records();
    std::int32_t shared = 0;
    // Slots are numbered 1 to recordCount; a record counts as shared when its heardBy list has two
    // or more entries.
    for (std::int32_t n = 1; n <= records.recordCount(); ++n)
        shared += records.slot(n).heardBy.size() > 1;
    sharedBeacons_->SetFullText(QString("Records heard by more than one station: %1 of %2")
                                    .arg(QLocale().toString(shared), QLocale().toString(records.recordCount())));
}

void InfoPage::CountBeyondLimits()
{
    recount_.stop();
    limitCounts_->Update(model_.records(), model_.limits(), caption_);
}

void InfoPage::ShowFolders(const QString& dayLogFolder, const QString& pictureFolder)
{
    dayLogFolder_->SetFullText("Day's KISS logs: " + dayLogFolder);
    pictureFolder_->SetFullText("Screenshots and exports with no input file: " + pictureFolder);
}

QWidget* BuildMessagesPage(QAbstractItemModel& messages)
{
    auto* page = new QWidget;
    page->setObjectName("Messages");
    auto* view = new FrameLogView(page);
    view->setObjectName("MessageList");
    view->setModel(&messages);
    // Each row insertion scrolls to the bottom, keeping the newest message in sight.
    QObject::connect(&messages, &QAbstractItemModel::rowsInserted, view, &FrameLogView::scrollToBottom);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(view);
    return page;
}

}  // namespace orva::ui
