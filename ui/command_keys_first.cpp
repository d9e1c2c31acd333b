#include "ui/command_keys_first.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace orva::ui {

CommandKeysFirst::CommandKeysFirst(QWidget* window) : QObject(window), window_(window)
{
    // The application's filter: it sees the key before whichever widget has the focus.
    qApp->installEventFilter(this);
}

bool CommandKeysFirst::IsCommandKey(const QKeyEvent& key) const
{
    const QKeySequence pressed(key.keyCombination());
    for (const QAction* action : window_->findChildren<QAction*>()) {
        const Qt::ShortcutContext context = action->shortcutContext();
        // A widget's own keys (a list's Ctrl+C) stay the widget's.
        if (!action->isEnabled() || !action->isVisible()
            || (context != Qt::WindowShortcut && context != Qt::ApplicationShortcut))
            continue;
        for (const QKeySequence& shortcut : action->shortcuts())
            if (shortcut == pressed)
                return true;
    }
    return false;
}

bool CommandKeysFirst::eventFilter(QObject* watched, QEvent* event)
{
    // Before a key press Qt asks the focus widget whether it wants the key
    // rather than a shortcut; for a command's key the answer is no.
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_ || !IsCommandKey(*static_cast<QKeyEvent*>(event)))
        return false;
    event->ignore();
    return true;
}

}  // namespace orva::ui
