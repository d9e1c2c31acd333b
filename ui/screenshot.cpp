// The "S" button: a picture of the window in the screenshot folder, as a
// bitmap handed to nconvert for a 256-colour PNG, or, without nconvert, as
// a PNG written here. Every picture gets a name of its own.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

#include "timebase/timestamp_text.h"
#include "ui/chart_panel.h"
#include "ui/main_window.h"

namespace orva::ui {
namespace {

// "day_2026-12-12T093015Z": the input's file name without its extension
// and the UTC time, so that a second picture never replaces the first.
QString PictureBaseName(const QString& inputPath, const Clock& clock)
{
    const QString name = QFileInfo(inputPath).fileName();
    const qsizetype dot = name.lastIndexOf('.');
    const QString base = dot > 0 ? name.left(dot) : name;
    QString time = QString::fromStdString(TimestampNow(clock).substr(0, 19));
    time.replace(' ', 'T').remove(':');
    return base + "_" + time + "Z";
}

}  // namespace

void MainWindow::SaveScreenshot()
{
    // Neither button belongs in the picture.
    chartPanel_->ShowControls(false);
    screenshotButton_->hide();
    QApplication::processEvents();
    const QImage picture = clientArea_->grab().toImage();
    chartPanel_->ShowControls(true);
    screenshotButton_->show();

    // Without an input the picture names the exports that follow, and
    // they go where it goes.
    if (lastInputPath_.isEmpty())
        lastInputPath_ = imagePath_ + "orva_screenshot.bmp";
    // The picture folder is made when the first picture needs it.
    QDir().mkpath(QFileInfo(imagePath_ + "orva_screenshot.bmp").absolutePath());
    // The input's name, never its folder; a counter when two pictures
    // fall in the same second.
    QString base = imagePath_ + PictureBaseName(lastInputPath_, *clock_);
    for (int n = 2; QFileInfo::exists(base + ".bmp") || QFileInfo::exists(base + ".png"); ++n)
        base = imagePath_ + PictureBaseName(lastInputPath_, *clock_) + "_" + QString::number(n);
    const QString bitmap = base + ".bmp";
    const QString png = base + ".png";
    if (!picture.save(bitmap, "BMP")) {
        SetStatus(bitmap + " could not be saved");
        return;
    }

    // An argument list, never a shell: no file name can become a command.
    const QStringList arguments = {"-out", "png", "-colors", "256", "-quiet", "-D", bitmap};
    const bool started = launcher_ ? launcher_("nconvert", arguments) : QProcess::startDetached("nconvert", arguments);
    if (started) {
        SetStatus(png + " converted and saved");
        return;
    }
    // nconvert is rare on Linux; Qt writes PNG itself, the bitmap stays.
    if (picture.save(png, "PNG"))
        SetStatus(png + " saved (nconvert is not installed: written by this program, beside " +
                  QFileInfo(bitmap).fileName() + ")");
    else
        SetStatus(bitmap + " saved; " + png + " could not be saved");
}

void MainWindow::ShowMessage(const QString& title, const QString& text)
{
    if (messageBox_)
        messageBox_(title, text);
    else
        QMessageBox::information(this, title, text);
}

}  // namespace orva::ui
