#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include <sstream>

#include "app/decode_cli.h"
#include "export/export_formats.h"
#include "tests/ui/window_fixture.h"

namespace orva::test {
namespace {

using ExportMenuTest = WindowTest;

// Every export format has its item and its "Save as…" item in the "TLM
// File" menu, and the item writes beside the input what the command line
// writes with the format's option: the records, or the report of the
// record on display.
TEST_F(ExportMenuTest, EveryFormatHasItsItemsAndWritesWhatTheCommandLineWrites)
{
    const QString day = SampleLog("day.kss", 6);
    OpenKiss({day});
    const QString shown = Text2().section(' ', 0, 0).mid(1);  // "#6 / 6"
    ASSERT_GT(shown.toInt(), 0) << Text2().toStdString();
    const QList<QAction*> menu = Find<QMenu>("MnuSettings")->actions();
    for (const ExportFormat& format : ExportFormats()) {
        const std::string option(format.option);
        SCOPED_TRACE(option);
        const QString name = QString::fromUtf8(format.menuName), text = QString::fromUtf8(format.menuText);
        auto* item = Find<QAction>(name);
        auto* saveAs = Find<QAction>(name + "As");
        ASSERT_TRUE(item && saveAs);
        EXPECT_TRUE(menu.contains(item) && menu.contains(saveAs));
        EXPECT_EQ(item->text(), text);
        EXPECT_EQ(saveAs->text(), text + " As…");
        EXPECT_EQ(item->isVisible(), !format.hiddenInMenu);
        EXPECT_EQ(saveAs->isVisible(), !format.hiddenInMenu);
        EXPECT_EQ(item->shortcut(), QKeySequence(QString::fromUtf8(format.shortcut)));

        item->trigger();
        const std::string written = dir.File("day" + std::string(format.suffix));
        EXPECT_EQ(Text4().toStdString(), written + " has been written");
        std::vector<std::string> args = {option, dir.File("cli" + std::string(format.suffix)), day.toStdString()};
        if (std::holds_alternative<RecordReport>(format.writer))
            args.insert(args.end(), {"--record", shown.toStdString()});
        std::ostringstream out, err;
        ASSERT_EQ(RunDecodeCli(args, out, err, false), 0) << err.str();
        EXPECT_TRUE(ReadFile(written) == ReadFile(args[1]));
    }
}

// The "Save as…" item of a format of records also asks which records (here
// the selected pass, and there is none); that of a report asks for a name.
TEST_F(ExportMenuTest, TheSaveAsItemOfEveryFormatOfRecordsAsksWhichRecords)
{
    OpenKiss({SampleLog("day.kss", 6)});
    const QString chosen = QString::fromStdString(dir.File("chosen"));
    int scopedAsks = 0, plainAsks = 0;
    window->SetScopedSaveAsDialog([&](const QString&, bool passSelected) {
        ++scopedAsks;
        EXPECT_FALSE(passSelected);
        return std::optional(std::pair(chosen, ui::RecordScope::Pass));
    });
    window->SetSaveAsDialog([&](const QString&) {
        ++plainAsks;
        return std::optional(chosen);
    });
    for (const ExportFormat& format : ExportFormats()) {
        SCOPED_TRACE(std::string(format.option));
        scopedAsks = plainAsks = 0;
        Find<QAction>(QString::fromUtf8(format.menuName) + "As")->trigger();
        if (std::holds_alternative<RecordLines>(format.writer)) {
            EXPECT_EQ(std::pair(scopedAsks, plainAsks), std::pair(1, 0));
            EXPECT_EQ(Text4(), chosen + " was not written: no pass is selected");
        } else {
            EXPECT_EQ(std::pair(scopedAsks, plainAsks), std::pair(0, 1));
            EXPECT_EQ(Text4(), chosen + " has been written");
        }
    }
}

}  // namespace
}  // namespace orva::test
