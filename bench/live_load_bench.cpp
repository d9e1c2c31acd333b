// 20,000 beacons from a KISS server on the loopback address, in writes of
// random size as fast as TCP takes them: first into the open window, then
// into orva-decode --connect, the station receiver without a window. Every
// frame must arrive decoded, logged and in order while the window keeps
// answering its event loop.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "config/conf_ini.h"
#include "sources/open_files.h"
#include "tests/support/store_filler.h"
#include "examples/beacon_builder.h"
#include "sources/kiss_file_reader.h"
#include "sources/kiss_framing.h"
#include "ui/frame_log_model.h"
#include "ui/main_window.h"

namespace {

// Each frame carries its index modulo 65536 as a 16-bit counter; at 20,000 frames the counter
// never wraps, so record r must hold r - 1.
constexpr int kFrames = 20000;

// Concatenates kFrames KISS data frames into one byte string, so the window run and the headless
// run are sent exactly the same bytes.
std::string Stream()
{
    std::string stream;
    for (int i = 0; i < kFrames; ++i) {
        orva::samples::BeaconBuilder b;
        b.U16(53, static_cast<unsigned>(i % 65536)).U8(51, 2).U8(100, 0xC0).U8(101, 0xDB);
        stream += orva::KissDataFrame(b.payload());
    }
    return stream;
}

// A listening socket on the loopback address; its port in `port`.
int Listen(int& port)
{
    // The zeroed address has port 0, so the kernel picks a free port and getsockname reads it
    // back; any failing step returns -1 and leaves port unchanged.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    port = ntohs(address.sin_port);
    return listener;
}

// A plain blocking server in its own thread: accepts one client and writes
// the whole stream in random-sized pieces.
void Serve(int listener, const std::string& stream)
{
    const int client = ::accept(listener, nullptr, nullptr);
    // A fixed seed in a local generator gives the same sequence of piece sizes on every call, so
    // both runs see identical write boundaries.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> size(1, 8192);
    for (std::size_t sent = 0; sent < stream.size();) {
        // The last piece is cut to what is left: with 300 bytes remaining and a draw of 5000, 300
        // bytes are sent.
        const std::size_t piece = std::min(size(random), stream.size() - sent);
        // send may take fewer bytes than asked; the loop advances by what it took, so the next
        // piece starts exactly where this one stopped.
        const ssize_t n = ::send(client, stream.data() + sent, piece, 0);
        // An error or a closed peer ends the stream early, and the readers then see fewer frames
        // than kFrames.
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    ::sleep(1);
    ::close(client);
}

// The beacons in a folder's day logs, and how many of them are out of order.
std::pair<int, int> LoggedFrames(const std::filesystem::path& folder)
{
    // A fresh store filled by reading every regular file in the folder as KISS, so only what the
    // run wrote to disk is counted; record r is expected to hold r - 1 in its third value, e.g.
    // record 1 holds 0.
    orva::RecordStore check;
    orva::StoreFiller filler(check);
    orva::FileReading reading(filler);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            reading.Read(entry.path().string(), orva::SourceKind::Kiss);
    int outOfOrder = 0;
    for (int r = 1; r <= check.recordCount(); ++r)
        outOfOrder += check.slot(r).values[2] != (r - 1) % 65536;
    return {check.recordCount(), outOfOrder};
}

// Results of the window run; worstStall is in milliseconds, the longest gap between two ticks of a
// 5 ms timer.
struct WindowRun {
    double seconds = 0;
    int decoded = 0;
    int outOfOrder = 0;
    int frameLogLines = 0;
    qint64 worstStall = 0;
};

WindowRun RunWindow(QApplication& application, const std::string& stream, const std::filesystem::path& folder)
{
    int port = 0;
    const int listener = Listen(port);
    // The server thread blocks in accept until the window connects, so it must be started before
    // the event loop runs.
    std::thread server(Serve, listener, std::cref(stream));

    orva::ui::MainWindow window;
    // The settings point the window at the local server's port and put its day logs into the
    // folder, passed with a trailing slash.
    window.ApplySettings(orva::ParseConfIni("TCP_SERVER = 127.0.0.1\nTCP_PORT = " + std::to_string(port)),
                         QString::fromStdString(folder.string() + "/"));
    window.show();

    // How long the event loop goes without running a 5 ms timer.
    WindowRun result;
    QElapsedTimer sinceTick, clock;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { result.worstStall = std::max(result.worstStall, sinceTick.restart()); });
    tick.start(5);
    sinceTick.start();

    clock.start();
    window.SetReceiving(true);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Stops once the window's store holds every frame or after 120 s; checked every 10 ms, so
        // the measured time can run up to one poll interval past the last frame.
        if (window.model().records().recordCount() >= kFrames || clock.elapsed() > 120000)
            application.quit();
    });
    poll.start(10);
    application.exec();
    result.seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    // Serve sleeps a second after its last write before closing, so join can wait that long; the
    // wait falls outside the measured seconds.
    server.join();
    ::close(listener);

    const orva::RecordStore& store = window.model().records();
    result.decoded = store.recordCount();
    // The same order check as LoggedFrames, applied to the window's in-memory store instead of the
    // logs on disk.
    for (int r = 1; r <= store.recordCount(); ++r)
        result.outOfOrder += store.slot(r).values[2] != (r - 1) % 65536;
    result.frameLogLines = window.frameLog().rowCount();
    return result;
}

