#pragma once

#include "ui/export_commands.h"

class QAction;
class QMainWindow;

namespace orva::ui {

class RecordBrowser;

// The menu bar's commands, by the object names automation looks for
// ("MnuOpenKISSFile", "WriteCSVFile", ...), and the keys without a menu
// entry of their own (Ctrl+G, F11), which act anywhere in the window.
struct MainMenus {
    QAction* openKiss = nullptr;
    QAction* openSatnogs = nullptr;
    QAction* openFolder = nullptr;
    QAction* fetchSatnogsDb = nullptr;
    QAction* saveScreenshotAs = nullptr;
    QAction* about = nullptr;
    QAction* nextBeyondLimit = nullptr;
    QAction* previousBeyondLimit = nullptr;
};

// Fills the window's menu bar; Exit closes the window, the export items
// run `runExport`, Ctrl+G puts the cursor in the browser's go-to box and
// F11 toggles full screen.
MainMenus BuildMainMenus(QMainWindow& window, RecordBrowser& browser, const RunExport& runExport);

}  // namespace orva::ui
