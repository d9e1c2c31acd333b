/*
 * A read-only list of log lines in the desktop's fixed-pitch font. The Copy action in the context
 * menu and the Copy key in keyPressEvent both end in SelectedText, which joins the selected rows
 * in model order.
 */
#include "ui/frame_log_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QKeyEvent>

#include <algorithm>

namespace orva::ui {

FrameLogView::FrameLogView(QWidget* parent) : QListView(parent)
{
    // The desktop's fixed face, at the size of the desktop's font.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Only a point-sized desktop font is copied over; a font set in pixels reports a point size of
    // -1 and leaves the fixed face at its own size.
    if (font().pointSizeF() > 0)
        fixed.setPointSizeF(font().pointSizeF());
    setFont(fixed);
    setUniformItemSizes(true);  // constant-time layout however long the log grows
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* copy = new QAction(tr("Copy"), this);
    copy->setShortcut(QKeySequence::Copy);
    // This list's copy, not the window's: a value box keeps its own Ctrl+C.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &FrameLogView::CopySelection);
    addAction(copy);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

QString FrameLogView::SelectedText() const
{
    QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList{};
    // The rows are sorted so the copy follows log order, whatever order the selection was made in.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList lines;
    for (const QModelIndex& row : rows)
        lines << row.data().toString();
    return lines.join('\n');
}

void FrameLogView::CopySelection() const { QApplication::clipboard()->setText(SelectedText()); }

void FrameLogView::keyPressEvent(QKeyEvent* event)
{
    // Caught before the base class sees it, so Ctrl+C copies every selected row.
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        return;
    }
    QListView::keyPressEvent(event);
}

}  // namespace orva::ui
