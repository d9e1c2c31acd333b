#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/status.h"
#include "export/satnogs_archive.h"
#include "live/archive_fetch_request.h"
#include "station/forwarder.h"
#include "timebase/backoff.h"
#include "timebase/clock.h"

class QNetworkReply;

namespace orva {

struct ArchiveFetchProgress {
    int pages = 0;
    std::int64_t uploads = 0;  // fetched, new or not
    std::string reached;  // the oldest frame time fetched so far, "2026-12-12 08:00:00"
};

// How long a fetch waits for what, and how much it takes in.
struct ArchiveFetchWaits {
    // A request not answered in whole within this long failed.
    std::chrono::milliseconds answer = kAnswerTimeout;
    // Failed requests are asked again after this, doubling, ...
    std::chrono::milliseconds first = kFirstRetry;
    // ... until the waits of failures in a row add up to this: then the run fails.
    std::chrono::milliseconds giveUp = kLongestRetry;
    // The longest pause a server's Retry-After gets.
    std::chrono::milliseconds longestPause = kLongestPause;
    // A longer answer is no page: the run fails.
    std::size_t answerLimit = 64 * 1024 * 1024;
    // The day files are written once this many new uploads wait, or this
    // long after the last writing, and whenever a range is done.
    std::int64_t uploadsPerWrite = 20'000;
    std::chrono::milliseconds writeEvery = std::chrono::seconds{1};
};

// The clock a fetch reads when it is given none.
const Clock& SystemClockForFetch();

// Fetches a satellite's frames from the SatNOGS DB into an archive folder,
// page after page, newest first. The pages' uploads are in the day files
// before the state says so; a run stopped in any way is taken up by the
// next one where it stopped. A server that throttles is waited for as it
// asks; one that fails or is away, for up to ArchiveFetchWaits::giveUp in
// all. The token goes only to the URL's own scheme, host and port.
class ArchiveFetch : public QObject {
    Q_OBJECT
public:
    ArchiveFetch(ArchiveFetchRequest request, const Clock& clock = SystemClockForFetch(), ArchiveFetchWaits waits = {},
                 QObject* parent = nullptr);

    void Start();
    // Stops asking and keeps what was stored; Finished follows.
    void Cancel();

signals:
    void Progressed(const ArchiveFetchProgress& progress);
    // What the run has to say on its way: a pause, a server away.
    void Said(const QString& line);
    // `summary`: what was fetched and what the archive holds.
    void Finished(const Status& outcome, const QString& summary);

private:
    // One range to fetch, newest first.
    struct Leg {
        std::optional<UtcMilliseconds> start;
        UtcMilliseconds end;
        bool upToNow = false;  // its newest frame is where the next run starts
        std::optional<UtcMilliseconds> newest;  // the newest frame stored in it
        std::optional<UtcMilliseconds> oldest;  // the oldest frame fetched in it
    };

    void NextLeg();
    void Ask(const std::string& url);
    void OnAnswer();
    void TakePage(const std::string& body, const std::string& link);
    void Retry(const std::string& why);
    void Pause(std::chrono::milliseconds wait);
    // Writes the day files, then the state that says they are written.
    Status Commit(bool legDone);
    void Finish(Status outcome);
    std::string HowFar() const;

    ArchiveFetchRequest request_;
    const Clock& clock_;
    ArchiveFetchWaits waits_;
    SatnogsArchive archive_;
    QNetworkAccessManager network_;
    QPointer<QNetworkReply> reply_;
    QTimer wait_;
    Backoff backoff_;
    std::chrono::milliseconds failedFor_{0};  // waits of the failures in a row
    std::string url_;  // of the page being asked for
    std::optional<Leg> leg_;
    bool ownLegStarted_ = false;
    bool finished_ = false;
    std::chrono::system_clock::time_point lastWrite_;
    ArchiveFetchProgress progress_;
    std::int64_t stored_ = 0;  // new uploads
    std::int64_t skipped_ = 0;  // unusable objects in the pages
};

}  // namespace orva
