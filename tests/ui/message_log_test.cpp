/*
 * Checks MessageLog: which message the status line shows and which error stands beside it, how
 * entries are listed, merged and counted, and the cap on entries. It also checks that the error
 * colour reads on light and dark windows, and the Messages tab of the window. Messages get
 * explicit times from At, so the row times and the time a result holds the status line are checked
 * against fixed seconds. The tab test gives the window a FixedClock for the same reason.
 */
#include <QTabWidget>

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

#include "tests/ui/window_fixture.h"
#include "ui/frame_log_view.h"
#include "ui/message_log.h"

namespace orva::test {
namespace {

using Kind = ui::StatusMessage::Kind;
using std::chrono::seconds;

// Builds a message with no path; only live frame news carries one.
ui::StatusMessage Message(Kind kind, bool error, const QString& text) { return {kind, error, text, {}}; }

// 2026-12-12 09:30:15 UTC plus `s` seconds.
std::chrono::system_clock::time_point At(int s = 0)
{
    // At(65) lands on 09:31:20, the time the Messages tab test expects for its second row.
    return std::chrono::sys_days{std::chrono::year{2026} / 12 / 12} + std::chrono::hours{9} + std::chrono::minutes{30}
    + seconds{15 + s};
}

// One message and the offset in seconds passed to At when it is added.
struct Timed {
    ui::StatusMessage message;
    int second;
};

// One status-line case: the messages in the order added, the text expected on the line, and the
// standing error.
struct StatusLineCase {
    const char* name;
    std::vector<Timed> messages;
    QString shown;
    QString standing;  // the error shown beside it; empty for none
};

// Makes gtest print a failing case by its name instead of its bytes.
void PrintTo(const StatusLineCase& c, std::ostream* os) { *os << c.name; }

class StatusLineRule : public ::testing::TestWithParam<StatusLineCase> {};

TEST_P(StatusLineRule, TheNewestMessageAndAnErrorThatStandsUntilTheNextOfItsKind)
{
    ui::MessageLog log;
    for (const Timed& timed : GetParam().messages)
        log.Add(timed.message, At(timed.second));
    // After any message the status line has something to show, so the pointer must not be null.
    ASSERT_NE(log.statusLineMessage(), nullptr);
    EXPECT_EQ(log.statusLineMessage()->text, GetParam().shown);
    const ui::StatusMessage* standing = log.standingError();
    EXPECT_EQ(standing ? standing->text : QString(), GetParam().standing);
}

const ui::StatusMessage kExportFailed = Message(Kind::Export, true,
                                                "/data/day.csv could not be written: is a directory");
const ui::StatusMessage kExported = Message(Kind::Export, false, "/data/day.csv has been written");
// A live frame's news, as the program words it: the day's log is its path.
ui::StatusMessage FrameNews(const QString& text, const QString& path) { return {Kind::Live, false, text, path}; }
const ui::StatusMessage kFrame = FrameNews("276 bytes has been added to /data/2026-12-12_orva.kss",
                                           "/data/2026-12-12_orva.kss");
const ui::StatusMessage kGoToFailed = Message(Kind::GoTo, true, "999 is beyond the last record (1-40)");
const ui::StatusMessage kGoToFailedAgain = Message(Kind::GoTo, true, "there are no records to go to");
const ui::StatusMessage kWentTo = Message(Kind::GoTo, false, "#5: 2022-08-18 08:00:40");
const ui::StatusMessage kLoaded = Message(Kind::Load, false, "/data/day.kss");

// The cases pin down the rules. A live frame 2 s after a result does not replace it, but one at 11
// s does. An error on the status line is not also reported as standing. An error stands until the
// next message of its kind, success or failure. Of two standing errors the newer stands, and when
// it goes the older one stands again.
INSTANTIATE_TEST_SUITE_P(
    MessageLog, StatusLineRule,
    ::testing::Values(
        StatusLineCase{"TheNewestMessage", {{kLoaded, 0}, {kExported, 1}}, kExported.text, ""},
        StatusLineCase{"ALiveFrameDoesNotPushAsideAResultAtOnce", {{kExported, 0}, {kFrame, 2}}, kExported.text, ""},
        StatusLineCase{"LiveFramesShowOnceTheResultHadItsTime",
                       {{kExported, 0}, {kFrame, 2}, {kFrame, 11}},
                       kFrame.text,
                       ""},
        StatusLineCase{"LiveFramesFollowEachOther", {{kFrame, 0}, {kFrame, 1}}, kFrame.text, ""},
        StatusLineCase{"AnErrorShownIsNotShownTwice", {{kExportFailed, 0}}, kExportFailed.text, ""},
        StatusLineCase{"AnExportErrorOutlastsLiveFrames",
                       {{kExportFailed, 0}, {kFrame, 20}, {kFrame, 30}},
                       kFrame.text,
                       kExportFailed.text},
        StatusLineCase{"TheNextExportReplacesItsError",
                       {{kExportFailed, 0}, {kFrame, 1}, {kExported, 2}},
                       kExported.text,
                       ""},
        StatusLineCase{"TheNextExportMayFailAgain",
                       {{kExportFailed, 0}, {kFrame, 20}, {kExportFailed, 21}},
                       kExportFailed.text,
                       ""},
        StatusLineCase{"AGoToErrorStandsBesideALoad", {{kGoToFailed, 0}, {kLoaded, 1}}, kLoaded.text, kGoToFailed.text},
        StatusLineCase{"AGoToErrorGoesAtTheNextGoTo", {{kGoToFailed, 0}, {kLoaded, 1}, {kWentTo, 2}}, kWentTo.text, ""},
        StatusLineCase{"AGoToErrorGoesAtTheNextFailedGoTo",
                       {{kGoToFailed, 0}, {kGoToFailedAgain, 1}},
                       kGoToFailedAgain.text,
                       ""},
        StatusLineCase{"TheNewestOfTwoStandingErrorsStands",
                       {{kExportFailed, 0}, {kGoToFailed, 1}, {kFrame, 20}},
                       kFrame.text,
                       kGoToFailed.text},
        StatusLineCase{"AnErrorShownLeavesTheOtherStanding",
                       {{kExportFailed, 0}, {kGoToFailed, 1}},
                       kGoToFailed.text,
                       kExportFailed.text},
        StatusLineCase{"AnOlderErrorStandsWhenTheNewerOneGoes",
                       {{kExportFailed, 0}, {kGoToFailed, 1}, {kWentTo, 2}},
                       kWentTo.text,
                       kExportFailed.text}),
    [](const ::testing::TestParamInfo<StatusLineCase>& param) { return std::string(param.param.name); });

// Each row is the UTC time, two spaces, "[error] " for errors, then the text. At(3600) is one hour
// later, 10:30:15. Only error rows answer the foreground role.
TEST(MessageLog, EveryMessageIsListedWithItsUtcTimeAndErrorsAreMarked)
{
    ui::MessageLog log;
    log.Add(kLoaded, At(0));
    log.Add(kGoToFailed, At(3));
    log.Add(kExported, At(3600));
    ASSERT_EQ(log.rowCount(), 3);
    const QStringList rows = {"2026-12-12 09:30:15 UTC  /data/day.kss",
                              "2026-12-12 09:30:18 UTC  [error] 999 is beyond the last record (1-40)",
                              "2026-12-12 10:30:15 UTC  /data/day.csv has been written"};
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(log.data(log.index(row), Qt::DisplayRole).toString(), rows[row]) << row;
    EXPECT_TRUE(log.data(log.index(1), Qt::ForegroundRole).isValid());
    EXPECT_FALSE(log.data(log.index(0), Qt::ForegroundRole).isValid());
}

TEST(MessageLog, ConsecutiveLiveFrameMessagesAreOneEntryWithACountAndTheLatestTime)
{
    ui::MessageLog log;
    log.Add(kExported, At(0));
    // Five frame messages at seconds 270 to 274 merge into row 1 with count 5. The row shows the
    // latest text and time, 09:34:49, plus the "(×5)" suffix.
    for (int bytes = 270; bytes < 275; ++bytes)
        log.Add(FrameNews(QString("%1 bytes has been added to /data/day.kss").arg(bytes), "/data/day.kss"), At(bytes));
    ASSERT_EQ(log.rowCount(), 2);
    EXPECT_EQ(log.entry(1).count, 5);
    EXPECT_EQ(log.entry(1).time, At(274));
    EXPECT_EQ(log.data(log.index(1), Qt::DisplayRole).toString(),
              "2026-12-12 09:34:49 UTC  274 bytes has been added to /data/day.kss  (×5)");

    // Anything else between them starts a new run, and so does a live error.
    log.Add(kGoToFailed, At(300));
    log.Add(kFrame, At(301));
    log.Add(Message(Kind::Live, true, "connection refused"), At(302));
    log.Add(kFrame, At(303));
    // The GoTo error, the frame, the live error and the frame again each add one row, making 6;
    // the last run holds a single frame.
    EXPECT_EQ(log.rowCount(), 6);
    EXPECT_EQ(log.entry(5).count, 1);
    // Live news that is not a frame's keeps its own line.
    log.Add(Message(Kind::Live, false, "Took over /data/: live frames are logged and forwarded from now on"), At(304));
    // The live news without a path and the frame after it add two separate rows, 8 in all.
    log.Add(kFrame, At(305));
    EXPECT_EQ(log.rowCount(), 8);
}

TEST(MessageLog, TheSameMessageAgainIsCountedNotRepeated)
{
    ui::MessageLog log;
    const ui::StatusMessage noInput = Message(Kind::Export, true, "no input file");
    for (int s = 0; s < 3; ++s)
        log.Add(noInput, At(s));
    log.Add(kGoToFailed, At(3));
    // A repeat merges only when kind and text both match; the other GoTo text gets its own entry.
    log.Add(kGoToFailedAgain, At(4));  // same kind, another text: its own entry
    ASSERT_EQ(log.rowCount(), 3);
    EXPECT_EQ(log.entry(0).count, 3);
    EXPECT_EQ(log.entry(1).count, 1);
    EXPECT_EQ(log.entry(2).message.text, kGoToFailedAgain.text);
}

TEST(MessageLog, TheListKeepsTheNewestEntriesOnly)
{
    ui::MessageLog log;
    // Adding 25 more than kCapacity drops the oldest 25, so the first entry kept is "#26" and the
    // status line still shows the newest.
    const int added = ui::MessageLog::kCapacity + 25;
    for (int i = 1; i <= added; ++i)
        log.Add(Message(Kind::GoTo, false, QString("#%1").arg(i)), At(i));
    ASSERT_EQ(log.rowCount(), ui::MessageLog::kCapacity);
    EXPECT_EQ(log.entry(0).message.text, "#26");
    EXPECT_EQ(log.entry(log.rowCount() - 1).message.text, QString("#%1").arg(added));
    EXPECT_EQ(log.statusLineMessage()->text, QString("#%1").arg(added));
}

// The contrast ratio of two colours as accessibility guides define it.
double Contrast(const QColor& a, const QColor& b)
{
    // Each sRGB channel is linearised, then weighted into relative luminance.
    auto luminance = [](const QColor& c) {
        auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    const auto [dark, light] = std::minmax(la, lb);
    // The lighter luminance goes on top, so the order of the arguments does not matter; white on
    // black gives 1.05 / 0.05 = 21.
    return (light + 0.05) / (dark + 0.05);
}

TEST(MessageLog, TheErrorRedReadsOnLightAndDarkWindows)
{
    for (const QColor& background :
         {QColor(Qt::white), QColor(240, 240, 240), QColor(53, 53, 53), QColor(30, 30, 30), QColor(Qt::black)}) {
        // For each background, ErrorColour must reach a ratio of 4.5 and keep red more than 100
        // above green.
        const QColor red = ui::ErrorColour(background);
        EXPECT_GE(Contrast(red, background), 4.5) << background.name().toStdString();
        EXPECT_GT(red.red(), red.green() + 100) << background.name().toStdString();  // still a red
    }
}

class MessagesTabTest : public WindowTest {
protected:
    // The clock is handed to the window before any test body runs, so every message added gets the
    // fixed time.
    MessagesTabTest() { window->SetClock(clock); }
    // Reads column 0 of a row in the MessageList view's model.
    QString Row(int row) const { return messages()->model()->index(row, 0).data().toString(); }
    ui::FrameLogView* messages() const { return Find<ui::FrameLogView>("MessageList"); }

    // Starts at At(), 09:30:15; tests move it with Set.
    FixedClock clock{At()};
};

TEST_F(MessagesTabTest, TheThirdTabListsEveryMessageWithTheWindowClocksUtcTime)
{
    auto* tabs = Find<QTabWidget>("SSTab1");
    ASSERT_EQ(tabs->count(), 4);  // the passes after the messages
    EXPECT_EQ(tabs->widget(1)->objectName(), "Info");
    EXPECT_EQ(tabs->widget(2)->objectName(), "Messages");
    EXPECT_EQ(tabs->tabText(2), "Messages");
    EXPECT_EQ(tabs->widget(3)->objectName(), "Passes");
    EXPECT_EQ(tabs->tabText(3), "Passes");

    // GoTo with no records logs an error at the clock's time. After the clock moves 65 s, the
    // limits file with one skipped line logs its summary.
    window->model().GoTo("5");
    clock.Set(At(65));
    window->SetLimits(LimitsFile{Limits{}, {"limits.ini line 3: no field named CPU"}, 1, Status{}});
    ASSERT_EQ(messages()->model()->rowCount(), 2);
    EXPECT_EQ(Row(0), "2026-12-12 09:30:15 UTC  [error] there are no records to go to");
    EXPECT_EQ(Row(1), "2026-12-12 09:31:20 UTC  limits: 1 line skipped, see the Info tab");

    // The operator copies what the list shows.
    messages()->selectAll();
    // The copied text is the selected rows joined by newlines, as the list shows them.
    EXPECT_EQ(messages()->SelectedText(), Row(0) + "\n" + Row(1));
}

}  // namespace
}  // namespace orva::test
