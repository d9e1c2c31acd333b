/*
 * Tests the SatNOGS DB fetch at two levels: ui::FetchRequestFromForm, which turns typed choices
 * plus a token into an ArchiveFetchRequest or a status naming the field to mend, and the
 * FetchDialog a user reaches from the main window's menu. The dialog tests build uploads with
 * HeardThrice and give them to a StandIn server. They fill the dialog's fields by object name,
 * click StartFetch and wait for MainWindow::LoadFinished. Then they check the request count, the
 * archive files, the loaded records and the saved settings. Both fixtures clear ORVA_SATNOGS_TOKEN
 * so that a token set on the machine cannot change a result.
 */
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "decoder/hex_text.h"
#include "timebase/timestamp_text.h"
#include "examples/sample_data.h"
#include "tests/support/gtest_qtry.h"
#include "tests/support/satnogs_db_stand_in.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/window_fixture.h"
#include "ui/fetch_dialog.h"

namespace orva {
namespace {

using namespace std::chrono_literals;
using StandIn = test::SatnogsDbStandIn;
using ui::FetchChoices;
using ui::FetchForm;

// A distinctive text, so that later tests can search the settings file and archive files for it;
// it is given both to the dialog's token field and to each StandIn server.
constexpr const char* kToken = "dialog-token-4711";

// Every test states the token it gives: none comes from the machine's environment.
class FetchFormTest : public ::testing::Test {
protected:
    // Clearing the variable again in the destructor keeps a value set by one test, as the
    // environment-token test does, from reaching the tests that run after it.
    FetchFormTest() { qunsetenv("ORVA_SATNOGS_TOKEN"); }
    ~FetchFormTest() override { qunsetenv("ORVA_SATNOGS_TOKEN"); }
};

TEST_F(FetchFormTest, TheFormBecomesTheRequestOrSaysWhatToMend)
{
    // Each failing row changes one field of this valid row, so the expected substring shows which
    // single check rejected it.
    const FetchChoices good{"https://db.satnogs.org/api/telemetry/", "99999", "/srv/archive", "", ""};
    const struct {
        FetchChoices choices;
        QString token;
        std::string problem;  // empty: a request
    } cases[] = {
        {good, "t", ""},
        {{"ftp://db.satnogs.org/api/telemetry/", "99999", "/a", "", ""}, "t", "http:// or https://"},
        {{"db.satnogs.org/api/telemetry/", "99999", "/a", "", ""}, "t", "http:// or https://"},
        {{good.url, "ninety", "/a", "", ""}, "t", "NORAD ID"},
        {{good.url, "0", "/a", "", ""}, "t", "NORAD ID"},
        {{good.url, "99999", "  ", "", ""}, "t", "archive folder"},
        {{good.url, "99999", "/a", "yesterday", ""}, "t", "Since needs a UTC time"},
        {{good.url, "99999", "/a", "", "2026-13-01"}, "t", "Until needs a UTC time"},
        {{good.url, "99999", "/a", "2026-12-12", "2026-12-11"}, "t", "after Since"},
        {good, "", "token"},
    };
    for (const auto& c : cases) {
        const Result<ArchiveFetchRequest> request = ui::FetchRequestFromForm({c.choices, c.token});
        if (c.problem.empty()) {
            ASSERT_TRUE(request.ok()) << Describe(request.status());
            EXPECT_EQ(request->url, "https://db.satnogs.org/api/telemetry/");
            EXPECT_EQ(request->noradId, "99999");
            EXPECT_EQ(request->archive, std::filesystem::path("/srv/archive"));
            EXPECT_EQ(request->token, "t");
        } else {
            ASSERT_FALSE(request.ok()) << c.choices.url.toStdString();
            // Only a key phrase of the status text has to appear, so the rest of the message is
            // free to change.
            EXPECT_NE(Describe(request.status()).find(c.problem), std::string::npos) << Describe(request.status());
        }
    }
}

TEST_F(FetchFormTest, SinceIsInclusiveAndADateAloneInUntilTakesInItsDay)
{
    const auto request = ui::FetchRequestFromForm(
        {{"http://127.0.0.1:1/api/telemetry/", "99999", "/a", "2026-12-01 08:00", "2026-12-12"}, "t"});
    ASSERT_TRUE(request.ok()) << Describe(request.status());
    // Since keeps the exact minute typed, 08:00, with seconds and milliseconds at zero.
    EXPECT_EQ(FormatIsoUtc(*request->since), "2026-12-01T08:00:00.000Z");
    // A bare date in Until moves to the following midnight, so 2026-12-12 becomes
    // 2026-12-13T00:00, and uploads from late on the 12th still fall before it.
    EXPECT_EQ(FormatIsoUtc(*request->until), "2026-12-13T00:00:00.000Z");
}

// "~" is the home folder as in a shell, and a relative name lies under it:
// never a folder named "~" wherever the program was started.
TEST_F(FetchFormTest, TheArchiveFolderIsUnderTheHomeFolderUnlessAbsolute)
{
    const std::string home = QDir::homePath().toStdString();
    const struct {
        QString typed;
        std::string folder;
    } cases[] = {
        {"~/orva-archive", home + "/orva-archive"},
        {"~", home},
        {"orva-archive", home + "/orva-archive"},
        {"/srv/orva/../archive/", "/srv/archive"},
    };
    // The last case expects ".." to be resolved and the trailing slash dropped, so
    // /srv/orva/../archive/ becomes /srv/archive.
    for (const auto& c : cases) {
        const auto request = ui::FetchRequestFromForm({{"http://127.0.0.1:1/", "99999", c.typed, "", ""}, "t"});
        ASSERT_TRUE(request.ok()) << Describe(request.status());
        EXPECT_EQ(request->archive, std::filesystem::path(c.folder)) << c.typed.toStdString();
    }
}

TEST_F(FetchFormTest, AnEmptyTokenFieldTakesTheEnvironmentsAndATypedOneWins)
{
    const FetchChoices choices{"http://127.0.0.1:1/", "99999", "/a", "", ""};
    qputenv("ORVA_SATNOGS_TOKEN", "from-environment");
    // The fixture cleared the variable, so this value is the only token the empty field can pick
    // up.
    EXPECT_EQ(ui::FetchRequestFromForm({choices, ""})->token, "from-environment");
    EXPECT_EQ(ui::FetchRequestFromForm({choices, "typed"})->token, "typed");
}

// `count` sample beacons 30 s apart, newest first, each uploaded by three
// stations within two seconds, the hex in either case.
std::vector<StandIn::Upload> HeardThrice(int count)
{
    const std::vector<std::string> stations = {"DL1ABC-JO62", "OK1XYZ-JN79", "W1AW-FN31"};
    // The first beacon is at 2026-12-12 08:00:00 UTC, and each later one adds 30 s.
    const std::chrono::sys_seconds first = std::chrono::sys_days{std::chrono::year{2026} / 12 / 12} + 8h;
    std::vector<StandIn::Upload> uploads;
    // Counting down puts the newest beacon first; with count 40 the first upload is at 08:00 + 39
    // × 30 s = 08:19:30.
    for (int i = count - 1; i >= 0; --i) {
        const std::chrono::sys_seconds time = first + std::chrono::seconds{30 * i};
        const std::string beacon = samples::SampleBeacon(i, time);
        // Stations also go newest first within a beacon: W1AW at +2 s, then OK1XYZ at +1 s, then
        // DL1ABC at +0 s.
        for (int s = 2; s >= 0; --s) {
            std::string iso = FormatTimestamp(time + std::chrono::seconds{s});
            // Index 10 is where the date part of an ISO 8601 time ends; putting 'T' there and
            // adding "Z" below gives a UTC ISO timestamp.
            iso[10] = 'T';
            std::string hex;
            for (const char byte : beacon)
                hex += ByteToHex(static_cast<std::uint8_t>(byte));
            // Only the OK1XYZ copy is lowercased, so that copy must still be matched to the same
            // beacon for a record to count three stations.
            if (s == 1)
                for (char& c : hex)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            uploads.push_back({iso + "Z", hex, stations[static_cast<std::size_t>(s)]});
        }
    }
    return uploads;
}

class FetchDialogTest : public test::WindowTest {
protected:
    FetchDialogTest() { qunsetenv("ORVA_SATNOGS_TOKEN"); }

