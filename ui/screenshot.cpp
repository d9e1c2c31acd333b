// The "S" button: a bitmap of the window in the screenshot folder, handed
// to nconvert for a 256-colour PNG.
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

#include "ui/chart_panel.h"
#include "ui/main_window.h"

namespace orva::ui {

void MainWindow::SaveScreenshot()
{
    // Neither button belongs in the picture.
    chartPanel_->ShowControls(false);
    screenshotButton_->hide();
    QApplication::processEvents();
    const QImage picture = clientArea_->grab().toImage();

    if (lastInputPath_.isEmpty())
        lastInputPath_ = "orva_screenshot.bmp";
    // The input's file name with its extension replaced; its folder plays no part.
    const QString name = QFileInfo(lastInputPath_).fileName();
    const qsizetype dot = name.lastIndexOf('.');
    const QString baseName = dot > 0 ? name.left(dot) : name;
    const QString target = imagePath_ + baseName + ".bmp";
    const bool saved = picture.save(target, "BMP");
    SetStatus(saved ? target + " saved" : target + " could not be saved");
    chartPanel_->ShowControls(true);
    screenshotButton_->show();
    if (!saved)
        return;

    // An argument list, never a shell: no file name can become a command.
    const QStringList arguments = {"-out", "png", "-colors", "256", "-quiet", "-D", target};
    const bool started = launcher_ ? launcher_("nconvert", arguments) : QProcess::startDetached("nconvert", arguments);
    if (!started) {
        ShowMessage("Error", "nconvert.exe not found");
        return;
    }
    SetStatus(imagePath_ + baseName + ".png converted and saved");
}

void MainWindow::ShowMessage(const QString& title, const QString& text)
{
    if (messageBox_)
        messageBox_(title, text);
    else
        QMessageBox::information(this, title, text);
}

}  // namespace orva::ui
