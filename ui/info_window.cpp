#include "ui/info_window.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>

#include "ui/satellite_picture.h"
#include "ui/twips.h"

namespace orva::ui {

QString InfoWindow::VersionText()
{
    return QString("Version ") + "0.1" + "    (" + "18 Aug 2022" + ")";
}

InfoWindow::InfoWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName("Info");
    setWindowTitle("Info");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    setFixedSize(Px(8445) - 6, Px(5100) - 26);  // outer size less frame and title bar

    auto* title = new QLabel("ORVA Telemetry Decoder", this);
    title->setObjectName("Title");
    title->setGeometry(TwipRect(120, 120, 3495, 375));
    QFont titleFont("Liberation Sans");
    titleFont.setPointSizeF(13.5);
    title->setFont(titleFont);

    auto* versionFrame = new QFrame(this);
    versionFrame->setObjectName("VersionFrame");
    versionFrame->setGeometry(TwipRect(120, 1440, 3495, 615));
    versionFrame->setFrameShape(QFrame::Box);
    versionFrame->setFrameShadow(QFrame::Sunken);
    auto* version = new QLabel(VersionText(), versionFrame);
    version->setObjectName("Version");
    version->setGeometry(TwipRect(120, 240, 3135, 255));
    version->setAlignment(Qt::AlignCenter);

    auto* image = new QLabel(this);
    image->setObjectName("Image1");
    image->setGeometry(TwipRect(3840, 120, 4500, 3420));
    image->setPixmap(QPixmap::fromImage(SatellitePicture(QSize(300, 228))));

    auto* disclaimer = new QLabel(this);
    disclaimer->setObjectName("Label11");
    disclaimer->setGeometry(TwipRect(120, 3600, 8175, 1335));
    disclaimer->setWordWrap(true);
    disclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont small("Liberation Sans");
    small.setPointSizeF(8.25);
    disclaimer->setFont(small);
    QPalette grey = disclaimer->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    disclaimer->setPalette(grey);
    disclaimer->setText(
        "This program is free software, provided as is, without warranty of any kind, express or implied, "
        "including the warranties of merchantability and fitness for a particular purpose. The decoded values "
        "are only as good as the frames received and the calibrations applied; do not base operational "
        "decisions on them alone. It is distributed under the GNU General Public License, version 3 or later.");
}

}  // namespace orva::ui
