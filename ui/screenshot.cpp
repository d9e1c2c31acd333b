// The "S" button: a bitmap of the window in the screenshot folder, handed
// to nconvert for a 256-colour PNG.
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

#include "ui/main_window.h"

namespace orva::ui {

void MainWindow::Command1_Click()
{
    // Neither button belongs in the picture.
    check1_->hide();
    command1_->hide();
    QApplication::processEvents();
    const QImage picture = centralWidget()->grab().toImage();

    if (lastInputPath_.isEmpty())
        lastInputPath_ = "orva_screenshot.bmp";
    // The input's file name with its extension replaced; its folder plays no part.
    const QString name = QFileInfo(lastInputPath_).fileName();
    const qsizetype dot = name.lastIndexOf('.');
    const QString baseName = dot > 0 ? name.left(dot) : name;
    const QString target = imagePath_ + baseName + ".bmp";
    const bool saved = picture.save(target, "BMP");
    text4_->setText(saved ? target + " saved" : target + " could not be saved");
    check1_->show();
    command1_->show();
    if (!saved)
        return;

    // An argument list, never a shell: no file name can become a command.
    const QStringList arguments = {"-out", "png", "-colors", "256", "-quiet", "-D", target};
    const bool started = launcher_ ? launcher_("nconvert", arguments) : QProcess::startDetached("nconvert", arguments);
    if (!started) {
        ShowMessage("Error", "nconvert.exe not found");
        return;
    }
    text4_->setText(imagePath_ + baseName + ".png converted and saved");
}

void MainWindow::ShowMessage(const QString& title, const QString& text)
{
    if (messageBox_)
        messageBox_(title, text);
    else
        QMessageBox::information(this, title, text);
}

}  // namespace orva::ui
