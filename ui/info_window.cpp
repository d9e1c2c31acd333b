/*
 * Builds the about dialog: a title, the version in a sunken box, the spacecraft picture and a
 * greyed disclaimer, all on the colours of a text box. The dialog is deleted when closed and sized
 * to fit its contents.
 */
#include "ui/info_window.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "ui/satellite_picture.h"

namespace orva::ui {

QString InfoWindow::VersionText()
{
    // The build's version, the one both programs' --version say.
    return QString("Version ") + ORVA_VERSION;
}

InfoWindow::InfoWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName("Info");
    setWindowTitle("Info");
    setAttribute(Qt::WA_DeleteOnClose);
    // Only a title and a close button. The fixed-size hint asks Windows for a border without
    // resize handles, matching the size the layout fixes.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    // A sheet of paper: the desktop's colour for text boxes behind it.
    QPalette paper = palette();
    // Window and WindowText take the Base and Text roles, so autoFillBackground paints the dialog
    // like a text box and its labels inherit the matching text colour.
    paper.setColor(QPalette::Window, paper.color(QPalette::Base));
    paper.setColor(QPalette::WindowText, paper.color(QPalette::Text));
    setPalette(paper);
    setAutoFillBackground(true);

    auto* title = new QLabel("ORVA Telemetry Decoder", this);
    title->setObjectName("Title");
    QFont titleFont = font();
    // Scaled from the dialog's own font: a 10-point font gives a 15-point title.
    titleFont.setPointSizeF(font().pointSizeF() * 1.5);
    title->setFont(titleFont);

    auto* versionFrame = new QFrame(this);
    versionFrame->setObjectName("VersionFrame");
    versionFrame->setFrameShape(QFrame::Box);
    versionFrame->setFrameShadow(QFrame::Sunken);
    auto* version = new QLabel(VersionText(), versionFrame);
    version->setObjectName("Version");
    version->setAlignment(Qt::AlignCenter);
    auto* versionLayout = new QVBoxLayout(versionFrame);
    versionLayout->addWidget(version);

    auto* image = new QLabel(this);
    image->setObjectName("Image1");
    // The picture is made at a fixed 300 by 228 pixels beside the title column.
    image->setPixmap(QPixmap::fromImage(SatellitePicture(QSize(300, 228))));

    auto* disclaimer = new QLabel(this);
    disclaimer->setObjectName("Label11");
    disclaimer->setWordWrap(true);
    disclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.9);
    disclaimer->setFont(small);
    QPalette grey = disclaimer->palette();
    // PlaceholderText greys the disclaimer in the desktop's own hint colour, so it follows a light
    // or a dark palette.
    grey.setColor(QPalette::WindowText, grey.color(QPalette::PlaceholderText));
    disclaimer->setPalette(grey);
    disclaimer->setText(
        "This program is free software, provided as is, without warranty of any kind, express or implied, "
        "including the warranties of merchantability and fitness for a particular purpose. The decoded values "
        "are only as good as the frames received and the calibrations applied; do not base operational "
        "decisions on them alone. It is distributed under the GNU General Public License, version 3 or later.");

    auto* left = new QVBoxLayout;
    left->addWidget(title);
    // Stretches 1 and 2 put a third of the spare height above the version box and two thirds below
    // it.
    left->addStretch(1);
    left->addWidget(versionFrame);
    left->addStretch(2);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(image);
    auto* page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addWidget(disclaimer);
    // As large as its contents, no larger: there is nothing to gain from resizing it.
    page->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace orva::ui
