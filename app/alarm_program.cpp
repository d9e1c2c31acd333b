/*
 * Runs the operator's program once for each raised alarm. Raise adds the event to the waiting_
 * queue. StartNext then starts processes from the front of the queue while fewer than kMostAtOnce
 * are running. Each process gets a single-shot timer set to timeLimit_. Its finished signal, or a
 * FailedToStart error, leads to Ended, which reports any problem on err_, lets the process go,
 * lowers running_, starts the next alarm and emits Idle once nothing runs or waits. Abandon and
 * the destructor kill each QProcess child directly, without going through Ended.
 */
#include "app/alarm_program.h"

#include <QProcess>
#include <QTimer>

#include <csignal>
#include <unistd.h>

#include "decoder/number_text.h"

namespace orva {
namespace {

constexpr const char* kProgram = "orva-decode";

// Ends the program and whatever it started: each runs in a process group
// of its own, so a `sleep` or a pipeline it left behind goes with it.
void KillGroup(QProcess* process)
{
    // processId is 0 when no process runs, and then the group is left alone. The negative pid
    // sends SIGKILL to the group the child made with setpgid(0, 0) in StartNext. process->kill()
    // then reaches the program itself through QProcess as well.
    if (const qint64 pid = process->processId(); pid > 0)
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
    process->kill();
}

QProcessEnvironment AlarmEnvironment(const AlarmEvent& event)
{
    // The program starts from this process's own environment, so PATH and the like still reach it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The operator's program has no business with the servers' secrets.
    for (const QString& name : environment.keys())
        if (IsSecretVariable(name.toStdString()))
            environment.remove(name);
    // Every one is set, an empty one too, so that nothing inherited can
    // pass for a piece of this alarm.
    environment.insert("ORVA_ALARM_FIELD", QString::fromStdString(event.field));
    // The size is passed along with data() because the text of a string_view need not end in a
    // null.
    environment.insert("ORVA_ALARM_STATE",
                       QString::fromUtf8(AlarmStateName(event.state).data(),
                                         static_cast<qsizetype>(AlarmStateName(event.state).size())));
    environment.insert("ORVA_ALARM_VALUE", QString::fromStdString(event.value));
    environment.insert("ORVA_ALARM_UNIT", QString::fromStdString(event.unit));
    environment.insert("ORVA_ALARM_LIMIT", QString::fromStdString(event.limit));
    environment.insert("ORVA_ALARM_TIME", QString::fromStdString(event.time));
    return environment;
}

}  // namespace

// ORVA_INFLUX_TOKEN and ORVA_SATNOGS_TOKEN match. ORVA_ALARM_FIELD does not, and the ORVA_ALARM_
// pieces are inserted after the removal anyway.
bool IsSecretVariable(std::string_view name) { return name.starts_with("ORVA_") && name.ends_with("_TOKEN"); }

AlarmProgram::AlarmProgram(std::string program, std::ostream& err, std::chrono::milliseconds timeLimit)
    : program_(std::move(program)), err_(err), timeLimit_(timeLimit)
{
}

AlarmProgram::~AlarmProgram()
{
    // The processes are children of this object: they must not call back
    // into it while they are torn down.
    for (QProcess* process : findChildren<QProcess*>()) {
        process->disconnect(this);
        KillGroup(process);
        // Waits up to one second for each process, so that it is reaped before QObject's
        // destructor deletes it.
        process->waitForFinished(1000);
    }
}

void AlarmProgram::Raise(const AlarmEvent& event)
{
    // The alarm is queued even when a slot is free, so alarms always start in the order they were
    // raised.
    waiting_.push_back(event);
    StartNext();
}

void AlarmProgram::StartNext()
{
    // Fills the free slots. With 4 running, a new alarm only waits; each Ended calls this again to
    // take up the slot it freed.
    while (running_ < kMostAtOnce && !waiting_.empty()) {
        const AlarmEvent event = std::move(waiting_.front());
        waiting_.pop_front();
        ++running_;

        // The process is parented to this object, and that is how the destructor and Abandon find
        // it with findChildren.
        auto* process = new QProcess(this);
        process->setProgram(QString::fromStdString(program_));
        // The alarm's line is one argument and no shell reads it, so spaces and quotes in it are
        // neither split nor interpreted.
        process->setArguments({QString::fromStdString(event.text)});
        process->setProcessEnvironment(AlarmEnvironment(event));
        process->setStandardInputFile(QProcess::nullDevice());
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // This runs in the child before the exec. It makes a new process group whose id is the
        // child's pid, and KillGroup signals that group.
        process->setChildProcessModifier([] { ::setpgid(0, 0); });

        // As a child of the process, the timer is deleted along with it.
        auto* limit = new QTimer(process);
        limit->setSingleShot(true);
        connect(limit, &QTimer::timeout, process, [process] { KillGroup(process); });
        // A single-shot timer that has fired is no longer active, so a process that outran its
        // limit is reported as killed, whatever exit status it ended with.
        connect(process, &QProcess::finished, this, [this, process, limit](int code, QProcess::ExitStatus status) {
            if (!limit->isActive())  // it has fired
                Ended(process,
                      "killed after " + GeneralNumberText(std::chrono::duration<double>(timeLimit_).count(), '.')
                          + " s");
            else if (status == QProcess::CrashExit)
                Ended(process, "ended by a signal");
            else
                Ended(process, code == 0 ? "" : "exit status " + std::to_string(code));
        });
        connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)  // no finished() follows
                Ended(process, "could not be started: " + process->errorString().toStdString());
        });
        process->start();
        limit->start(timeLimit_);
    }
}

void AlarmProgram::Ended(QProcess* process, const std::string& problem)
{
    // An empty problem means exit status 0, which prints nothing.
    if (!problem.empty())
        err_ << kProgram << ": --on-alarm " << program_ << ": " << problem << '\n' << std::flush;
    // Disconnecting first keeps any later signal of this process from running Ended a second time
    // and lowering running_ twice.
    process->disconnect(this);
    // deleteLater is used rather than delete because Ended runs inside a signal of this same
    // process.
    process->deleteLater();
    --running_;
    // StartNext runs before the idle test, so Idle is only emitted when the queue is empty as
    // well.
    StartNext();
    if (idle())
        emit Idle();
}

void AlarmProgram::Abandon()
{
    // The count is taken before clearing: 2 waiting and 3 running give "5 alarms".
    const std::size_t left = waiting_.size() + static_cast<std::size_t>(running_);
    waiting_.clear();
    for (QProcess* process : findChildren<QProcess*>()) {
        process->disconnect(this);
        KillGroup(process);
        process->waitForFinished(1000);
        process->deleteLater();
    }
    // Set here because the disconnected processes never reach Ended to lower it.
    running_ = 0;
    if (left > 0)
        err_ << kProgram << ": --on-alarm " << program_ << ": " << left << " alarms left without their program\n"
             << std::flush;
}

}  // namespace orva