// The time until the receiver printed its line for the last frame.
double RunHeadless(const std::string& stream, const std::filesystem::path& folder, int& printed)
{
    int port = 0;
    const int listener = Listen(port);
    std::thread server(Serve, listener, std::cref(stream));
    QProcess receiver;
    printed = 0;
    QElapsedTimer clock;
    double seconds = 0;
    // Counts every line the receiver prints; seconds is set only when the kFrames-th line arrives,
    // so with fewer lines it stays 0 and main reports a rate of 0.
    QObject::connect(&receiver, &QProcess::readyReadStandardOutput, [&] {
        while (receiver.canReadLine()) {
            receiver.readLine();
            if (++printed == kFrames)
                seconds = static_cast<double>(clock.elapsed()) / 1000.0;
        }
    });
    clock.start();
    receiver.start(ORVA_DECODE_PATH,
                   {"--connect", QString("127.0.0.1:%1").arg(port), "--reconnect", "0", "--log-dir",
                    QString::fromStdString(folder.string())});
    receiver.waitForFinished(180000);  // it ends when the server closes
    server.join();
    ::close(listener);
    return seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built, so the window runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const auto folder = std::filesystem::temp_directory_path() / "orva-live-bench";
    // Clears what an earlier run left, so LoggedFrames counts only this run's logs; each run gets
    // its own subfolder for the same reason.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "window");
    std::filesystem::create_directories(folder / "headless");
    const std::string stream = Stream();

    const WindowRun window = RunWindow(application, stream, folder / "window");
    const auto [logged, loggedOutOfOrder] = LoggedFrames(folder / "window");
    int printed = 0;
    const double headlessSeconds = RunHeadless(stream, folder / "headless", printed);
    const auto [headlessLogged, headlessOutOfOrder] = LoggedFrames(folder / "headless");

    // Uses the frames actually decoded, while headlessRate uses kFrames because its time is set
    // only once all of them were printed.
    const double windowRate = window.decoded / window.seconds;
    const double headlessRate = headlessSeconds > 0 ? kFrames / headlessSeconds : 0;
    std::printf("Live load: %d frames in random writes of 1 to 8192 bytes over loopback\n", kFrames);
    std::printf("  window:       decoded %d (lost %d, out of order %d), frame-log lines %d,\n", window.decoded,
                kFrames - window.decoded, window.outOfOrder, window.frameLogLines);
    std::printf("                in the day's log %d (out of order %d), longest event-loop stall %lld ms\n", logged,
                loggedOutOfOrder, static_cast<long long>(window.worstStall));
    std::printf("  orva-decode --connect: printed %d, in the day's log %d (lost %d, out of order %d)\n", printed,
                headlessLogged, kFrames - headlessLogged, headlessOutOfOrder);
    std::printf("  frames per second: window %.0f, orva-decode --connect %.0f (ratio %.2f)\n", windowRate, headlessRate,
                windowRate > 0 ? headlessRate / windowRate : 0.0);
    std::filesystem::remove_all(folder);
    // The exit status is 0 only when every one of these counts matches.
    const bool complete = window.decoded == kFrames && window.outOfOrder == 0 && logged == kFrames
        && headlessLogged == kFrames && headlessOutOfOrder == 0 && printed == kFrames;
    return complete ? 0 : 1;
}
