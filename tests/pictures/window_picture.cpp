// Pictures of the window for the README, drawn offscreen: the bundled
// sample loaded, a field charted, written as PNG files.
//   orva-window-picture OUT.png [FIELD [group]] [--size WxH] [--record N] [--time] [--line]
//                       [--limits FILE] [--dark] [--font-size PT] [--xy XFIELD] [--pass N] [--passes]
// --dark and --font-size stand in for a desktop's dark palette and larger font;
// --xy charts FIELD against XFIELD (of pass N alone with --pass), --passes
// shows the Passes tab.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPalette>
#include <QScrollBar>
#include <QTabWidget>

#include <cstdio>

#include "config/conf_ini.h"
#include "config/limits_file.h"
#include "ui/main_window.h"
#include "ui/pass_list.h"
#include "ui/record_browser.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = application.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: orva-window-picture OUT.png [FIELD [group]] [--size WxH] [--record N]\n");
        return 2;
    }
    int field = 11;
    bool group = false;
    QSize size;
    int record = 1;
    bool time = false;
    bool line = false;
    QString limits;
    bool dark = false;
    double fontSize = 0;
    int xField = -1;
    bool passes = false;
    int pass = 0;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == "--size" && i + 1 < args.size()) {
            const QStringList wh = args[++i].split('x');
            size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
        } else if (args[i] == "--record" && i + 1 < args.size()) {
            record = args[++i].toInt();
        } else if (args[i] == "--line") {
            line = true;
        } else if (args[i] == "--time") {
            time = true;
        } else if (args[i] == "--limits" && i + 1 < args.size()) {
            limits = args[++i];
        } else if (args[i] == "--dark") {
            dark = true;
        } else if (args[i] == "--font-size" && i + 1 < args.size()) {
            fontSize = args[++i].toDouble();
        } else if (args[i] == "--xy" && i + 1 < args.size()) {
            xField = args[++i].toInt();
        } else if (args[i] == "--pass" && i + 1 < args.size()) {
            pass = args[++i].toInt();
        } else if (args[i] == "--passes") {
            passes = true;
        } else if (args[i] == "group") {
            group = true;
        } else {
            field = args[i].toInt();
        }
    }

    if (dark) {
        QPalette palette;
        for (const auto role : {QPalette::Window, QPalette::Button, QPalette::AlternateBase})
            palette.setColor(role, QColor(45, 45, 48));
        palette.setColor(QPalette::Base, QColor(30, 30, 32));
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(role, QColor(225, 225, 225));
        palette.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
        QApplication::setPalette(palette);
    }
    if (fontSize > 0) {
        QFont font = QApplication::font();
        font.setPointSizeF(fontSize);
        QApplication::setFont(font);
    }
    orva::ui::MainWindow window;
    orva::ConfIni conf;
    conf.chartAxisTime = time;
    window.ApplySettings(conf, "/tmp/");
    if (!limits.isEmpty())
        window.SetLimits(orva::ReadLimits(limits.toStdString()).limits);
    window.show();
    if (size.isValid())
        window.resize(size);
    // The sample is shown from a folder like an operator's, not from
    // wherever this tree was checked out: its path stands in the picture.
    const QString shown = QDir::tempPath() + "/orva/2026-12-12_orva.kss";
    QDir().mkpath(QFileInfo(shown).path());
    QFile::remove(shown);
    QFile::copy(QString(ORVA_SAMPLE_LOG), shown);
    QEventLoop loading;  // the files are read on a worker
    QObject::connect(&window, &orva::ui::MainWindow::LoadFinished, &loading, &QEventLoop::quit);
    window.OpenAtStart({shown});
    loading.exec();
    window.model().ChooseField(field, group);
    if (line)
        window.findChild<QCheckBox*>("Check1")->click();
    window.recordBrowser().scrollBar()->setValue(record);
    // Picked as the operator picks them.
    auto choose = [&window](const char* name, int index) {
        auto* box = window.findChild<QComboBox*>(name);
        box->setCurrentIndex(index);
        emit box->activated(index);
    };
    if (pass > 0 && static_cast<std::size_t>(pass) <= window.passList().passes().size())
        window.ShowPass(window.passList().passes()[static_cast<std::size_t>(pass - 1)]);
    if (xField >= 0) {
        choose("ChartAxis", 2);
        choose("ChartXField", xField);
    }
    if (passes)
        window.findChild<QTabWidget*>("SSTab1")->setCurrentWidget(window.findChild<QWidget*>("Passes"));
    QApplication::processEvents();
    if (!window.grab().save(args[0], "PNG")) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(args[0]));
        return 1;
    }
    return 0;
}