    ui::FetchDialog* OpenDialog()
    {
        // findChild returns null if the action created no dialog with that name, which callers
        // check.
        window->findChild<QAction*>("MnuFetchSatnogsDb")->trigger();
        return window->findChild<ui::FetchDialog*>("FetchDialog");
    }

    void Fill(ui::FetchDialog& dialog, const StandIn& server, const std::string& folder)
    {
        dialog.findChild<QLineEdit*>("SatnogsDbUrl")->setText(QString::fromStdString(server.url()));
        dialog.findChild<QLineEdit*>("NoradId")->setText("99999");
        dialog.findChild<QLineEdit*>("ArchiveFolder")->setText(QString::fromStdString(folder));
        dialog.findChild<QLineEdit*>("SatnogsToken")->setText(kToken);
    }

    static QString State(ui::FetchDialog& dialog) { return dialog.findChild<QLabel*>("FetchState")->text(); }
};

// The whole way an operator goes: the menu, the form, the fetch, and the
// archive loaded with one record per beacon and who heard it.
TEST_F(FetchDialogTest, AFetchFillsTheArchiveAndTheWindowLoadsItOneRecordPerBeacon)
{
    // 40 beacons heard three times give 120 uploads; at 25 a page that makes five pages, and the
    // last holds 20.
    StandIn server(HeardThrice(40), 25, StandIn::Paging::LinkHeader, kToken);
    ASSERT_TRUE(server.listening());
    const std::string folder = dir.File("archive");
    ui::FetchDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    Fill(*dialog, server, folder);
    QSignalSpy loaded(window.get(), &ui::MainWindow::LoadFinished);
    dialog->findChild<QPushButton*>("StartFetch")->click();
    ASSERT_TRUE(loaded.wait(60000)) << State(*dialog).toStdString();

    EXPECT_EQ(server.requests().size(), 5u);  // 120 uploads, 25 a page
    EXPECT_TRUE(State(*dialog).contains("120")) << State(*dialog).toStdString();
    // All uploads fall between 08:00:00 and 08:19:32 on 2026-12-12, so the file named for that day
    // is expected.
    EXPECT_TRUE(std::filesystem::exists(folder + "/2026-12-12_satnogs.csv"));
    const RecordStore& records = window->model().records();
    ASSERT_EQ(records.recordCount(), 40);
    // The list is in a different order from the uploads, which arrive W1AW first, and it includes
    // OK1XYZ even though that station's hex was lowercase.
    EXPECT_EQ(records.slot(1).heardBy, (std::vector<std::string>{"DL1ABC-JO62", "OK1XYZ-JN79", "W1AW-FN31"}));
    EXPECT_EQ(LabelText("SharedBeacons"), "Records heard by more than one station: 40 of 40");
    // The start button is enabled again once the fetch is over, so another fetch can be begun.
    EXPECT_TRUE(dialog->findChild<QPushButton*>("StartFetch")->isEnabled());
}

TEST_F(FetchDialogTest, TheChoicesAreRememberedAndTheTokenIsWrittenNowhere)
{
    // An INI file in the test's own folder, so that the user's real settings are neither read nor
    // written.
    QSettings settings(QString::fromStdString(dir.File("window.conf")), QSettings::IniFormat);
    window->SetSettings(&settings);
    StandIn server(HeardThrice(2), 25, StandIn::Paging::LinkHeader, kToken);
    const std::string folder = dir.File("archive");
    ui::FetchDialog* dialog = OpenDialog();
    Fill(*dialog, server, folder);
    dialog->findChild<QLineEdit*>("FetchSince")->setText("2026-12-01");
    QSignalSpy loaded(window.get(), &ui::MainWindow::LoadFinished);
    dialog->findChild<QPushButton*>("StartFetch")->click();
    ASSERT_TRUE(loaded.wait(60000)) << State(*dialog).toStdString();
    settings.sync();

    // A dialog of a later run shows the same choices; the token only within this run.
    ui::WindowSettings remembered(&settings);
    // Built straight from the saved settings rather than from the menu, as a later run would
    // start.
    ui::FetchDialog later(remembered);
    EXPECT_EQ(later.findChild<QLineEdit*>("SatnogsDbUrl")->text().toStdString(), server.url());
    EXPECT_EQ(later.findChild<QLineEdit*>("NoradId")->text(), "99999");
    EXPECT_EQ(later.findChild<QLineEdit*>("ArchiveFolder")->text().toStdString(), folder);
    EXPECT_EQ(later.findChild<QLineEdit*>("FetchSince")->text(), "2026-12-01");
    // The token must not appear in the settings file, nor in any file under the archive folder
    // checked below.
    EXPECT_EQ(test::ReadFile(dir.File("window.conf")).find(kToken), std::string::npos);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        EXPECT_EQ(test::ReadFile(entry.path().string()).find(kToken), std::string::npos) << entry.path();
    // Detaches the window from the local settings object before that object goes out of scope at
    // the end of the test.
    window->SetSettings(nullptr);
}

TEST_F(FetchDialogTest, CancelKeepsWhatWasFetchedAndLoadsIt)
{
    StandIn server(HeardThrice(40), 30, StandIn::Paging::LinkHeader, kToken);
    // The second request (index 1) gets Silence, so the fetch stalls after its first page until it
    // is cancelled.
    server.SetFaults([](std::size_t index, const QByteArray&) {
        return index == 1 ? StandIn::Fault{StandIn::Fault::Kind::Silence, 0, ""} : StandIn::Fault{};
    });
    ui::FetchDialog* dialog = OpenDialog();
    Fill(*dialog, server, dir.File("archive"));
    QSignalSpy loaded(window.get(), &ui::MainWindow::LoadFinished);
    dialog->findChild<QPushButton*>("StartFetch")->click();
    auto* cancel = dialog->findChild<QPushButton*>("CancelFetch");
    // Waiting for the second request means the cancel lands while that page is outstanding and one
    // page has already arrived.
    QTRY_VERIFY_WITH_TIMEOUT(server.requests().size() == 2u, 30000);
    EXPECT_TRUE(cancel->isEnabled());
    cancel->click();
    ASSERT_TRUE(loaded.wait(60000)) << State(*dialog).toStdString();

    EXPECT_TRUE(State(*dialog).contains("stopped")) << State(*dialog).toStdString();
    EXPECT_EQ(window->model().records().recordCount(), 10);  // the first page: 30 uploads of 10 beacons
    // Once the fetch has ended, cancel has nothing left to stop, so it is disabled.
    EXPECT_FALSE(cancel->isEnabled());
}

TEST_F(FetchDialogTest, AFormToMendStartsNothing)
{
    ui::FetchDialog* dialog = OpenDialog();
    dialog->findChild<QLineEdit*>("SatnogsDbUrl")->setText("http://127.0.0.1:1/api/telemetry/");
    dialog->findChild<QLineEdit*>("NoradId")->setText("not a number");
    dialog->findChild<QPushButton*>("StartFetch")->click();
    // The form is checked before anything starts, so an invalid NORAD ID sends no request and the
    // dialog never enters the fetching state.
    EXPECT_FALSE(dialog->fetching());
    EXPECT_TRUE(State(*dialog).contains("NORAD ID")) << State(*dialog).toStdString();
}

}  // namespace
}  // namespace orva
