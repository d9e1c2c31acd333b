/*
 * Turns SIGINT and SIGTERM into a call of stop_ from the event loop: the handler only writes a
 * byte to a pipe, and a socket notifier watches the pipe's read end.
 */
#include "app/stop_signals.h"

#include <csignal>
#include <unistd.h>

namespace orva {
namespace {

int stopPipe[2] = {-1, -1};

void OnStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
}

}  // namespace

bool StopSignals::Watch()
{
    if (::pipe(stopPipe) != 0)
        return false;
    notifier_ = std::make_unique<QSocketNotifier>(stopPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
        // The notifier is disabled before stop_ runs, so neither the unread byte nor later signals
        // call stop_ again.
        notifier_->setEnabled(false);
        stop_();
    });
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    return true;
}

}  // namespace orva
