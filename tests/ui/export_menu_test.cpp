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

}  // namespace
}  // namespace orva::test
