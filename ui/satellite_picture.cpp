/*
 * Paints a fixed grey satellite drawing, a body with two ruled wings and antennae, into an image
 * of the requested size and returns it as 8-bit grayscale. All coordinates are on a 300 x 228
 * canvas that the painter scales to the given size.
 */
#include "ui/satellite_picture.h"

#include <QLinearGradient>
#include <QPainter>

namespace orva::ui {
namespace {

void DrawWing(QPainter& p, const QRectF& wing)
{
    p.setPen(QPen(QColor(70, 70, 70), 1));
    p.setBrush(QColor(55, 55, 60));
    p.drawRect(wing);
    // Cell grid.
    p.setPen(QPen(QColor(120, 120, 125), 0.8));
    // Three vertical and two horizontal lines split the wing into a 4 by 3 grid of cells.
    for (int i = 1; i < 4; ++i) {
        const double x = wing.left() + wing.width() * i / 4;
        p.drawLine(QPointF(x, wing.top()), QPointF(x, wing.bottom()));
    }
    for (int i = 1; i < 3; ++i) {
        const double y = wing.top() + wing.height() * i / 3;
        p.drawLine(QPointF(wing.left(), y), QPointF(wing.right(), y));
    }
}

}  // namespace

QImage SatellitePicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Each axis is scaled on its own, so a 600 x 456 image doubles everything, while other ratios
    // stretch the drawing.
    p.scale(size.width() / 300.0, size.height() / 228.0);  // drawn on a 300 x 228 canvas

    QLinearGradient sky(0, 0, 0, 228);
    sky.setColorAt(0, QColor(235, 235, 235));
    sky.setColorAt(1, QColor(200, 200, 200));
    // Fills the whole canvas, since the image is created without clearing its pixels.
    p.fillRect(QRectF(0, 0, 300, 228), sky);

    // Wings and their hinges.
    DrawWing(p, QRectF(18, 92, 80, 46));
    DrawWing(p, QRectF(202, 92, 80, 46));
    p.setPen(QPen(QColor(90, 90, 90), 3));
    p.drawLine(QPointF(98, 115), QPointF(116, 115));
    p.drawLine(QPointF(184, 115), QPointF(202, 115));

    // Body: front face and the visible top and side.
    p.setPen(QPen(QColor(60, 60, 60), 1.2));
    p.setBrush(QColor(150, 150, 150));
    p.drawPolygon(QPolygonF({QPointF(116, 78), QPointF(132, 64), QPointF(200, 64), QPointF(184, 78)}));
    p.setBrush(QColor(110, 110, 110));
    p.drawPolygon(QPolygonF({QPointF(184, 78), QPointF(200, 64), QPointF(200, 140), QPointF(184, 154)}));
    QLinearGradient face(116, 78, 184, 154);
    face.setColorAt(0, QColor(185, 185, 185));
    face.setColorAt(1, QColor(135, 135, 135));
    p.setBrush(face);
    p.drawRect(QRectF(116, 78, 68, 76));
    // Aperture of the payload and a star tracker.
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(QPointF(150, 116), 17, 17);
    p.setBrush(QColor(90, 90, 90));
    p.drawEllipse(QPointF(150, 116), 8, 8);
    p.setBrush(QColor(70, 70, 70));
    p.drawRect(QRectF(122, 84, 12, 10));

    // Antenna.
    p.setPen(QPen(QColor(80, 80, 80), 1.5));
    p.drawLine(QPointF(170, 64), QPointF(214, 20));
    p.drawLine(QPointF(130, 154), QPointF(96, 200));
    // Ends painting before the image is read for conversion.
    p.end();
    // Every colour used is grey, so the conversion keeps the drawing's tones.
    return image.convertToFormat(QImage::Format_Grayscale8);
}

}  // namespace orva::ui
