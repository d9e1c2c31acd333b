// The README's picture of File -> "Fetch from SatNOGS DB…", drawn offscreen:
// the window with the bundled sample, the dialog over it just after a fetch
// ended. The fetch is a real one, from a stand-in of the SatNOGS DB on
// 127.0.0.1 into a temporary folder, so that the state line shows a true
// summary; the public address and the operator's folder are put back into
// the form before the picture is taken.
//   orva-fetch-dialog-picture OUT.png [--size WxH]
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "config/conf_ini.h"
#include "decoder/hex_text.h"
#include "examples/sample_data.h"
#include "tests/support/satnogs_db_stand_in.h"
#include "timebase/timestamp_text.h"
#include "ui/fetch_dialog.h"
#include "ui/main_window.h"

namespace {

using StandIn = orva::test::SatnogsDbStandIn;

// The sample's beacons as the DB lists them, newest first: most heard by
// two or three stations a second or two apart, as on a busy pass.
std::vector<StandIn::Upload> SampleUploads()
{
    const std::vector<std::string> stations = {"DL1ABC-JO62", "OK1XYZ-JN79", "W1AW-FN31"};
    const orva::samples::SampleShape shape;
    std::vector<StandIn::Upload> uploads;
    for (int i = shape.frames - 1; i >= 0; --i) {
        const std::chrono::sys_seconds time = orva::samples::SampleTime(shape, i);
        std::string hex;
        for (const char byte : orva::samples::SampleBeacon(i, time))
            hex += orva::ByteToHex(static_cast<std::uint8_t>(byte));
        const int heardBy = 1 + i % 3;
        for (int s = heardBy - 1; s >= 0; --s) {
            std::string iso = orva::FormatTimestamp(time + std::chrono::seconds{s});
            iso[10] = 'T';
            uploads.push_back({iso + "Z", hex, stations[static_cast<std::size_t>(s)]});
        }
    }
    return uploads;
}

void Set(orva::ui::FetchDialog& dialog, const char* field, const QString& text)
{
    dialog.findChild<QLineEdit*>(field)->setText(text);
}

// The dialog where a window manager puts a window-modal one, centred on
// the window, under a plain title bar of its own and a thin frame so that
// it stands apart from what is behind.
QPixmap DialogOverWindow(QWidget& window, QWidget& dialog)
{
    QPixmap canvas = window.grab();
    const QPixmap shown = dialog.grab();
    const int titleHeight = dialog.fontMetrics().height() + 10;
    const QRect frame(QPoint((canvas.width() - shown.width()) / 2,
                             (canvas.height() - shown.height() - titleHeight) / 2),
                      QSize(shown.width(), shown.height() + titleHeight));
    QPainter painter(&canvas);
    painter.fillRect(frame.adjusted(2, 2, 5, 5), QColor(0, 0, 0, 50));
    const QRect title(frame.topLeft(), QSize(frame.width(), titleHeight));
    painter.fillRect(title, dialog.palette().color(QPalette::Mid));
    painter.setPen(dialog.palette().color(QPalette::WindowText));
    painter.setFont(dialog.font());
    painter.drawText(title, Qt::AlignCenter, dialog.windowTitle());
    painter.drawPixmap(frame.left(), frame.top() + titleHeight, shown);
    painter.setPen(QColor(120, 120, 120));
    painter.drawRect(frame.adjusted(-1, -1, 0, 0));
    return canvas;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("ORVA_SATNOGS_TOKEN");  // the picture shows a typed token
    QApplication application(argc, argv);
    const QStringList args = application.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: orva-fetch-dialog-picture OUT.png [--size WxH]\n");
        return 2;
    }
    QSize size(1024, 545);
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == "--size" && i + 1 < args.size()) {
            const QStringList wh = args[++i].split('x');
            size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
        }
    }

    orva::ui::MainWindow window;
    window.ApplySettings(orva::ConfIni{}, "/tmp/");
    window.show();
    window.resize(size);
    // As in the window's pictures, the sample is shown from a folder like an operator's.
    const QString sample = QDir::tempPath() + "/orva/2026-12-12_orva.kss";
    QDir().mkpath(QFileInfo(sample).path());
    QFile::remove(sample);
    QFile::copy(QString(ORVA_SAMPLE_LOG), sample);
    QEventLoop loading;  // the files are read on a worker
    QObject::connect(&window, &orva::ui::MainWindow::LoadFinished, &loading, &QEventLoop::quit);
    window.OpenAtStart({sample});
    loading.exec();

    const std::string token = "picture-token-0123456789";
    StandIn server(SampleUploads(), 100, StandIn::Paging::LinkHeader, token);
    // A fixed folder, emptied first, so that the path the window shows
    // stays the same from one drawing to the next.
    QDir archive(QDir::tempPath() + "/orva-archive");
    archive.removeRecursively();
    if (!server.listening() || !archive.mkpath(".")) {
        std::fprintf(stderr, "could not start the stand-in on 127.0.0.1 or make a temporary folder\n");
        return 1;
    }
    window.OpenFetchDialog();
    auto* dialog = window.findChild<orva::ui::FetchDialog*>("FetchDialog");
    Set(*dialog, "SatnogsDbUrl", QString::fromStdString(server.url()));
    Set(*dialog, "NoradId", "99999");
    Set(*dialog, "ArchiveFolder", archive.path());
    Set(*dialog, "FetchSince", "2026-12-01");
    Set(*dialog, "SatnogsToken", QString::fromStdString(token));
    dialog->resize(560, dialog->sizeHint().height());  // wide enough for the whole address
    auto state = [dialog] { return dialog->findChild<QLabel*>("FetchState")->text(); };
    dialog->findChild<QPushButton*>("StartFetch")->click();
    if (!dialog->fetching()) {  // the form was refused: nothing will be loaded
        std::fprintf(stderr, "%s\n", qPrintable(state()));
        return 1;
    }
    // The window loads the archive once the fetch has ended.
    loading.exec();
    std::fprintf(stderr, "%s\n", qPrintable(state()));
    if (!state().startsWith("fetched "))  // a failed run says why before its summary
        return 1;

    Set(*dialog, "SatnogsDbUrl", "https://db.satnogs.org/api/telemetry/");
    Set(*dialog, "ArchiveFolder", "~/orva-archive");
    for (auto* edit : dialog->findChildren<QLineEdit*>())
        edit->setCursorPosition(0);
    QApplication::processEvents();
    const bool saved = DialogOverWindow(window, *dialog).save(args[0], "PNG");
    archive.removeRecursively();
    if (!saved) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(args[0]));
        return 1;
    }
    return 0;
}
