#pragma once

#include <QString>

namespace orva::ui {

// One message for the operator: what it is about, whether it is an error,
// and its text. `path`, when not empty, is a part of `text` that may be
// shortened in the middle where room is short; the rest of the text never is.
struct StatusMessage {
    enum class Kind { Load, Export, Live, GoTo, Screenshot, Limits, Alarm };

    Kind kind = Kind::Load;
    bool error = false;
    QString text;
    QString path;
};

}  // namespace orva::ui
