#pragma once

#include <QFont>

namespace orva::ui {

// The narrow face of the window's font, the same size and weight: for texts
// that would not fit otherwise.
inline QFont NarrowFont(const QFont& regular)
{
    QFont narrow("Liberation Sans Narrow");
    if (regular.pointSizeF() > 0)
        narrow.setPointSizeF(regular.pointSizeF());
    else
        narrow.setPixelSize(regular.pixelSize());
    narrow.setBold(regular.bold());
    return narrow;
}

}  // namespace orva::ui
