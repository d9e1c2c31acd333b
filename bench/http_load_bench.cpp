// orva-decode --connect taking 20,000 beacons from a KISS server on the
// loopback address as fast as TCP carries them, without --http and with
// --http while 50 clients ask for /metrics every 100 ms each: the frames
// per second of both, side by side, and that every frame was printed.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "examples/beacon_builder.h"
#include "sources/kiss_framing.h"

namespace {

constexpr int kFrames = 20000;
constexpr int kClients = 50;
constexpr int kPollMilliseconds = 100;

// Each beacon sets a counter from i, wrapping at 65,536, so consecutive frames differ. Its other
// two settings are the same in every frame.
std::string Stream()
{
    std::string stream;
    for (int i = 0; i < kFrames; ++i) {
        orva::samples::BeaconBuilder b;
        b.U16(53, static_cast<unsigned>(i % 65536)).U8(51, 2).U16(151, 900);
        stream += orva::KissDataFrame(b.payload());
    }
    return stream;
}

// A blocking KISS server on its own thread: accepts one client, waits for
// `go`, sends the stream and closes.
class Feed {
public:
    explicit Feed(const std::string& stream) : stream_(stream)
    {
        // The address is zeroed, so its port is 0 and the kernel picks a free one. getsockname
        // then reads the chosen port back.
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(listener_, 1);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            // accept blocks until the receiver connects. The thread then waits on go_, so the
            // stream starts only after the clock has started.
            const int client = ::accept(listener_, nullptr, nullptr);
            while (!go_)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Partial sends are resumed from where they stopped. MSG_NOSIGNAL turns a closed peer
            // into an error return, which ends the loop, rather than a SIGPIPE.
            for (std::size_t sent = 0; client >= 0 && sent < stream_.size();) {
                const ssize_t n = ::send(client, stream_.data() + sent, stream_.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<std::size_t>(n);
            }
            ::close(client);
        });
    }
    // Setting go_ releases a thread still waiting for Go. Shutting the listener down wakes an
    // accept that is still blocked; it returns a negative descriptor and nothing is sent.
    ~Feed()
    {
        go_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    int port() const { return port_; }
    void Go() { go_ = true; }

private:
    // A reference, so the string passed in must outlive the Feed; in Receive it is the caller's
    // stream.
    const std::string& stream_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> go_{false};
    std::thread thread_;
};

// A client asking for /metrics over one keep-alive connection every 100 ms.
class Poller {
public:
    explicit Poller(quint16 port)
    {
        socket_.connectToHost(QHostAddress::LocalHost, port);
        QObject::connect(&socket_, &QTcpSocket::readyRead, [this] {
            received_ += socket_.readAll();
            // An answer is complete once its body, as long as it says, is in.
            for (;;) {
                // An answer is parsed from its header end and the Content-Length value after the
                // 16-character label. For example, headers ending at offset 80 with a body of 120
                // need 204 bytes before the answer is removed and counted. The loop handles
                // several answers arriving in one read.
                const auto end = received_.indexOf("\r\n\r\n");
                const auto length = received_.indexOf("Content-Length: ");
                if (end < 0 || length < 0)
                    return;
                const qsizetype body =
                    received_.mid(length + 16, received_.indexOf("\r\n", length) - length - 16).toLongLong();
                if (received_.size() < end + 4 + body)
                    return;
                received_.remove(0, end + 4 + body);
                ++answers;
            }
        });
        // A request goes out every 100 ms whether or not the previous one was answered, so
        // requests can queue on the connection.
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { socket_.write("GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"); });
        timer_.start(kPollMilliseconds);
    }
    int answers = 0;

private:
    QTcpSocket socket_;
    QTimer timer_;
    QByteArray received_;
};

struct Run {
    double seconds = 0;
    int printed = 0;
    int answers = 0;
};

