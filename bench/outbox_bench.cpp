// The SiDS outbox of orva-decode --connect: how many frames a second it
// takes through to a server on the loopback address that accepts at once
// (each frame appended and fsynced, sent, then marked sent and fsynced),
// and how large the outbox grows while 10,000 frames wait for a server
// that is down.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "examples/beacon_builder.h"
#include "sources/kiss_framing.h"
#include "tests/support/http_test_server.h"

namespace {

QByteArray Frames(int count)
{
    QByteArray stream;
    for (int i = 0; i < count; ++i) {
        orva::samples::BeaconBuilder b;
        b.U16(53, static_cast<unsigned>(i % 65536)).U8(51, 2);
        const std::string frame = orva::KissDataFrame(b.payload());
        stream.append(frame.data(), static_cast<qsizetype>(frame.size()));
    }
    return stream;
}

QStringList Arguments(quint16 kissPort, quint16 httpPort, const QString& logDir)
{
    return {"--connect",   QString("127.0.0.1:%1").arg(kissPort),
            "--log-dir",   logDir,
            "--sids",      QString("http://127.0.0.1:%1/api/telemetry/").arg(httpPort),
            "--norad-id",  "99999",
            "--callsign",  "N0CALL",
            "--latitude",  "49.73145",
            "--longitude", "8.95564"};
}

// Runs the receiver on `frames` frames; `done` says when to stop it.
bool Run(int frames, quint16 httpPort, const QString& logDir, const std::function<bool()>& done, qint64& elapsed)
{
    QTcpServer kiss;
    kiss.listen(QHostAddress::LocalHost);
    QProcess receiver;
    receiver.setStandardOutputFile(QProcess::nullDevice());
    receiver.setStandardErrorFile(logDir + "/err.txt");
    receiver.start(ORVA_DECODE_PATH, Arguments(kiss.serverPort(), httpPort, logDir));
    if (!kiss.waitForNewConnection(10000))
        return false;
    QTcpSocket* peer = kiss.nextPendingConnection();
    QElapsedTimer timer;
    timer.start();
    peer->write(Frames(frames));
    // An event loop of its own: QTest::qWaitFor sleeps between its looks,
    // which would slow the server's answers down.
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (done() || timer.elapsed() > 600000)
            loop.quit();
    });
    look.start(5);
    loop.exec();
    const bool finished = done();
    elapsed = timer.elapsed();
    receiver.terminate();
    receiver.waitForFinished(20000);
    return finished;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int throughputFrames = argc > 1 ? std::atoi(argv[1]) : 2000;

    {
        QTemporaryDir dir;
        int accepted = 0;
        orva::test::HttpTestServer server([&](const orva::test::HttpTestServer::Request&) {
            ++accepted;
            return orva::test::HttpTestServer::Answer{201, "{}"};
        });
        qint64 ms = 0;
        if (!Run(
                throughputFrames, server.port(), dir.path(), [&] { return accepted >= throughputFrames; }, ms)) {
            std::fprintf(stderr, "the server got %d of %d frames\n", accepted, throughputFrames);
            return 1;
        }
        std::printf("outbox to a server on 127.0.0.1 answering 201: %d frames in %.2f s, %.0f frames/s\n",
                    throughputFrames, static_cast<double>(ms) / 1000,
                    throughputFrames * 1000.0 / static_cast<double>(ms));
    }
    {
        QTemporaryDir dir;
        QTcpServer probe;  // a port nobody listens on once it closes: the server is down
        probe.listen(QHostAddress::LocalHost);
        const quint16 downPort = probe.serverPort();
        probe.close();
        constexpr int kWaiting = 10000;
        const std::string items = dir.path().toStdString() + "/outbox/sids.items";
        const std::uintmax_t expected = kWaiting * std::uintmax_t{25 + 544 + 1};  // time, space, hex, line break
        qint64 ms = 0;
        const bool all = Run(
            kWaiting, downPort, dir.path(),
            [&] {
                std::error_code error;
                return std::filesystem::file_size(items, error) >= expected;
            },
            ms);
        std::uintmax_t folder = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path().toStdString() + "/outbox"))
            folder += entry.is_regular_file() ? entry.file_size() : 0;
        std::printf("outbox with the server down after %d frames%s: %.2f MB (%ju bytes, %.0f bytes a frame), "
                    "taken in at %.0f frames/s\n",
                    kWaiting, all ? "" : " (not all arrived)", static_cast<double>(folder) / 1e6, folder,
                    static_cast<double>(folder) / kWaiting, kWaiting * 1000.0 / static_cast<double>(ms));
    }
    return 0;
}
