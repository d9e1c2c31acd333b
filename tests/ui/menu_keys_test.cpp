#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

#include "tests/support/gtest_qtry.h"
#include "tests/ui/window_fixture.h"

namespace orva::test {
namespace {

// The operator's keys reach the menus whatever has the focus, the line
// edits included, which would otherwise take some of them (Ctrl+E is "end
// of line" in a line edit on X11).
class MenuKeysTest : public WindowTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        Limits limits;
        limits.fields[11] = {7.0, 7.4, 8.4, 8.6};
        window->SetLimits(limits);  // the F8 commands want limits
        OpenKiss({SampleLog("day.kss", 20)});
        window->SetOpenDialog([](const QString&) { return std::optional<QStringList>(); });  // cancelled
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Every command that has a key, the one that ends the program last.
    std::vector<QAction*> CommandsWithKeys() const
    {
        std::vector<QAction*> commands;
        QAction* exit = nullptr;
        for (QAction* action : window->findChildren<QAction*>())
            if (!action->shortcut().isEmpty() && action->isEnabled() && action->shortcutContext() == Qt::WindowShortcut)
                (action->objectName() == "MenuFileExit" ? exit : commands.emplace_back(action)) = action;
        if (exit)
            commands.push_back(exit);
        return commands;
    }
};

TEST_P(MenuKeysTest, EveryMenuKeyRunsItsCommand)
{
    QWidget* box = Find(GetParam());
    const std::vector<QAction*> commands = CommandsWithKeys();
    ASSERT_GE(commands.size(), 8u);
    for (QAction* command : commands) {
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QSignalSpy ran(command, &QAction::triggered);
        QTest::keySequence(box, command->shortcut());
        EXPECT_EQ(ran.count(), 1) << command->objectName().toStdString() << " "
                                  << command->shortcut().toString().toStdString();
        if (command->objectName() == "FullScreenShortcut")
            QTest::keySequence(box, command->shortcut());  // and back
    }
    EXPECT_FALSE(window->isVisible());  // Ctrl+Q, last
}

INSTANTIATE_TEST_SUITE_P(FocusIn, MenuKeysTest, ::testing::Values("GoTo", "Text1_5", "Text4"),
                         [](const auto& instance) { return std::string(instance.param); });

}  // namespace
}  // namespace orva::test
