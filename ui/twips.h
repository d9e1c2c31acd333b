#pragma once

#include <QRect>

namespace orva::ui {

// The window's geometry is drawn up in twips: 1/1440 inch, 15 to a pixel at
// 96 dpi. Qt scales logical pixels to the screen's device-pixel ratio.
constexpr int Px(int twips) { return (twips + 7) / 15; }

constexpr QRect TwipRect(int left, int top, int width, int height)
{
    return {Px(left), Px(top), Px(width), Px(height)};
}

}  // namespace orva::ui
