// 20,000 beacons from a KISS server on the loopback address, in writes of
// random size as fast as TCP takes them, into the open window. Every frame
// must arrive decoded, logged and in order while the window keeps
// answering its event loop.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "sources/conf_ini.h"
#include "decoder/decoder_session.h"
#include "examples/beacon_builder.h"
#include "sources/kiss_file_reader.h"
#include "sources/kiss_framing.h"
#include "ui/frame_log_model.h"
#include "ui/main_window.h"

namespace {

constexpr int kFrames = 20000;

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

// A plain blocking server in its own thread: accepts one client and writes
// the whole stream in random-sized pieces.
void Serve(int listener, const std::string& stream)
{
    const int client = ::accept(listener, nullptr, nullptr);
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> size(1, 8192);
    for (std::size_t sent = 0; sent < stream.size();) {
        const std::size_t piece = std::min(size(random), stream.size() - sent);
        const ssize_t n = ::send(client, stream.data() + sent, piece, 0);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    ::sleep(1);
    ::close(client);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const auto folder = std::filesystem::temp_directory_path() / "orva-live-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);

    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("listen");
        return 1;
    }
    const std::string stream = Stream();
    std::thread server(Serve, listener, std::cref(stream));

    orva::ui::MainWindow window;
    window.ApplySettings(orva::ParseConfIni("TCP_SERVER = 127.0.0.1\nTCP_PORT = " + std::to_string(ntohs(address.sin_port))),
                    QString::fromStdString(folder.string() + "/"));
    window.show();

    // How long the event loop goes without running a 5 ms timer.
    QElapsedTimer sinceTick, clock;
    qint64 worstStall = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        worstStall = std::max(worstStall, sinceTick.restart());
    });
    tick.start(5);
    sinceTick.start();

    clock.start();
    window.SetReceiving(true);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (window.session().store.recordCount() >= kFrames || clock.elapsed() > 120000)
            application.quit();
    });
    poll.start(10);
    application.exec();
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    server.join();
    ::close(listener);

    const orva::RecordStore& store = window.session().store;
    int outOfOrder = 0;
    for (int r = 1; r <= store.recordCount(); ++r)
        outOfOrder += store.slot(r).values[2] != (r - 1) % 65536;

    orva::DecoderSession check;
    orva::NullDecodeSink sink;
    orva::LoadObserver observer;
    orva::LoadRun run{check, sink, observer, {}, {}};
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        orva::LoadKissFile(entry.path().string(), run);

    std::printf("Live load: %d frames in random writes of 1 to 8192 bytes over loopback\n", kFrames);
    std::printf("  decoded:             %d (lost %d, out of order %d)\n", store.recordCount(),
                kFrames - store.recordCount(), outOfOrder);
    std::printf("  frame-log lines:     %d\n", window.frameLog().rowCount());
    std::printf("  in the day's log:    %d\n", check.store.recordCount());
    std::printf("  frames per second:   %.0f\n", store.recordCount() / seconds);
    std::printf("  longest event-loop stall: %lld ms\n", static_cast<long long>(worstStall));
    std::filesystem::remove_all(folder);
    return store.recordCount() == kFrames && outOfOrder == 0 ? 0 : 1;
}
