#pragma once

#include <QImage>
#include <QSize>

namespace orva::ui {

// A grey-scale drawing of a small satellite: a cube body with two solar
// wings and a whip antenna. Used for the about window and the window icon.
QImage SatellitePicture(QSize size);

}  // namespace orva::ui
