/*
 * Drives an ArchiveFetch from the command line. RunArchiveFetch connects the fetch's Progressed,
 * Said and Finished signals to a local event loop, queues Start, and runs the loop until Finished
 * exits it with the status. RunArchiveFetchCli first makes the QCoreApplication that the loop and
 * the fetch need, and turns SIGINT and SIGTERM into Cancel.
 */
#include "app/archive_fetch_cli.h"
#include "app/stop_signals.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace orva {
namespace {

constexpr const char* kProgram = "orva-decode";
// Back to the start of the line and clear it: the progress line is rewritten in place.
constexpr const char* kRewrite = "\r\033[K";

std::string ProgressLine(const ArchiveFetchProgress& progress)
{
    // The singular is used only for exactly 1: "0 pages, 1 upload" and "2 pages, 3 uploads".
    std::string line = "fetching: " + std::to_string(progress.pages) + (progress.pages == 1 ? " page, " : " pages, ")
        + std::to_string(progress.uploads) + (progress.uploads == 1 ? " upload" : " uploads");
    // The line leaves out the time it reached while that is empty.
    if (!progress.reached.empty())
        line += ", down to " + progress.reached + " UTC";
    return line;
}

}  // namespace

int RunArchiveFetch(ArchiveFetch& fetch, std::ostream& err, bool terminal)
{
    // Records whether a progress line is on screen. A message first erases it, so the message does
    // not land on the end of the progress text.
    bool progressShown = false;
    const auto clearProgress = [&] {
        if (progressShown)
            err << kRewrite;
        progressShown = false;
    };
    QEventLoop loop;
    // Without a terminal no progress is drawn, so no carriage returns or escapes go into a file or
    // pipe.
    if (terminal)
        QObject::connect(&fetch, &ArchiveFetch::Progressed, &loop, [&](const ArchiveFetchProgress& progress) {
            err << kRewrite << ProgressLine(progress) << std::flush;
            progressShown = true;
        });
    QObject::connect(&fetch, &ArchiveFetch::Said, &loop, [&](const QString& line) {
        clearProgress();
        err << kProgram << ": " << line.toStdString() << '\n' << std::flush;
    });
    // Set only by Finished, which is also the only handler that exits the loop.
    int status = 1;
    QObject::connect(&fetch, &ArchiveFetch::Finished, &loop, [&](const Status& outcome, const QString& summary) {
        clearProgress();
        if (!outcome.ok())
            err << kProgram << ": " << Describe(outcome) << '\n';
        err << kProgram << ": " << summary.toStdString() << '\n' << std::flush;
        status = outcome.ok() ? 0 : 1;
        loop.exit(status);
    });
    // Queued, so that Start runs only once loop.exec() is running. A Finished emitted straight
    // away then exits a loop that has already begun.
    QMetaObject::invokeMethod(&fetch, &ArchiveFetch::Start, Qt::QueuedConnection);
    loop.exec();
    return status;
}

int RunArchiveFetchCli(ArchiveFetchRequest request, int& argc, char** argv, std::ostream& err, bool terminal)
{
    // A token given on the command line wins over the environment variable.
    if (request.token.empty())
        if (const char* token = std::getenv("ORVA_SATNOGS_TOKEN"))
            request.token = token;
    // Made before the fetch and the signal watch, which both work inside its event loop.
    QCoreApplication application(argc, argv);
    ArchiveFetch fetch(std::move(request));
    // SIGINT and SIGTERM stop the fetch in the event loop, between two
    // writings, so that what was fetched is stored and the state says so.
    StopSignals stopOnSignal([&fetch] { fetch.Cancel(); });
    if (!stopOnSignal.Watch()) {
        err << kProgram << ": cannot watch for signals\n";
        return 1;
    }
    return RunArchiveFetch(fetch, err, terminal);
}

}  // namespace orva
