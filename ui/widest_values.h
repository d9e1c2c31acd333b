#pragma once

#include <QStringList>

namespace orva::ui {

// The texts field `k` can show that are widest on screen: each of its state
// names, or the numbers at the ends of its reading's range as its format
// writes them (every decimal a fixed-point value can have included). A box
// wide enough for all of them never has to cut a value.
QStringList WidestValueTexts(int k, char decimalSeparator);

}  // namespace orva::ui
