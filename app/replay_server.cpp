/*
 * Runs orva-decode's replay mode. It reads every FILE into one recording and refuses to start on
 * any read failure or when no beacon was found. It then listens on the chosen address and lets
 * KissReplay play the beacons to KISS clients from a Qt event loop. The replay's signals drive all
 * output: connections and notices go to stderr, each beacon sent becomes one ReplayLine on stdout,
 * and Finished reports the count and exits 0. SIGINT and SIGTERM reach the loop through
 * StopSignals, which calls replay.Stop().
 */
#include "app/replay_server.h"
#include "app/stop_signals.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QHostInfo>

#include <csignal>
#include <iostream>
#include <unistd.h>

#include "live/kiss_replay.h"

namespace orva {
namespace {

constexpr const char* kProgram = "orva-decode";

// The address to listen on: 127.0.0.1 unless a host was named; a name is
// looked up and its first address taken.
std::optional<QHostAddress> ListenAddress(const std::string& host)
{
    // An empty host means loopback only, so nothing outside this machine can connect unless a host
    // is named.
    if (host.empty())
        return QHostAddress(QHostAddress::LocalHost);
    const QString name = QString::fromStdString(host);
    // A literal IPv4 or IPv6 address is used as given, with no lookup; only other text goes to the
    // blocking QHostInfo::fromName lookup.
    if (QHostAddress address(name); !address.isNull())
        return address;
    const QHostInfo found = QHostInfo::fromName(name);
    if (found.addresses().isEmpty())
        return std::nullopt;
    // With several addresses for one name, only the first returned is listened on.
    return found.addresses().front();
}

std::string Shown(const QHostAddress& address, quint16 port)
{
    const std::string host = address.toString().toStdString();
    const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace

std::string ReplayLine(const ReplayBeacon& beacon, std::int64_t number)
{
    // The decoded time wins; without it the raw receive-time text stands in, and with neither the
    // line reads "no time  #3".
    std::string time = beacon.time ? FormatTimestampWithMilliseconds(*beacon.time) + " UTC" : beacon.receiveTime;
    if (time.empty())
        time = "no time";
    return time + "  #" + std::to_string(number);
}

int RunReplayServer(const ServeOptions& serve, const std::vector<std::string>& files,
                    std::optional<SourceKind> forcedKind, int& argc, char** argv)
{
    if (files.empty()) {
        std::cerr << kProgram << ": --serve: no FILE to play back\n";
        return 1;
    }
    // All files are read before any failure is judged, so every unreadable file is reported, not
    // just the first.
    ReplayRecording recording = ReadRecording(files, forcedKind);
    for (const Status& failure : recording.failures)
        std::cerr << kProgram << ": " << Describe(failure, "could not be read") << '\n';
    if (!recording.failures.empty())
        return 1;  // half a pass would rehearse something else
    if (recording.beacons.empty()) {
        std::cerr << kProgram << ": --serve: not one beacon in " << (files.size() == 1 ? files.front() : "the FILEs")
                  << '\n';
        return 1;
    }

    // Made only after the files are read, so a bad FILE exits without starting Qt.
    QCoreApplication application(argc, argv);
    const std::optional<QHostAddress> address = ListenAddress(serve.host);
    if (!address) {
        std::cerr << kProgram << ": --serve: cannot find the address of " << serve.host << '\n';
        return 1;
    }
    const std::size_t count = recording.beacons.size();
    SteadyReplayTimer timer;
    // The beacons are moved into the replay, which is why count was taken from the recording
    // beforehand.
    KissReplay replay(std::move(recording.beacons), ReplaySettings{serve.speed, serve.loop}, timer);
    if (const Status listening = replay.Listen(*address, static_cast<quint16>(serve.port)); !listening.ok()) {
        std::cerr << kProgram << ": " << Describe(listening, "cannot listen") << '\n';
        return 1;
    }
    // The port shown comes from the replay, not from serve.port, so when the bound port differs
    // from the one asked for (e.g. 0), the real one is printed.
    const std::string where = Shown(*address, replay.port());
    std::cerr << kProgram << ": serving " << count << " beacons on " << where << " at speed " << serve.speed
              << (serve.loop ? ", in a loop" : "") << "; playing starts when the first client connects\n";
    // A named host may be reachable from other machines, and the replay checks no one, so this is
    // stated; loopback gets no such line.
    if (!serve.host.empty())
        std::cerr << kProgram << ": anyone who can reach " << where << " can connect and receive the beacons\n";

    QObject::connect(&replay, &KissReplay::ClientConnected, [](const QString& peer) {
        std::cerr << kProgram << ": client " << peer.toStdString() << " connected\n";
    });
    QObject::connect(&replay, &KissReplay::Said,
                     [](const QString& text) { std::cerr << kProgram << ": " << text.toStdString() << '\n'; });
    // A closed standard output shows as a failed write, not a silent death; playing goes on.
    ::signal(SIGPIPE, SIG_IGN);
    // Flushed after each beacon, so a reader on a pipe sees each line as it is sent, not when a
    // buffer fills.
    QObject::connect(&replay, &KissReplay::BeaconSent, [](const ReplayBeacon& beacon, std::int64_t number) {
        std::cout << ReplayLine(beacon, number) << '\n' << std::flush;
    });
    QObject::connect(&replay, &KissReplay::Finished, &application, [&replay] {
        std::cerr << kProgram << ": beacons sent: " << replay.sent() << '\n';
        QCoreApplication::exit(0);
    });

    // Signals arrive through a pipe, so that stopping happens in the event
    // loop, never inside a write to a client.
    StopSignals stopOnSignal([&replay] { replay.Stop(); });
    // Without the signal pipe the server exits 1 before the event loop starts.
    if (!stopOnSignal.Watch()) {
        std::cerr << kProgram << ": cannot watch for signals\n";
        return 1;
    }
    return application.exec();
}

}  // namespace orva
