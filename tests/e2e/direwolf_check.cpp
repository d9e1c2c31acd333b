// Receives beacons from a real KISS server with the window's own client and
// checks that every expected frame was decoded, in order, and logged to the
// day's KISS file. Exit status 0 when all of them were. With --log it only
// checks the day's logs another receiver (orva-decode --connect) wrote.
//
//   orva-direwolf-check PORT FRAMES.bin LOG_FOLDER TIMEOUT_SECONDS
//   orva-direwolf-check --log FRAMES.bin LOG_FOLDER
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "config/conf_ini.h"
#include "config/file_content.h"
#include "decoder/frame_decoder.h"
#include "sources/kiss_file_reader.h"
#include "sources/kiss_framing.h"
#include "sources/open_files.h"
#include "tests/support/store_filler.h"
#include "ui/main_window.h"

namespace {

// Decodes one frame's payload into the field values the receiver should have stored for it; only
// the first kBeaconLength bytes of the payload are read.
std::array<double, orva::kFieldCount> Expected(const std::string& payload)
{
    std::array<double, orva::kFieldCount> values{};
    orva::DecodeBeaconValues(orva::BeaconBytes(reinterpret_cast<const std::uint8_t*>(payload.data()),
                                               orva::kBeaconLength),
                             values);
    return values;
}

// Record r is compared with bytes (r-1)*272 to r*272 of the frames file, and every missing frame
// or extra record adds one: with 10 expected, 8 stored and one of those wrong, the result is 1 + 2
// = 3.
int Mismatches(const orva::RecordStore& store, const std::string& frames, int expected)
{
    int bad = 0;
    for (int r = 1; r <= std::min(expected, store.recordCount()); ++r)
        bad += store.slot(r).values != Expected(frames.substr(static_cast<std::size_t>(r - 1) * 272, 272));
    return bad + std::abs(expected - store.recordCount());
}

// Every beacon in the folder's day logs, in file-name order.
std::unique_ptr<orva::RecordStore> Logged(const std::string& folder)
{
    auto logged = std::make_unique<orva::RecordStore>();
    orva::StoreFiller filler(*logged);
    orva::FileReading reading(filler);
    std::vector<std::string> logs;
    // Only files with the .kss extension are read as day logs; anything else in the folder is
    // skipped.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".kss")
            logs.push_back(entry.path().string());
    // directory_iterator gives no set order, so the names are sorted before reading to make the
    // record order repeatable.
    std::sort(logs.begin(), logs.end());
    for (const std::string& log : logs)
        reading.Read(log, orva::SourceKind::Kiss);
    return logged;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--log") {
        const auto read = orva::ReadWholeFile(argv[2]);
        // An unreadable frames file counts as zero frames, so any record found in the logs then
        // counts as a mismatch.
        const std::string frames = read.ok() ? *read : std::string();
        const int expected = static_cast<int>(frames.size() / 272);
        const auto logged = Logged(argv[3]);
        const int bad = Mismatches((*logged), frames, expected);
        std::printf("expected %d, in the day's log %d (%d wrong or missing)\n", expected, logged->recordCount(), bad);
        return bad == 0 ? 0 : 1;
    }
    if (argc != 5) {
        std::fprintf(stderr, "usage: orva-direwolf-check PORT FRAMES.bin LOG_FOLDER TIMEOUT_SECONDS\n");
        return 2;
    }
    // The platform plugin is chosen when QApplication is built, so the offscreen setting must come
    // first for the window to run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const auto read = orva::ReadWholeFile(argv[2]);
    const std::string frames = read.ok() ? *read : std::string();
    const int expected = static_cast<int>(frames.size() / 272);
    const std::string folder = argv[3];
    const int timeoutMs = std::atoi(argv[4]) * 1000;

    orva::ui::MainWindow window;
    // The settings are INI text that points the window's client at the local server on PORT; the
    // log folder is given a trailing slash.
    window.ApplySettings(orva::ParseConfIni(std::string("TCP_SERVER = 127.0.0.1\nTCP_PORT = ") + argv[1]
                                            + "\nRECONNECT = 1\n"),
                         QString::fromStdString(folder + "/"));
    window.SetReceiving(true);

    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Checked every 20 ms: the event loop ends once as many records as frames have arrived or
        // the timeout has passed; a non-numeric timeout gives 0 ms, so the first poll ends it.
        if (window.model().records().recordCount() >= expected || clock.elapsed() > timeoutMs)
            application.quit();
    });
    poll.start(20);
    application.exec();

    // The live store and the day log are both checked against the same frames, and the run passes
    // only if both match exactly.
    const orva::RecordStore& store = window.model().records();
    const auto logged = Logged(folder);
    const int badLive = Mismatches(store, frames, expected);
    const int badLog = Mismatches((*logged), frames, expected);
    std::printf("expected %d, decoded %d (%d wrong or missing), in the day's log %d (%d wrong or missing), %.1f s\n",
                expected, store.recordCount(), badLive, logged->recordCount(), badLog,
                static_cast<double>(clock.elapsed()) / 1000);
    return badLive == 0 && badLog == 0 ? 0 : 1;
}
