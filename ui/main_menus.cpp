/*
 * Fills the window's menu bar with the File, TLM File and Go menus and an Info action, giving each
 * entry its object name and keys. It returns the actions, which the caller connects; Exit, the
 * export items and the window-wide Ctrl+G and F11 actions are wired here instead.
 */
#include "ui/main_menus.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>

#include "ui/command_keys_first.h"
#include "ui/record_browser.h"

namespace orva::ui {

MainMenus BuildMainMenus(QMainWindow& window, RecordBrowser& browser, const RunExport& runExport)
{
    MainMenus menus;
    QMenuBar* bar = window.menuBar();
    // Adds a captioned entry to the menu and gives it its object name.
    auto action = [](QMenu* menu, const char* name, const char* caption) {
        auto* a = menu->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    QMenu* file = bar->addMenu("File");
    file->setObjectName("MnuFile");
    menus.openKiss = action(file, "MnuOpenKISSFile", "Open KISS File");
    menus.openKiss->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    menus.openSatnogs = action(file, "MnuOpenServerLog", "Open SatNOGS CSV");
    menus.openSatnogs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    menus.openFolder = action(file, "MnuOpenFolder", "Open Folder…");
    menus.fetchSatnogsDb = action(file, "MnuFetchSatnogsDb", "Fetch from SatNOGS DB…");
    QAction* exit = action(file, "MenuFileExit", "Exit");
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Exit takes the same path as closing the window from its frame, so the window's close
    // handling runs either way.
    QObject::connect(exit, &QAction::triggered, &window, &QWidget::close);

    QMenu* tlm = bar->addMenu("TLM File");
    tlm->setObjectName("MnuSettings");
    // The export items come before the screenshot entry in this menu.
    AddExportItems(*tlm, runExport);
    menus.saveScreenshotAs = action(tlm, "SaveScreenshotAs", "Save Screenshot As…");

    // Through the records beyond a limit, as a debugger goes through errors.
    QMenu* go = bar->addMenu("Go");
    go->setObjectName("MnuGo");
    menus.nextBeyondLimit = action(go, "NextBeyondLimit", "Next Record Beyond a Limit");
    menus.nextBeyondLimit->setShortcut(QKeySequence(Qt::Key_F8));
    menus.previousBeyondLimit = action(go, "PreviousBeyondLimit", "Previous Record Beyond a Limit");
    menus.previousBeyondLimit->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8));
    menus.nextBeyondLimit->setEnabled(false);  // until there are limits
    menus.previousBeyondLimit->setEnabled(false);

    // Info is an action on the bar itself, with no menu under it.
    menus.about = bar->addAction("Info");
    menus.about->setObjectName("MnuInfo");

    // Keys without a menu entry of their own act anywhere in the window.
    auto* goTo = new QAction(&window);
    goTo->setObjectName("GoToShortcut");
    goTo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    QObject::connect(goTo, &QAction::triggered, &browser, &RecordBrowser::FocusGoTo);
    // Added to the window, not to a menu, so the shortcut has no visible entry.
    window.addAction(goTo);
    auto* fullScreen = new QAction(&window);
    fullScreen->setObjectName("FullScreenShortcut");
    fullScreen->setShortcut(QKeySequence(Qt::Key_F11));
    QObject::connect(fullScreen, &QAction::triggered, &window,
                     [&window] { window.setWindowState(window.windowState() ^ Qt::WindowFullScreen); });
    window.addAction(fullScreen);
    // Parented to the window, which owns it; no pointer to it is kept.
    new CommandKeysFirst(&window);
    return menus;
}

}  // namespace orva::ui
