#pragma once

#include <QFont>
#include <QRect>

namespace orva::ui {

// The window's geometry is drawn up in twips: 1/1440 inch, 15 to a pixel at
// 96 dpi. Qt scales logical pixels to the screen's device-pixel ratio.
constexpr int Px(int twips) { return (twips + 7) / 15; }

constexpr QRect TwipRect(int left, int top, int width, int height)
{
    return {Px(left), Px(top), Px(width), Px(height)};
}

// The narrow face of the window's font, the same size: for texts that
// would not fit otherwise.
inline QFont NarrowFont(const QFont& regular)
{
    QFont narrow("Liberation Sans Narrow");
    narrow.setPixelSize(regular.pixelSize() > 0 ? regular.pixelSize() : 11);
    narrow.setBold(regular.bold());
    return narrow;
}

}  // namespace orva::ui
