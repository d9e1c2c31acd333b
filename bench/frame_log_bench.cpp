// The frame log at the size of a month's load: appending lines and
// scrolling the view, at 1,000 lines against at 50,000.
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <cstdio>

#include "ui/frame_log_model.h"
#include "ui/frame_log_view.h"

namespace {

// A typical decoded-frame line: timestamp, " | ", 272 bytes as "XX ".
std::string Line(int i)
{
    std::string line = "2026-12-12 08:14:05.000 UTC | ";
    for (int k = 0; k < 272; ++k) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        line += kDigits[(i + k) % 16];
        line += kDigits[k % 16];
        line += ' ';
    }
    return line;
}

struct Result {
    double appendMicroseconds;  // per line, batches of 200 as a load flushes them
    double scrollMilliseconds;  // per page step, painted
};

Result Measure(int lines)
{
    orva::ui::FrameLogModel model;
    orva::ui::FrameLogView view;
    view.setModel(&model);
    view.resize(705, 290);
    view.show();

    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < lines; ++i) {
        model.Append(Line(i));
        if (i % 200 == 199)
            model.Flush();
    }
    model.Flush();
    QApplication::processEvents();
    const double append = static_cast<double>(clock.nsecsElapsed()) / 1e3 / lines;

    constexpr int kSteps = 200;
    QScrollBar* bar = view.verticalScrollBar();
    clock.restart();
    for (int step = 0; step < kSteps; ++step) {
        bar->setValue(bar->maximum() * step / kSteps);
        view.viewport()->repaint();
    }
    return {append, static_cast<double>(clock.nsecsElapsed()) / 1e6 / kSteps};
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Result small{}, large{};
    for (int round = 0; round < 3; ++round) {  // alternate, keep the last
        small = Measure(1000);
        large = Measure(50000);
    }
    std::printf("Frame log (lines of 846 characters)\n");
    std::printf("  append per line:        %6.2f us at 1,000 lines, %6.2f us at 50,000  ratio %.2f\n",
                small.appendMicroseconds, large.appendMicroseconds,
                large.appendMicroseconds / small.appendMicroseconds);
    std::printf("  scroll and paint a step: %5.2f ms at 1,000 lines, %5.2f ms at 50,000  ratio %.2f\n",
                small.scrollMilliseconds, large.scrollMilliseconds,
                large.scrollMilliseconds / small.scrollMilliseconds);
    return 0;
}
