/*
 * Drives a KissReplay server on loopback with a hand-stepped replay timer and checks what its TCP
 * clients receive. Beacons() builds numbered test beacons of equal length. Frames() gives the KISS
 * bytes a client should read, and NumbersIn() recovers the beacon numbers from a stream that may
 * have gaps. Reader drains its Qt socket on every readyRead, while NonReader is a raw socket that
 * reads only when asked, so the server's queue for it fills up. Each test calls Serve() first,
 * then connects clients, then steps the timer; the timer's asked list records every wake-up time
 * the replay requested, which is how pacing, looping and grace are checked.
 */
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "examples/beacon_builder.h"
#include "live/kiss_replay.h"
#include "sources/kiss_framing.h"
#include "tests/support/gtest_qtry.h"
#include "tests/support/manual_replay_timer.h"

namespace orva::test {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Where each test beacon carries its number: eight decimal digits, which
// never need escaping, so that every frame has the same length.
constexpr int kNumberByte = 100;
constexpr int kNumberDigits = 8;

// `count` beacons `gap` apart, numbered from 0.
std::vector<ReplayBeacon> Beacons(int count, milliseconds gap)
{
    const UtcMilliseconds start = sys_days{year{2026} / 12 / 12} + hours{9} + minutes{52};
    std::vector<ReplayBeacon> beacons;
    for (int i = 0; i < count; ++i) {
        samples::BeaconBuilder b;
        // Adding 100000000 and dropping the leading 1 pads the number to eight digits: for i = 42
        // the string is 100000042 and the digits are 00000042. This holds only for counts below
        // 100000000, beyond which nine digits would remain.
        const std::string digits = std::to_string(100000000 + i).substr(1);
        for (int k = 0; k < kNumberDigits; ++k)
            b.U8(kNumberByte + k, static_cast<unsigned char>(digits[static_cast<std::size_t>(k)]));
        // Beacon i is received at start + i × gap, so with a 1000 ms gap the beacon with i = 2
        // comes two seconds after the first; the formatted text and the time point carry the same
        // instant.
        const UtcMilliseconds time = start + i * gap;
        beacons.push_back({FormatTimestampWithMilliseconds(time), time, b.payload()});
    }
    return beacons;
}

// The KISS data frames of beacons [from, to), as a client reads them.
std::string Frames(const std::vector<ReplayBeacon>& beacons, std::size_t from, std::size_t to)
{
    std::string frames;
    // The test beacons need no escaping, so every frame here has the same size; Flood relies on
    // this to turn a byte count into a frame count.
    for (std::size_t i = from; i < to; ++i)
        frames += KissDataFrame(beacons[i].payload);
    return frames;
}

// The numbers of the beacons in a client's stream; fails the test unless
// the stream is whole frames of 272-byte beacons, nothing else.
std::vector<std::uint32_t> NumbersIn(const std::string& stream)
{
    std::vector<std::uint32_t> numbers;
    std::size_t at = 0;
    while (at < stream.size()) {
        // Each frame must begin exactly where the previous one ended. The search for the closing
        // FEND starts one past the opening one, so the opener is never taken as the closer.
        EXPECT_EQ(stream[at], kFend) << "at byte " << at;
        const std::size_t end = stream.find(kFend, at + 1);
        if (end == std::string::npos) {
            ADD_FAILURE() << "half a frame at the end, from byte " << at;
            break;
        }
        std::string frame;
        // Unescaping comes before the size check so the frame can be compared with 1 +
        // kBeaconLength, the command byte plus the payload, whatever escapes the raw bytes held.
        UnescapeKiss(std::string_view(stream).substr(at + 1, end - at - 1), frame);
        EXPECT_EQ(frame.size(), 1 + kBeaconLength) << "at byte " << at;
        EXPECT_EQ(frame[0], 0x00);
        // Only a frame of the right size is read for a number, so a malformed frame is reported by
        // the expectations above and then skipped instead of being parsed out of range.
        if (frame.size() == 1 + kBeaconLength) {
            // Payload byte k is frame byte k: the command byte comes first.
            numbers.push_back(static_cast<std::uint32_t>(
                std::stoul(frame.substr(static_cast<std::size_t>(kNumberByte), kNumberDigits))));
        }
        // Continues just past the closing FEND, where the next frame's opening FEND must sit.
        at = end + 1;
    }
    return numbers;
}

// A client that reads everything as soon as it comes.
class Reader {
public:
    explicit Reader(quint16 port)
    {
        // Appending on every readyRead keeps the server's queue for this client near empty, so it
        // is never the one that falls behind.
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { bytes += socket.readAll().toStdString(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    QTcpSocket socket;
    std::string bytes;
};

// A client that reads nothing until asked, with a small receive buffer, so
// that what is sent to it soon waits on the server's side.
class NonReader {
public:
    explicit NonReader(quint16 port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The receive buffer is set before connect so the window offered to the server stays
        // small, and unread bytes soon back up on the server's side.
        const int small = 4096;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        // A failed connect leaves connected() false, which the tests assert before relying on this
        // client.
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~NonReader() { ::close(fd_); }
    bool connected() const { return connected_; }

    // Reads what has come; true once the server closed the connection.
    bool ReadToTheEnd()
    {
        char buffer[65536];
        for (;;) {
            // MSG_DONTWAIT makes every call return at once: the loop drains whatever is already
            // buffered and stops at the first call that yields nothing.
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                bytes.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            // n == 0 is an orderly close by the server, and a negative result with an errno other
            // than EAGAIN or EWOULDBLOCK (a reset, for instance) also counts as the end. EAGAIN
            // means the connection is open and simply has nothing more yet.
            return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        }
    }
    std::string bytes;

private:
    int fd_ = -1;
    bool connected_ = false;
};

class KissReplayTest : public ::testing::Test {
protected:
    // Keeps a copy in recorded because the vector itself is moved into the replay, and listens on
    // port 0 so the system picks a free port, read back through port().
    void Serve(std::vector<ReplayBeacon> beacons, ReplaySettings settings = {})
    {
        recorded = beacons;
        // The replay gets the fixture's timer, so no wait passes until a test advances or fires
        // it.
        replay = std::make_unique<KissReplay>(std::move(beacons), settings, timer);
        const Status listening = replay->Listen(QHostAddress::LocalHost, 0);
        ASSERT_TRUE(listening.ok()) << Describe(listening);
    }

    ManualReplayTimer timer;
    std::vector<ReplayBeacon> recorded;
    std::unique_ptr<KissReplay> replay;
};

TEST_F(KissReplayTest, PlaysFromTheFirstConnectionOnCountingEveryWaitFromTheStart)
{
    Serve(Beacons(5, 1000ms), {.speed = 2});
    // Lets queued events run once; with no client connected the replay must not have asked the
    // timer for anything yet.
    QTest::qWait(0);
    EXPECT_TRUE(timer.asked.empty()) << "nothing goes before a client is there";
    // Moving the clock on before the client connects shows the schedule is anchored at the first
    // connection, not at Serve().
    timer.Advance(7s);
    Reader client(replay->port());
    QTRY_COMPARE(timer.asked.size(), std::size_t{1});
    const ReplayTimer::TimePoint start = timer.asked[0];
    EXPECT_EQ(start, timer.Now()) << "the first beacon goes as the first client connects";

    // Every wake-up comes 30 ms late; the beacons after it are not delayed by it.
    for (int i = 0; i < 5; ++i)
        timer.Fire(30ms);
    // The timer may have been asked for more points than this; only the first five, one per
    // beacon, are compared. At speed 2 the 1000 ms gap becomes 500 ms.
    ASSERT_GE(timer.asked.size(), std::size_t{5});
    const std::vector<ReplayTimer::TimePoint> asked(timer.asked.begin(), timer.asked.begin() + 5);
    EXPECT_EQ(asked,
              (std::vector<ReplayTimer::TimePoint>{start, start + 500ms, start + 1000ms, start + 1500ms,
                                                   start + 2000ms}));
    // Waiting for the size first lets the bytes arrive through the event loop before the content
    // is compared.
    QTRY_COMPARE(client.bytes.size(), Frames(recorded, 0, 5).size());
    EXPECT_EQ(client.bytes, Frames(recorded, 0, 5));
    EXPECT_EQ(replay->sent(), 5);
}

TEST_F(KissReplayTest, ALoopPausesASecondAndStartsAgainFromTheFirstBeacon)
{
    // Gaps of 2 s at speed 1 with looping on; the expected schedule below shows a 1 s pause
    // between the last beacon and the first one again.
    Serve(Beacons(3, 2000ms), {.speed = 1, .loop = true});
    QSignalSpy sent(replay.get(), &KissReplay::BeaconSent);
    Reader client(replay->port());
    QTRY_COMPARE(timer.asked.size(), std::size_t{1});
    const ReplayTimer::TimePoint start = timer.asked[0];
    // Seven firings send beacons 0, 1, 2, 0, 1, 2, 0; the eighth asked time is the next wake-up,
    // left pending.
    for (int i = 0; i < 7; ++i)
        timer.Fire();
    // Worked through: start, +2 s and +4 s for the three beacons; +5 s after the 1 s pause
    // restarts at beacon 0; then +7 s and +9 s; another pause to +10 s; and +12 s still waiting.
    EXPECT_EQ(timer.asked,
              (std::vector<ReplayTimer::TimePoint>{start, start + 2s, start + 4s, start + 5s, start + 7s, start + 9s,
                                                   start + 10s, start + 12s}));
    const std::string twice = Frames(recorded, 0, 3) + Frames(recorded, 0, 3) + Frames(recorded, 0, 1);
    QTRY_COMPARE(client.bytes.size(), twice.size());
    EXPECT_EQ(client.bytes, twice);
    ASSERT_EQ(sent.size(), 7);
    // BeaconSent's second argument is the running count of beacons sent, which keeps rising across
    // passes of the loop: 1 to 7 here, not restarting at each pass.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(sent[i][1].value<std::int64_t>(), i + 1);
    EXPECT_TRUE(timer.pending()) << "a loop never ends by itself";
}

TEST_F(KissReplayTest, AClientThatConnectsLateGetsWholeFramesFromTheNextBeaconOn)
{
    Serve(Beacons(6, 1000ms));
    Reader first(replay->port());
    QTRY_COMPARE(timer.asked.size(), std::size_t{1});
    timer.Fire();
    timer.Fire();
    QTRY_COMPARE(first.bytes, Frames(recorded, 0, 2));
    // The late client connects only after the first already holds both frames, and clients()
    // reaching 2 before the next firing makes sure it is registered in time for beacon 2.
    Reader late(replay->port());
    QTRY_COMPARE(replay->clients(), 2);
    for (int i = 2; i < 6; ++i)
        timer.Fire();
    QTRY_COMPARE(first.bytes, Frames(recorded, 0, 6));
    // The late client starts at beacon 2 with whole frames; nothing from before it joined is
    // replayed.
    QTRY_COMPARE(late.bytes, Frames(recorded, 2, 6));
}

// More beacons than a client's socket buffers and its queue on the
// server's side take (Linux lets a socket's send buffer grow to 4 MiB).
constexpr int kFloodBeacons = 20000;
// Fewer than fill a client's queue.
constexpr int kFloodBatch = 200;
// A frame is the payload plus FEND, command byte and FEND: 275 bytes for a 272-byte beacon. A
// batch is 200 × 275 = 55000 bytes, and this keeps a batch under one client's queue limit, so the
// fast reader can never have frames dropped.
static_assert(kFloodBatch * (3 + kBeaconLength) < kReplayClientQueueLimit);

// Sends every beacon of the flood in batches, each once `fast` has read all
// before it: it never has more than a batch queued.
void Flood(ManualReplayTimer& timer, const Reader& fast, const std::string& all)
{
    // With equal frames, 20000 frames give frameBytes = all.size() / 20000, so the count of
    // beacons sent maps to an exact byte count.
    const std::size_t frameBytes = all.size() / kFloodBeacons;  // the test beacons need no escaping
    for (int sent = 0; sent < kFloodBeacons;) {
        for (int i = 0; i < kFloodBatch && sent < kFloodBeacons; ++i, ++sent)
            timer.Fire();
        // Waiting until the fast client has read every frame sent so far before the next batch
        // keeps its queue under one batch, so only the slow client can overflow.
        QTRY_COMPARE(fast.bytes.size(), static_cast<std::size_t>(sent) * frameBytes);
    }
}

TEST_F(KissReplayTest, AClientThatReadsTooSlowlyMissesWholeFramesAndHoldsUpNobody)
{
    Serve(Beacons(kFloodBeacons, 1000ms));
    QSignalSpy said(replay.get(), &KissReplay::Said);
    QSignalSpy finished(replay.get(), &KissReplay::Finished);
    // The slow client connects first; whatever order the server writes to its clients in, the fast
    // one must still receive every frame.
    NonReader slow(replay->port());
    ASSERT_TRUE(slow.connected());
    Reader fast(replay->port());
    QTRY_COMPARE(replay->clients(), 2);
    const std::string all = Frames(recorded, 0, recorded.size());
    // Confirms the fixed frame length that Flood depends on: 20000 × 275 bytes.
    ASSERT_EQ(all.size(), kFloodBeacons * (3 + kBeaconLength));

    Flood(timer, fast, all);
    EXPECT_EQ(fast.bytes, all);
    EXPECT_EQ(finished.size(), 0) << "the slow client still has beacons queued";
    EXPECT_EQ(said.size(), 0) << "said once, when it leaves";

    // Now it reads: it gets what was queued for it and then the end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow.ReadToTheEnd(); }, 10000));
    const std::vector<std::uint32_t> got = NumbersIn(slow.bytes);
    ASSERT_GT(got.size(), 0u);
    for (std::size_t i = 1; i < got.size(); ++i)
        ASSERT_LT(got[i - 1], got[i]) << "in order";
    // Frames missing from the slow stream are the dropped ones. The strictly rising numbers above
    // show whole frames were skipped, never reordered or repeated, and the Said text must report
    // this same count.
    const auto dropped = static_cast<std::size_t>(kFloodBeacons) - got.size();
    ASSERT_GT(dropped, 0u);
    // Finished waits for the slow client to leave, which happens only once its queue has drained.
    QTRY_COMPARE(finished.size(), 1);
    ASSERT_EQ(said.size(), 1);
    const QString text = said[0][0].toString();
    EXPECT_TRUE(text.startsWith("client 127.0.0.1:")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QString(" read too slowly: %1 beacons were not sent to it").arg(dropped)))
        << text.toStdString() << " (" << dropped << " dropped)";
}

TEST_F(KissReplayTest, AtTheEndAClientThatReadsNothingIsCutOffAfterTheGrace)
{
    // 10 ms gaps and a 3 s grace: after the last beacon the replay waits for the grace, not for
    // the stuck client.
    Serve(Beacons(kFloodBeacons, 10ms), {.closeGrace = 3s});
    QSignalSpy said(replay.get(), &KissReplay::Said);
    QSignalSpy finished(replay.get(), &KissReplay::Finished);
    NonReader stuck(replay->port());
    ASSERT_TRUE(stuck.connected());
    Reader fast(replay->port());
    QTRY_COMPARE(replay->clients(), 2);
    Flood(timer, fast, Frames(recorded, 0, recorded.size()));

    // The fast client has everything and has been closed by the server. The stuck one still has
    // bytes queued, so the only pending wake-up is the grace, 3 s from now.
    QTRY_COMPARE(fast.socket.state(), QAbstractSocket::UnconnectedState);
    ASSERT_TRUE(timer.pending());
    EXPECT_EQ(timer.asked.back(), timer.Now() + 3s);
    EXPECT_EQ(finished.size(), 0);
    // Firing the grace ends the run before any event loop runs: Finished is already emitted, and
    // the stuck client is reported as too slow and dropped.
    timer.Fire();
    EXPECT_EQ(finished.size(), 1);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0][0].toString().contains("read too slowly")) << said[0][0].toString().toStdString();
    EXPECT_EQ(replay->clients(), 0);
    // Once cut off, the stuck socket reads what its buffer held and then sees the close.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stuck.ReadToTheEnd(); }, 5000)) << "the connection is closed";
}

TEST_F(KissReplayTest, ClientsThatReadEverythingEndItWithoutWaitingForTheGrace)
{
    // Both clients drain everything, so the replay finishes after the last beacon without any
    // grace timer having to fire.
    Serve(Beacons(3, 1000ms));
    QSignalSpy finished(replay.get(), &KissReplay::Finished);
    Reader a(replay->port()), b(replay->port());
    QTRY_COMPARE(replay->clients(), 2);
    for (int i = 0; i < 3; ++i)
        timer.Fire();
    QTRY_COMPARE(finished.size(), 1);
    EXPECT_EQ(a.bytes, Frames(recorded, 0, 3));
    EXPECT_EQ(b.bytes, Frames(recorded, 0, 3));
    QTRY_COMPARE(a.socket.state(), QAbstractSocket::UnconnectedState);
}

TEST_F(KissReplayTest, StopEndsAtOnce)
{
    // A looping replay with 10 s gaps never finishes by itself; Stop must emit Finished at once,
    // cancel the pending wake-up and close the client.
    Serve(Beacons(3, 10000ms), {.loop = true});
    QSignalSpy finished(replay.get(), &KissReplay::Finished);
    Reader client(replay->port());
    QTRY_COMPARE(timer.asked.size(), std::size_t{1});
    timer.Fire();
    QTRY_COMPARE(client.bytes, Frames(recorded, 0, 1));
    replay->Stop();
    EXPECT_EQ(finished.size(), 1);
    EXPECT_FALSE(timer.pending());
    QTRY_COMPARE(client.socket.state(), QAbstractSocket::UnconnectedState);
}

TEST_F(KissReplayTest, ATakenPortIsAFailureNamingTheAddress)
{
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost));
    // A second replay on the same timer, never started; it is only asked to listen on a port that
    // another server already holds.
    KissReplay second(Beacons(1, 1000ms), {}, timer);
    const Status listening = second.Listen(QHostAddress::LocalHost, taken.serverPort());
    ASSERT_FALSE(listening.ok());
    // The failure's subject is host:port, so the message names the address that was taken.
    EXPECT_EQ(listening.subject(), "127.0.0.1:" + std::to_string(taken.serverPort()));
}

}  // namespace
}  // namespace orva::test
