/*
 * Runs the TCP KISS client against local servers: one that sends a fixed stream and then closes, a
 * port nobody listens on, and a peer that closes either in order or by reset. The tests check that
 * everything received before a close is still decoded. They also check that buffering stays
 * bounded, that retry delays double up to the set limit, and how each kind of loss is reported.
 */
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <thread>

#include "sources/kiss_framing.h"
#include "sources/tcp_kiss_client.h"
#include "tests/support/gtest_qtry.h"
#include "tests/support/marked_beacon.h"
#include "tests/support/sending_server.h"

namespace orva::test {
namespace {

using namespace std::chrono_literals;

TEST(TcpKissClient, AReconnectDecodesEverythingReceivedBeforeThePeerClosed)
{
    constexpr int kFrames = 20000;
    std::string stream;
    for (int i = 0; i < kFrames; ++i)
        stream += KissDataFrame(MarkedBeacon(i % 200));
    SendingServer server(stream);

    TcpKissClient client;
    client.SetRemote("127.0.0.1", server.port());
    client.SetReconnectSeconds(1);
    int received = 0;
    bool inOrder = true;
    QObject::connect(&client, &TcpKissClient::FrameReceived, [&](const QByteArray&, const QByteArray& unescaped) {
        // Byte 51 of each unescaped frame must equal its position modulo 200, the mark it was
        // built with.
        inOrder = inOrder && static_cast<std::uint8_t>(unescaped[51]) == received % 200;
        ++received;
        // Over 20000 frames the sleeps alone take at least 2 s, twice the 1 s reconnect.
        std::this_thread::sleep_for(100us);  // a window busy decoding and drawing
    });
    ASSERT_TRUE(client.Connect().ok());
    // The frames take longer to decode than the reconnect waits.
    QTRY_VERIFY_WITH_TIMEOUT(server.finished() && client.State() != ConnectionState::Connected, 20000);
    // After the reconnect the count must still be exactly 20000, with none lost and none counted
    // twice.
    QTest::qWait(1500);  // past the reconnect
    EXPECT_EQ(received, kFrames);
    EXPECT_TRUE(inOrder);
}

TEST(TcpKissClient, HoldsABoundedAmountOfWhatAFastServerSends)
{
    // 48 << 20 is 50,331,648 bytes.
    SendingServer server(std::string(48 << 20, 'x'));  // 48 MB and never a FEND
    TcpKissClient client;
    client.SetRemote("127.0.0.1", server.port());
    qint64 largest = 0;
    QTimer sample;
    // Samples the client's buffered bytes every 1 ms and keeps the peak.
    QObject::connect(&sample, &QTimer::timeout, [&] { largest = std::max(largest, client.BufferedBytes()); });
    sample.start(1);
    // The window is now and then busy drawing while the server keeps sending.
    QTimer busy;
    QObject::connect(&busy, &QTimer::timeout, [] { std::this_thread::sleep_for(30ms); });
    // Every 40 ms the event loop is blocked for 30 ms.
    busy.start(40);
    ASSERT_TRUE(client.Connect().ok());
    QTRY_VERIFY_WITH_TIMEOUT(server.finished(), 60000);
    client.Close();
    // A peak above zero shows the sampler saw data at all; the bound is one read buffer plus one
    // largest frame.
    EXPECT_GT(largest, 0);
    EXPECT_LE(largest, TcpKissClient::kReadBufferBytes + static_cast<qint64>(KissStreamDeframer::kMaxFrameBytes));
}

TEST(TcpKissClient, FailedAttemptsWaitLongerEachTime)
{
    QTcpServer probe;  // a port that nobody listens on once the probe closes
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    // Closing the probe leaves a port that refuses connections.
    probe.close();

    TcpKissClient client;
    client.SetRemote("127.0.0.1", port);
    client.SetReconnectSeconds(4);  // 1 s first, doubling up to 4
    QSignalSpy lost(&client, &TcpKissClient::ConnectionLost);
    ASSERT_TRUE(client.Connect().ok());
    QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 3, 8000);
    // The second ConnectionLost argument is the wait before the next try: 1, 2, then 4 s. All
    // three arrive in about 3 s, within the 8 s allowed.
    EXPECT_EQ(lost[0][1].toInt(), 1);
    EXPECT_EQ(lost[1][1].toInt(), 2);
    EXPECT_EQ(lost[2][1].toInt(), 4);
    client.Close();
    // After Close no retry is pending.
    EXPECT_FALSE(client.SecondsToRetry().has_value());
}

TEST(TcpKissClient, AResetIsAnErrorWhereAnOrderlyCloseIsNot)
{
    struct Case {
        bool reset;
        ConnectionState state;
        const char* text;
    };
    for (const Case& c : {Case{false, ConnectionState::PeerClosing, "The remote host closed the connection"},
                          Case{true, ConnectionState::Error, "The server reset the connection"}}) {
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        TcpKissClient client;
        client.SetRemote("127.0.0.1", server.serverPort());
        QSignalSpy lost(&client, &TcpKissClient::ConnectionLost);
        ASSERT_TRUE(client.Connect().ok());
        ASSERT_TRUE(server.waitForNewConnection(3000));
        QTcpSocket* peer = server.nextPendingConnection();
        // The test waits for Connected first, so the loss comes from an established connection.
        QTRY_COMPARE(client.State(), ConnectionState::Connected);
        if (c.reset) {
            const linger abrupt{1, 0};  // close with RST instead of FIN
            ::setsockopt(static_cast<int>(peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
            peer->abort();
        } else {
            peer->disconnectFromHost();
        }
        QTRY_COMPARE(lost.size(), 1);
        // ErrorText and the signal's first argument carry the same text.
        EXPECT_EQ(client.State(), c.state) << c.reset;
        EXPECT_EQ(client.ErrorText(), c.text);
        EXPECT_EQ(lost[0][0].toString(), c.text);
    }
}

}  // namespace
}  // namespace orva::test
