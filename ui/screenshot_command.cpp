#include "ui/screenshot_command.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>

#include "config/program_folders.h"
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

// Writes the picture in `format`; why it could not be, or nothing when it was.
QString SavePicture(const QImage& picture, const QString& path, const char* format)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (!picture.save(&file, format) || !file.flush())
        return file.error() != QFileDevice::NoError ? file.errorString() : QString("the picture could not be encoded");
    return {};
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
    const QString folder = QFileInfo(pictureFolder_ + "orva_screenshot.bmp").absolutePath();
    const Status made = MakeFolder(QFile::encodeName(folder).toStdString());
    const QString base = FreeBaseName();
    const QString bitmap = base + ".bmp";
    const QString png = base + ".png";
    if (!made.ok()) {
        Report(true,
               bitmap + " could not be saved: the folder " + folder + " does not exist and cannot be made ("
                   + QString::fromStdString(made.reason()) + ")",
               bitmap);
        return;
    }
    if (const QString why = SavePicture(picture, bitmap, "BMP"); !why.isEmpty()) {
        Report(true, bitmap + " could not be saved: " + why, bitmap);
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
    if (const QString why = SavePicture(picture, png, "PNG"); why.isEmpty())
        Report(false,
               png + " saved (nconvert is not installed: written by this program, beside "
                   + QFileInfo(bitmap).fileName() + ")",
               png);
    else
        Report(true, bitmap + " saved; " + png + " could not be saved: " + why, png);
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
    const QString suffix = QFileInfo(*chosen).suffix();
    const QByteArray format = suffix.isEmpty() ? QByteArray("PNG") : suffix.toLatin1();
    if (const QString why = SavePicture(picture, *chosen, format.constData()); why.isEmpty())
        Report(false, *chosen + " saved", *chosen);
    else
        Report(true, *chosen + " could not be saved: " + why, *chosen);
}

}  // namespace orva::ui