Run Receive(const std::string& stream, const std::filesystem::path& folder, bool http)
{
    Feed feed(stream);
    QProcess receiver;
    Run run;
    QElapsedTimer clock;
    std::vector<std::unique_ptr<Poller>> pollers;
    // Each standard-output line counts as one printed frame. The clock is read at the 20,000th
    // line.
    QObject::connect(&receiver, &QProcess::readyReadStandardOutput, [&] {
        while (receiver.canReadLine()) {
            receiver.readLine();
            if (++run.printed == kFrames)
                run.seconds = static_cast<double>(clock.elapsed()) / 1000.0;
        }
    });
    QStringList arguments = {"--connect", QString("127.0.0.1:%1").arg(feed.port()), "--reconnect", "0",
                             "--log-dir", QString::fromStdString(folder.string())};
    // Port 0 lets the program choose its own port; the real port is read from its standard-error
    // line below.
    if (http)
        arguments << "--http"
                  << "127.0.0.1:0";
    receiver.start(ORVA_DECODE_PATH, arguments);
    receiver.waitForStarted();
    if (http) {
        // The port from the start's line; the clients poll before the first frame.
        QString err;
        const QRegularExpression line("status page on http://127\\.0\\.0\\.1:(\\d+)/");
        QRegularExpressionMatch found;
        QElapsedTimer waited;
        waited.start();
        // Standard error is polled in 10 ms waits for up to 10 s. If the line never appears, no
        // pollers are made and the run goes on without clients.
        while (!(found = line.match(err)).hasMatch() && waited.elapsed() < 10000) {
            receiver.waitForFinished(10);
            err += receiver.readAllStandardError();
        }
        for (int i = 0; i < kClients && found.hasMatch(); ++i)
            pollers.push_back(std::make_unique<Poller>(static_cast<quint16>(found.captured(1).toUInt())));
        // Events are processed for 300 ms so the clients connect and poll a few times before any
        // frame flows.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 3 * kPollMilliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    clock.start();
    feed.Go();
    QTimer end;
    // The check runs every 5 ms. It quits once every frame is printed or after 180 s; in the
    // second case seconds stays 0 and the run counts as incomplete.
    QObject::connect(&end, &QTimer::timeout, [&] {
        if (run.printed >= kFrames || clock.elapsed() > 180000)
            QCoreApplication::quit();
    });
    end.start(5);
    QCoreApplication::exec();
    for (const auto& poller : pollers)
        run.answers += poller->answers;
    // Waits up to 30 s for the program to end before its QProcess is destroyed.
    receiver.waitForFinished(30000);
    return run;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // At least one round, even for a zero or unreadable argument.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const auto folder = std::filesystem::temp_directory_path() / "orva-http-bench";
    const std::string stream = Stream();
    double plain = 0, served = 0;
    int answers = 0;
    bool complete = true;
    // Each round runs without and then with --http, each into an emptied log folder, and the
    // seconds are summed per mode.
    for (int round = 0; round < rounds; ++round) {
        for (const bool http : {false, true}) {
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            const Run run = Receive(stream, folder, http);
            complete = complete && run.printed == kFrames;
            (http ? served : plain) += run.seconds;
            answers += run.answers;
        }
    }
    std::filesystem::remove_all(folder);
    // The rate is all frames over the summed seconds. For example, 3 rounds of 2 s each give
    // 60,000 / 6 = 10,000 frames per second.
    const double plainRate = kFrames * rounds / plain;
    const double servedRate = kFrames * rounds / served;
    std::printf("HTTP face under load: %d frames over loopback, %d rounds\n", kFrames, rounds);
    std::printf("  frames per second: without --http %.0f, with --http and %d clients polling /metrics every %d ms"
                " %.0f (ratio %.2f)\n",
                plainRate, kClients, kPollMilliseconds, servedRate, servedRate / plainRate);
    std::printf("  /metrics answers during the runs with --http: %d\n", answers);
    // Exits with 1 if any run failed to print all 20,000 frames.
    return complete ? 0 : 1;
}
