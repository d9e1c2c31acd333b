#pragma once

#include <QElapsedTimer>

#include "sources/load_run.h"

namespace orva::ui {

class MainWindow;

// Shows a load on the window: status line, progress bar, busy pointer, and
// the refresh after every file. It yields to the event loop every few
// milliseconds, so the window stays usable and live frames get through.
class WindowLoadObserver final : public LoadObserver {
public:
    explicit WindowLoadObserver(MainWindow& window);

    void FileStarting(const std::string& path) override;
    void ReadFailed(const Status& failure) override;
    void ProgressMaximum(std::int32_t maximum) override;
    void Progress(std::int32_t value) override;
    void FrameRefused() override;
    void FileFinished(const std::string& path) override;
    bool Cancelled() const override;

    // Lets other events run; the frame log catches up first.
    void Yield();

private:
    MainWindow& window_;
    QElapsedTimer sinceYield_;
    bool refusedReported_ = false;
    int decodedBefore_ = 0;  // records before the current file
    bool failed_ = false;    // the current file could not be read
};

}  // namespace orva::ui
