#include "ui/screenshot_command.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>

#include "timebase/timestamp_text.h"
#include "ui/input_files.h"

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

ScreenshotCommand::ScreenshotCommand(InputFiles& inputs, WindowSettings& settings, Grab grab, QWidget* dialogParent)
    : QObject(dialogParent), inputs_(inputs), settings_(settings), grab_(std::move(grab)), dialogParent_(dialogParent)
{
}

void ScreenshotCommand::Report(bool error, const QString& text, const QString& path)
{
    emit Message({StatusMessage::Kind::Screenshot, error, text, path});
}

void ScreenshotCommand::NameAfterInput()
{
    // Without an input the picture names the exports that follow, and
    // they go where it goes.
    if (inputs_.lastPath.isEmpty())
        inputs_.lastPath = pictureFolder_ + "orva_screenshot.bmp";
}

QString ScreenshotCommand::FreeBaseName() const
{
    // The input's name, never its folder; a counter when two pictures
    // fall in the same second.
    QString base = pictureFolder_ + PictureBaseName(inputs_.lastPath, *clock_);
    for (int n = 2; QFileInfo::exists(base + ".bmp") || QFileInfo::exists(base + ".png"); ++n)
        base = pictureFolder_ + PictureBaseName(inputs_.lastPath, *clock_) + "_" + QString::number(n);
    return base;
}

void ScreenshotCommand::Save()
{
    const QImage picture = grab_();
    NameAfterInput();
    // The picture folder is made when the first picture needs it.
    QDir().mkpath(QFileInfo(pictureFolder_ + "orva_screenshot.bmp").absolutePath());
    const QString base = FreeBaseName();
    const QString bitmap = base + ".bmp";
    const QString png = base + ".png";
    if (!picture.save(bitmap, "BMP")) {
        Report(true, bitmap + " could not be saved", bitmap);
        return;
    }

    // An argument list, never a shell: no file name can become a command.
    const QStringList arguments = {"-out", "png", "-colors", "256", "-quiet", "-D", bitmap};
    const bool started = launcher_ ? launcher_("nconvert", arguments) : QProcess::startDetached("nconvert", arguments);
    if (started) {
        Report(false, png + " converted and saved", png);
        return;
    }
    // nconvert is rare on Linux; Qt writes PNG itself, the bitmap stays.
    if (picture.save(png, "PNG"))
        Report(false, png + " saved (nconvert is not installed: written by this program, beside " +
                          QFileInfo(bitmap).fileName() + ")", png);
    else
        Report(true, bitmap + " saved; " + png + " could not be saved", png);
}

void ScreenshotCommand::SaveAs()
{
    const QImage picture = grab_();
    NameAfterInput();
    const QString proposed = FreeBaseName() + ".png";
    const std::optional<QString> chosen = AskSaveName(saveAsDialog_, dialogParent_, settings_, "screenshots", proposed);
    if (!chosen)
        return;  // cancelled: nothing saved, nothing to say
    // The format follows the name's extension; a name without one gets a PNG.
    const bool saved = QFileInfo(*chosen).suffix().isEmpty() ? picture.save(*chosen, "PNG") : picture.save(*chosen);
    if (saved)
        Report(false, *chosen + " saved", *chosen);
    else
        Report(true, *chosen + " could not be saved", *chosen);
}

}  // namespace orva::ui
