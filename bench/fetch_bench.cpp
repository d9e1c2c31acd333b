// orva-decode --satnogs-db: how long fetching 100,000 frames in pages of
// 100 from a stand-in of the SatNOGS DB on the loopback address takes into
// an empty archive folder, and how many bytes the archive holds for them.
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/http_test_server.h"

namespace {

// The server cuts the frames into pages of this many; the printed line reports it as well.
constexpr int kPageSize = 100;

// The pages the DB would give, newest first: a beacon every 10 s, each of
// its own bytes, from two stations in turn.
std::vector<QByteArray> Pages(int frames)
{
    std::vector<QByteArray> pages;
    // Frame i is stamped 10 s before this instant times i. So 100,000 frames span 1,000,000 s,
    // about 11.6 days.
    const long long newest = 1'796'774'400;  // 2026-12-09 00:00:00 UTC
    QByteArray page;
    for (int i = 0; i < frames; ++i) {
        const QDateTime time = QDateTime::fromSecsSinceEpoch(newest - 10LL * i, Qt::UTC);
        // Each frame is 544 hex characters of zeros (272 bytes), with its leading characters
        // replaced by i in hex. For example, i = 255 starts with "ff", so no two frames hold the
        // same bytes.
        QByteArray frame(2 * 272, '0');
        const QByteArray number = QByteArray::number(i, 16);
        frame.replace(0, number.size(), number);
        // "[" opens each new page and "," joins objects within it. The observer alternates between
        // two callsigns by parity of i.
        page += QByteArray(page.isEmpty() ? "[" : ",")
            + R"({"sat_id": "XXXX-0000", "norad_cat_id": 99999, "timestamp": ")" + time.toString(Qt::ISODate).toLatin1()
            + R"(", "frame": ")" + frame + R"(", "observer": ")" + (i % 2 ? "DL1ABC-JN49" : "OK2XYZ-JN79")
            + R"(", "station_id": 7, "app_source": "network"})";
        // A page is closed every kPageSize frames and at the last frame. For example, 250 frames
        // give pages of 100, 100 and 50.
        if ((i + 1) % kPageSize == 0 || i + 1 == frames) {
            pages.push_back(page + "]");
            page.clear();
        }
    }
    return pages;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int frames = argc > 1 ? std::atoi(argv[1]) : 100'000;
    const std::vector<QByteArray> pages = Pages(frames);
    orva::test::HttpTestServer server([&pages](const orva::test::HttpTestServer::Request& request) {
        // With no '?', indexOf gives -1 and the whole target is parsed. A missing page value reads
        // as 0, so such a request gets the first page.
        const QUrlQuery query(QString::fromLatin1(request.target.mid(request.target.indexOf('?') + 1)));
        const std::size_t page = query.queryItemValue(QStringLiteral("page")).toULong();
        // A page number past the end is answered with an empty JSON array.
        orva::test::HttpTestServer::Answer answer{200, page < pages.size() ? pages[page] : QByteArray("[]")};
        // A Link header with rel="next" is added only while a further page exists. It carries the
        // same query with the page replaced, so the last page has none.
        if (page + 1 < pages.size()) {
            QUrlQuery next = query;
            next.removeAllQueryItems(QStringLiteral("page"));
            next.addQueryItem(QStringLiteral("page"), QString::number(page + 1));
            answer.headers.append(
                {"Link", "</api/telemetry/?" + next.toString(QUrl::FullyEncoded).toLatin1() + ">; rel=\"next\""});
        }
        return answer;
    });
    QTemporaryDir dir;
    const QString archive = dir.path() + "/archive";
    QProcess fetch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child gets the parent's whole environment plus this token setting.
    environment.insert(QStringLiteral("ORVA_SATNOGS_TOKEN"), QStringLiteral("bench"));
    fetch.setProcessEnvironment(environment);
    // Standard error goes to a file that is kept for reading if the fetch fails.
    fetch.setStandardErrorFile(dir.path() + "/err.txt");
    QElapsedTimer timer;
    timer.start();
    fetch.start(ORVA_DECODE_PATH,
                {"--satnogs-db", QString("http://127.0.0.1:%1/api/telemetry/").arg(server.port()), "--norad-id",
                 "99999", "--archive", archive});
    // An event loop of its own, so that the server answers while the fetch runs.
    QEventLoop loop;
    QObject::connect(&fetch, &QProcess::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // The pages were built before the timer started, so the figure covers only the process from
    // its start to its exit.
    const double seconds = static_cast<double>(timer.elapsed()) / 1000;
    if (fetch.exitStatus() != QProcess::NormalExit || fetch.exitCode() != 0) {
        std::fprintf(stderr, "the fetch failed; see %s/err.txt\n", qPrintable(dir.path()));
        // The temporary directory is kept so that err.txt survives for inspection.
        dir.setAutoRemove(false);
        return 1;
    }
    std::uintmax_t bytes = 0;
    int days = 0;
    for (const auto& entry : std::filesystem::directory_iterator(archive.toStdString()))
        if (entry.path().filename().string().front() != '.') {
            bytes += entry.file_size();
            ++days;
        }
    // The byte total is scaled to 100,000 frames. For example, 30 MB for 50,000 frames prints
    // 60.0.
    std::printf("fetch of %d frames (pages of %d) from a stand-in on 127.0.0.1 into an empty archive: %.2f s, "
                "%.0f frames/s; the archive: %d day files, %.1f MB per 100,000 frames\n",
                frames, kPageSize, seconds, frames / seconds, days,
                static_cast<double>(bytes) / 1e6 * 100'000 / frames);
    return 0;
}
