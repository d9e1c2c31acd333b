/*
 * Drives MainWindow's exports through the window fixture. Seams replace the file dialogs, the
 * clock, the external launcher, the replace question, the message box and the settings. Files
 * written by the window are compared byte for byte with what RunDecodeCli or the export functions
 * write for the same records. The tests cover where and under which name each export lands: the
 * input's folder or the documents folder, _decoded and counter suffixes, and screenshot names from
 * the clock. They also cover the record scope offered by Save As, the refusal to overwrite inputs
 * or strangers' files without asking, failures and their messages, screenshot conversion, and the
 * single Info window.
 */
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTimer>
#include <QApplication>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "app/decode_cli.h"
#include "export/csv_export.h"
#include "export/jsonl_export.h"
#include "export/table_export.h"
#include "tests/ui/window_fixture.h"
#include "ui/info_window.h"
#include "ui/pass_list.h"

namespace orva::test {
namespace {

// The window fixture with a fixed clock, a documents folder inside the test's folder, and helpers
// for opening SatNOGS exports.
class ExportsTest : public WindowTest {
protected:
    // Exports that cannot go beside their input land here, not in the home folder.
    ExportsTest() { window->SetExportFolderRule({"/usr", Documents()}); }
    // Lies inside the test's folder and is not created up front; exports that land there make it.
    QString Documents() const { return QString::fromStdString(dir.File("documents/orva-decoder/")); }
    // Screenshot names carry this clock's time, so they can be predicted exactly.
    FixedClock clock{std::chrono::sys_days{std::chrono::year{2026} / 12 / 12} + std::chrono::hours{9}
                     + std::chrono::minutes{30} + std::chrono::seconds{15}};
    // Writes a generated SatNOGS export with `frames` frames under `name` and returns its path.
    QString SatnogsExport(const std::string& name, int frames)
    {
        samples::SampleShape shape;
        shape.frames = frames;
        return QString::fromStdString(dir.Write(name, samples::SampleSatnogsExport(shape)));
    }
    void OpenSatnogs(const QStringList& files)
    {
        // The open-dialog seam answers with the given files. OpenAndWait returns only once the
        // load has finished, so later checks see the records.
        window->SetOpenDialog([files](const QString&) { return std::optional<QStringList>(files); });
        OpenAndWait(*window, [this] { window->OpenSatnogsFiles(); });
    }
};

TEST_F(ExportsTest, CsvIsByteForByteWhatTheCommandLineWrites)
{
    // Two logs with different frame counts, opened in one order and passed to the command line in
    // the other; the bytes must match regardless.
    const QString a = SampleLog("a.kss", 30, 8), b = SampleLog("b.kss", 20, 10);
    OpenKiss({b, a});
    window->WriteCsvFile();
    // The CSV is named after b.kss.
    const std::string windowCsv = dir.File("b.csv");
    EXPECT_EQ(Text4().toStdString(), windowCsv + " has been written");

    std::ostringstream out, err;
    ASSERT_EQ(RunDecodeCli({"--csv", dir.File("cli.csv"), a.toStdString(), b.toStdString()}, out, err, false), 0)
        << err.str();
    EXPECT_EQ(ReadFile(windowCsv), ReadFile(dir.File("cli.csv")));

    // The magnetometer export, compared with the command line's --mag output under the _mag name.
    window->WriteMagFile();
    ASSERT_EQ(RunDecodeCli({"--mag", dir.File("cli_mag.csv"), a.toStdString(), b.toStdString()}, out, err, false), 0);
    EXPECT_EQ(ReadFile(dir.File("b_mag.csv")), ReadFile(dir.File("cli_mag.csv")));
}

TEST_F(ExportsTest, TableIsWhatTheTableExportWritesForTheStore)
{
    OpenKiss({SampleLog("b.kss", 20, 10), SampleLog("a.kss", 30, 8)});
    window->WriteTableFile();
    const std::string table = dir.File("b-table.csv");  // named after the last input, as the CSV
    EXPECT_EQ(Text4().toStdString(), table + " has been written");
    const RecordStore& store = window->model().records();
    // 20 + 30 records from the two logs.
    ASSERT_EQ(store.recordCount(), 50);
    std::ostringstream expected;
    WriteTableExport(expected, store, store.recordCount());
    EXPECT_TRUE(ReadFile(table) == expected.str());

    // Under a name of the operator's, starting from the usual one.
    QString proposed;
    const QString chosen = QString::fromStdString(dir.File("mine.csv"));
    // The Save As seam records the name it was offered and answers with another.
    window->SetSaveAsDialog([&](const QString& name) {
        proposed = name;
        return std::optional<QString>(chosen);
    });
    Find<QAction>("WriteTableFileAs")->trigger();
    // The dialog opens on the name the plain item would have used.
    EXPECT_EQ(proposed.toStdString(), table);
    EXPECT_TRUE(ReadFile(chosen.toStdString()) == expected.str());
}

// Three passes (records 1-5, 6-12, 13-21); the chart zoomed to records
// 8-10, then the second pass selected.
TEST_F(ExportsTest, SaveAsWritesAllRecordsTheRecordsInViewOrThePass)
{
    // 5, 7 and 9 frames give the three passes. The range 7.5 to 10.5 contains exactly keys 8, 9
    // and 10.
    OpenKiss({SampleLog("a.kss", 5, 8), SampleLog("b.kss", 7, 10), SampleLog("c.kss", 9, 12)});
    const RecordStore& store = window->model().records();
    window->chart().plot().xAxis->setRange(7.5, 10.5);
    using Scope = ui::RecordScope;
    const QString chosen = QString::fromStdString(dir.File("chosen"));
    Scope scope = Scope::All;
    std::vector<bool> passOffered;
    // Each dialog records whether a pass was selected at the time and answers with the same file
    // and the current scope.
    window->SetScopedSaveAsDialog([&](const QString&, bool passSelected) {
        passOffered.push_back(passSelected);
        return std::optional(std::pair(chosen, scope));
    });
    using Writer = std::function<void(std::ostream&, std::span<const std::int32_t>)>;
    const struct {
        QString action;
        Writer write;
    } exports[] = {
        {"WriteCSVFileAs", [&](std::ostream& out, auto n) { WriteCsvExport(out, store, n, '.'); }},
        {"WriteTableFileAs", [&](std::ostream& out, auto n) { WriteTableExport(out, store, n); }},
        {"WriteJsonLinesFileAs", [&](std::ostream& out, auto n) { WriteJsonLinesExport(out, store, n); }},
    };
    // Triggers every Save As item, compares the file with the matching writer given these record
    // numbers, and checks that each item asked exactly once.
    auto expectRecords = [&](const std::vector<std::int32_t>& numbers, bool offered) {
        for (const auto& e : exports) {
            passOffered.clear();
            Find<QAction>(e.action)->trigger();
            std::ostringstream expected;
            e.write(expected, numbers);
            EXPECT_TRUE(ReadFile(chosen.toStdString()) == expected.str()) << e.action.toStdString();
            EXPECT_EQ(passOffered, std::vector<bool>{offered}) << e.action.toStdString();
        }
    };
    scope = Scope::All;
    expectRecords(std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21},
                  false);
    scope = Scope::InView;
    expectRecords({8, 9, 10}, false);
    // The store's numbers stay, for a reader to find the records again.
    const std::string table = (Find<QAction>("WriteTableFileAs")->trigger(), ReadFile(chosen.toStdString()));
    // The table keeps the store's numbers 8 and 10 in its rows and has no row for 11.
    EXPECT_NE(table.find("Z,8,"), std::string::npos) << table.substr(0, 400);
    EXPECT_NE(table.find("Z,10,"), std::string::npos);
    EXPECT_EQ(table.find("Z,11,"), std::string::npos);

    scope = Scope::Pass;  // none selected: nothing written
    std::filesystem::remove(chosen.toStdString());
    // The file was removed first, so its absence proves that nothing was written.
    Find<QAction>("WriteCSVFileAs")->trigger();
    EXPECT_FALSE(std::filesystem::exists(chosen.toStdString()));
    EXPECT_TRUE(Text4().endsWith("was not written: no pass is selected")) << Text4().toStdString();
    // Selecting row 1 of the pass list selects the second pass, records 6 to 12, and the dialog is
    // told that a pass is selected.
    window->passList().table().selectRow(1);
    expectRecords({6, 7, 8, 9, 10, 11, 12}, true);
}

// Without a seam, Qt's file dialog carries the choice, "This pass" greyed
// out while no pass is selected.
TEST_F(ExportsTest, TheFileDialogOffersTheChoiceOfRecords)
{
    // An empty seam brings up Qt's real dialog. The zero-delay timer runs once the dialog's modal
    // loop is spinning, finds the dialog and its RecordScope box, reads it, then rejects the
    // dialog.
    OpenKiss({SampleLog("day.kss", 3)});
    window->SetSaveAsDialog({});
    QStringList texts;
    bool passEnabled = true;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        // An ASSERT inside the lambda returns only from the lambda; the checks after the trigger
        // still run.
        ASSERT_NE(dialog, nullptr);
        auto* scope = dialog->findChild<QComboBox*>("RecordScope");
        ASSERT_NE(scope, nullptr);
        for (int i = 0; i < scope->count(); ++i)
            texts << scope->itemText(i);
        // Item 2, "This pass", must be disabled because no pass is selected.
        passEnabled = qobject_cast<QStandardItemModel*>(scope->model())->item(2)->isEnabled();
        static_cast<QDialog*>(dialog)->reject();
    });
    Find<QAction>("WriteTableFileAs")->trigger();
    EXPECT_EQ(texts, QStringList({"All records", "Records in view", "This pass"}));
    EXPECT_FALSE(passEnabled);
    EXPECT_FALSE(std::filesystem::exists(dir.File("day-table.csv")));  // cancelled
}

TEST_F(ExportsTest, TlmShowsTheGridAsItStands)
{
    OpenKiss({SampleLog("day.kss", 3)});
    // The grid is edited by hand. The report must carry the edited text, and everything before
    // that field must equal the command line's report.
    Text1(3)->setText("typed");
    window->WriteTlmFile();
    const std::string report = ReadFile(dir.File("day.tlm"));
    // Lines end in CRLF, and the title is followed by a rule of 53 '=' characters.
    EXPECT_TRUE(report.starts_with("ORVA-KX Telemetry Decoder\r\n" + std::string(53, '=') + "\r\n\r\ntime span: "));
    EXPECT_NE(report.find("\r\nSystem Mode: NOMINAL \r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\nSBand Sync TO: typed \r\n"), std::string::npos);

    std::ostringstream out, err;
    ASSERT_EQ(RunDecodeCli({"--tlm", dir.File("cli.tlm"), dir.File("day.kss")}, out, err, false), 0);
    std::string cli = ReadFile(dir.File("cli.tlm"));
    EXPECT_EQ(report.substr(0, report.find("SBand Sync TO")), cli.substr(0, cli.find("SBand Sync TO")));
}

TEST_F(ExportsTest, WithoutInputTheCsvSaysSoAndTheReportHasNothingToWrite)
{
    // Without input and records nothing is written, in the working folder or elsewhere.
    const WorkingDirectory here(dir.path());
    const std::string pictures = dir.File("Pictures/orva-decoder/");
    window->ApplySettings(ConfIni{}, QString::fromStdString(dir.File("logs/")), QString::fromStdString(pictures));
    window->WriteCsvFile();
    EXPECT_EQ(Text4(), "no input file");
    window->WriteMagFile();
    EXPECT_EQ(Text4(), "no input file");

    // With no record on display the report is refused with its own message, unlike the CSV's "no
    // input file".
    window->WriteTlmFile();  // no record on display: no report of one
    EXPECT_EQ(Text4(), "nothing to write: there are no records");
    EXPECT_FALSE(std::filesystem::exists(dir.File("orva.tlm")));
    EXPECT_TRUE(window->lastInputPath().isEmpty());
    window->WriteCsvFile();
    EXPECT_EQ(Text4(), "no input file");
    // Nothing at all was created, not even the logs or pictures folders passed to ApplySettings.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(ExportsTest, AScreenshotBeforeAnyInputNamesTheExportsInItsFolder)
{
    // No input is open, so the screenshot sets the name base. The CSV that follows is a header
    // named after it, in the pictures folder.
    const WorkingDirectory here(dir.path());
    const std::string pictures = dir.File("Pictures/orva-decoder/");
    window->ApplySettings(ConfIni{}, QString::fromStdString(dir.File("logs/")), QString::fromStdString(pictures));
    window->SetClock(clock);
    window->SetLauncher([](const QString&, const QStringList&) { return false; });
    window->SaveScreenshot();
    EXPECT_TRUE(std::filesystem::exists(pictures + "orva_screenshot_2026-12-12T093015Z.png")) << Text4().toStdString();
    window->WriteCsvFile();  // no records: its header, named after the screenshot
    EXPECT_TRUE(std::filesystem::exists(pictures + "orva_screenshot.csv")) << Text4().toStdString();
    EXPECT_FALSE(std::filesystem::exists(dir.File("orva_screenshot.csv")));
    // The logs folder is not made by either action.
    EXPECT_FALSE(std::filesystem::exists(dir.File("logs")));
}

// After a file without a single frame: the CSV is its header, the other
// exports say there is nothing to write and write nothing.
TEST_F(ExportsTest, WithoutRecordsOnlyTheCsvHeaderIsWritten)
{
    // A .kss file holding text but no frames loads with zero records.
    OpenKiss({QString::fromStdString(dir.Write("notes.kss", "no frames here"))});
    ASSERT_EQ(window->model().records().recordCount(), 0);
    struct Case {
        void (ui::MainWindow::*command)();
        std::string file;
        bool written;
    };
    // Only the CSV is written, as a header alone; every other export reports that there is nothing
    // to write and creates no file.
    const std::vector<Case> cases = {
        {&ui::MainWindow::WriteCsvFile, "notes.csv", true},
        {&ui::MainWindow::WriteJsonLinesFile, "notes.jsonl", false},
        {&ui::MainWindow::WriteTlmFile, "notes.tlm", false},
        {&ui::MainWindow::WriteMagFile, "notes_mag.csv", false},
        {&ui::MainWindow::WriteTableFile, "notes-table.csv", false},
    };
    for (const Case& c : cases) {
        (window.get()->*c.command)();
        EXPECT_EQ(std::filesystem::exists(dir.File(c.file)), c.written) << c.file;
        if (c.written) {
            EXPECT_EQ(Text4().toStdString(), dir.File(c.file) + " has been written");
            const std::string csv = ReadFile(dir.File(c.file));
            EXPECT_TRUE(csv.starts_with("time;")) << csv;
            EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1) << csv;  // the header alone
        } else {
            EXPECT_EQ(Text4(), "nothing to write: there are no records") << c.file;
        }
    }
}

// The case: a KISS log read again as a SatNOGS export leaves no
// records under the same name as the export written before.
TEST_F(ExportsTest, AnExportWithoutRecordsAsksBeforeReplacingOneWithRecords)
{
    using Answer = ui::MainWindow::ReplaceAnswer;
    const QString log = SampleLog("day.kss", 6);
    OpenKiss({log});
    window->WriteCsvFile();
    const std::string csv = dir.File("day.csv");
    const std::string withRecords = ReadFile(csv);
    // A header and six records make 7 lines.
    ASSERT_EQ(std::count(withRecords.begin(), withRecords.end(), '\n'), 7);

    std::vector<QString> asked;
    Answer answer = Answer::Cancel;
    window->SetReplaceQuestion([&](const QString& path) {
        asked.push_back(path);
        return answer;
    });
    window->WriteCsvFile();  // records again, a file this run wrote: no question
    EXPECT_TRUE(asked.empty());

    // Reading the same log as a SatNOGS export gives no records. A header-only CSV would replace
    // one that has records, so the operator is asked, and Cancel keeps the old file.
    OpenSatnogs({log});
    ASSERT_EQ(window->model().records().recordCount(), 0);
    window->WriteCsvFile();
    EXPECT_EQ(asked, std::vector<QString>{QString::fromStdString(csv)});
    EXPECT_EQ(ReadFile(csv), withRecords);
    EXPECT_EQ(Text4().toStdString(), csv + " was not written: the file there is kept");

    // Replace writes the header over it, and the question counts as asked a second time.
    answer = Answer::Replace;
    window->WriteCsvFile();
    EXPECT_EQ(asked.size(), 2u);
    const std::string header = ReadFile(csv);
    EXPECT_EQ(std::count(header.begin(), header.end(), '\n'), 1);
}

TEST_F(ExportsTest, AnExportNeverOverwritesAnInput)
{
    // The plain CSV name of passes.csv is the input itself, so the export becomes
    // passes_decoded.csv and the input stays untouched.
    const QString input = SatnogsExport("passes.csv", 5);
    const std::string before = ReadFile(input.toStdString());
    OpenSatnogs({input});
    ASSERT_EQ(window->model().records().recordCount(), 5);
    window->WriteCsvFile();
    EXPECT_EQ(ReadFile(input.toStdString()), before);
    EXPECT_TRUE(Text4().startsWith(QString::fromStdString(dir.File("passes_decoded.csv")) + " has been written"));
    EXPECT_TRUE(std::filesystem::exists(dir.File("passes_decoded.csv")));
}

TEST_F(ExportsTest, AnEarlierDecodedExportLoadedAgainIsNotOverwrittenEither)
{
    // passes_decoded.csv was read as an input too, so the export takes the counter name _2. The
    // message names the input that was kept.
    const QString decoded = SatnogsExport("passes_decoded.csv", 3);
    const QString input = SatnogsExport("passes.csv", 5);
    const std::string decodedBefore = ReadFile(decoded.toStdString());
    OpenSatnogs({decoded});
    OpenSatnogs({input});  // the last input, whose plain export name is itself
    window->WriteCsvFile();
    EXPECT_EQ(ReadFile(decoded.toStdString()), decodedBefore);
    const QString written = QString::fromStdString(dir.File("passes_decoded_2.csv"));
    EXPECT_EQ(Text4().toStdString(),
              (written + " has been written (the input " + input + " is kept as it is)").toStdString());
    EXPECT_TRUE(std::filesystem::exists(written.toStdString()));
}

TEST_F(ExportsTest, AStrangersFileIsReplacedOnlyWhenTheOperatorSaysSo)
{
    using Answer = ui::MainWindow::ReplaceAnswer;
    // A month.csv already exists that this run did not write, so each CSV export asks first.
    OpenKiss({SampleLog("month.kss", 4)});
    const std::string stranger = dir.Write("month.csv", "an unrelated SatNOGS export");
    std::vector<QString> asked;
    Answer answer = Answer::Cancel;
    window->SetReplaceQuestion([&](const QString& path) {
        asked.push_back(path);
        return answer;
    });
    std::optional<QString> savedAs;
    window->SetSaveAsDialog([&](const QString& proposed) {
        EXPECT_EQ(proposed, QString::fromStdString(stranger));
        return savedAs;
    });

    window->WriteCsvFile();  // Cancel
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(ReadFile(stranger), "an unrelated SatNOGS export");
    EXPECT_EQ(Text4(), QString::fromStdString(stranger) + " was not written: the file there is kept");

    // Save As with a cancelled dialog writes nothing. With a name, it writes there and leaves the
    // stranger's file alone.
    answer = Answer::SaveAs;  // ... then the dialog is cancelled: nothing written either
    window->WriteCsvFile();
    EXPECT_EQ(ReadFile(stranger), "an unrelated SatNOGS export");
    savedAs = QString::fromStdString(dir.File("month_decoded.csv"));
    window->WriteCsvFile();
    EXPECT_EQ(ReadFile(stranger), "an unrelated SatNOGS export");
    EXPECT_TRUE(ReadFile(dir.File("month_decoded.csv")).starts_with("time;"));
    EXPECT_EQ(Text4(), *savedAs + " has been written");

    answer = Answer::Replace;
    window->WriteCsvFile();
    EXPECT_TRUE(ReadFile(stranger).starts_with("time;"));
    // Four questions so far: Cancel, the two Save As attempts and Replace. After Replace the file
    // is this run's, so the next export asks nothing.
    EXPECT_EQ(asked.size(), 4u);
    window->WriteCsvFile();  // written by this run now: no question
    EXPECT_EQ(asked.size(), 4u);

    // "Save as" onto a file that was read is refused like any export.
    std::filesystem::remove(dir.File("month.tlm"));
    dir.Write("month.tlm", "a report from another program");
    answer = Answer::SaveAs;
    // Save As pointed at the log that was read is refused, whatever the replace answer.
    savedAs = QString::fromStdString(dir.File("month.kss"));
    window->SetSaveAsDialog([&](const QString&) { return savedAs; });
    const std::string log = ReadFile(dir.File("month.kss"));
    window->WriteTlmFile();
    EXPECT_EQ(ReadFile(dir.File("month.kss")), log);
    EXPECT_TRUE(Text4().endsWith("was not written: it is one of the files read")) << Text4().toStdString();
}

TEST_F(ExportsTest, SaveAsWritesEachExportUnderTheChosenNameAndStartsWhereTheLastWent)
{
    // Settings backed by a file let the window remember the folder of the last Save As.
    QSettings remembered(QString::fromStdString(dir.File("window.conf")), QSettings::IniFormat);
    window->SetSettings(&remembered);
    window->SetClock(clock);
    window->SetLauncher([](const QString&, const QStringList&) { return false; });
    OpenKiss({SampleLog("day.kss", 3)});
    const QString here = QString::fromStdString(dir.path() + "/");
    const QString chosenFolder = QString::fromStdString(dir.File("chosen/"));
    std::filesystem::create_directories(chosenFolder.toStdString());
    struct Case {
        QString action;
        QString proposed;  // where the dialog opens
        QString chosen;
        std::string starts;
        QString said;
    };
    // The first CSV dialog opens beside the input. Each later one opens in the folder chosen last.
    // Screenshots keep a folder of their own, so theirs first opens beside the input.
    const std::vector<Case> cases = {
        {"WriteCSVFileAs", here + "day.csv", "a.csv", "time;", " has been written"},
        {"WriteJsonLinesFileAs", chosenFolder + "day.jsonl", "b.jsonl", "{", " has been written"},
        {"WriteTLMFileAs", chosenFolder + "day.tlm", "c.tlm", "ORVA-KX Telemetry Decoder", " has been written"},
        {"MnuWriteMagFileAs", chosenFolder + "day_mag.csv", "d.csv", "timestamp;", " has been written"},
        // Screenshots remember a folder of their own.
        {"SaveScreenshotAs", here + "day_2026-12-12T093015Z.png", "e.png", "\x89PNG", " saved"},
    };
    QString proposed, chosen;
    window->SetSaveAsDialog([&](const QString& name) {
        proposed = name;
        return std::optional<QString>(chosen);
    });
    for (const Case& c : cases) {
        chosen = chosenFolder + c.chosen;
        Find<QAction>(c.action)->trigger();
        EXPECT_EQ(proposed, c.proposed) << c.action.toStdString();
        EXPECT_TRUE(ReadFile(chosen.toStdString()).starts_with(c.starts)) << c.action.toStdString();
        // Saving under the chosen name never writes the proposed file as well.
        EXPECT_FALSE(std::filesystem::exists(c.proposed.toStdString())) << c.action.toStdString();
        EXPECT_EQ(Text4(), chosen + c.said);
    }
    Find<QAction>("SaveScreenshotAs")->trigger();
    // After one screenshot was saved into the chosen folder, the next screenshot dialog opens
    // there.
    EXPECT_EQ(proposed, chosenFolder + "day_2026-12-12T093015Z.png");

    // A cancelled dialog writes nothing and leaves the status alone.
    window->SetSaveAsDialog([](const QString&) { return std::nullopt; });
    const QString before = Text4();
    Find<QAction>("WriteCSVFileAs")->trigger();
    EXPECT_EQ(Text4(), before);
    EXPECT_FALSE(std::filesystem::exists(dir.File("day.csv")));
    window->SetSettings(nullptr);  // `remembered` goes first
}

TEST_F(ExportsTest, AFailedExportKeepsTheOldFileAndSaysSo)
{
    OpenKiss({SampleLog("day.kss", 3)});
    // A folder named day.tlm cannot be replaced by a file, and the message gives the reason.
    std::filesystem::create_directory(dir.File("day.tlm"));  // cannot be replaced by a file
    window->WriteTlmFile();
    EXPECT_TRUE(Text4().endsWith("could not be written: is a directory"));

    const std::string old = dir.Write("day.csv", "old export");
    // The input is deleted, but the records are already in memory, so the CSV still replaces the
    // old export.
    std::filesystem::remove(dir.File("day.kss"));
    window->WriteCsvFile();  // still works: the records are in memory
    EXPECT_NE(ReadFile(old), "old export");

    // Where the input's folder is gone, the export goes to the documents folder, and says why.
    window->findChild<QLineEdit*>("Text4")->clear();
    // With the whole test folder gone, the magnetometer export falls back to the documents folder,
    // which is created, and the message says why.
    std::filesystem::remove_all(dir.path());
    window->WriteMagFile();
    EXPECT_EQ(Text4(),
              Documents() + "day_mag.csv has been written (in the documents folder: "
                  + QString::fromStdString(dir.path()) + "/ cannot be written)");
    // ... and where that cannot be written either, nothing is.
    std::filesystem::remove_all(dir.path());
    // A plain file where the folder was blocks every folder from being made, so the export fails
    // and reports it.
    std::ofstream(dir.path()) << "";  // a file where the folders were: none can be made
    window->WriteMagFile();
    EXPECT_TRUE(Text4().contains("could not be written"));
    EXPECT_FALSE(Text4().contains("has been written"));
    // Puts an empty folder back where the fixture expects one.
    std::filesystem::remove(dir.path());
    std::filesystem::create_directory(dir.path());
}

TEST_F(ExportsTest, AnInputInAPackagesFolderIsExportedToTheDocumentsFolder)
{
    // The package's folder stands in for /usr: root could write there, and must not.
    const QString package = QString::fromStdString(dir.File("package"));
    // The package folder is given as the rule's prefix. The export must go to the documents folder
    // even where the process could write beside the input.
    std::filesystem::create_directories(dir.File("package/share/doc/orva-decoder/examples"));
    window->SetExportFolderRule({package, Documents()});
    const QString input = SampleLog("package/share/doc/orva-decoder/examples/2026-12-12_orva.kss", 3);
    OpenKiss({input});
    window->show();
    window->activateWindow();
    // The key press only reaches the window's shortcut once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Ctrl+E writes the CSV, as the message shows.
    QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(Text4(),
              Documents() + "2026-12-12_orva.csv has been written (in the documents folder: " + package
                  + "/share/doc/orva-decoder/examples/ belongs to an installed program)");
    EXPECT_TRUE(std::filesystem::exists(dir.File("documents/orva-decoder/2026-12-12_orva.csv")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("package/share/doc/orva-decoder/examples/2026-12-12_orva.csv")));
}

TEST_F(ExportsTest, ScreenshotLeavesTheButtonsOutAndStartsTheConverter)
{
    window->show();
    window->ApplySettings(ConfIni{}, QString::fromStdString(dir.path() + "/"));
    window->SetClock(clock);
    OpenKiss({SampleLog("2022-08-18_orva.kss", 3)});
    QString program;
    QStringList arguments;
    // The launcher seam records the program and its arguments and reports success.
    window->SetLauncher([&](const QString& p, const QStringList& a) {
        program = p;
        arguments = a;
        return true;
    });
    auto* command1 = Find<QPushButton>("Command1");
    // Command1 is the screenshot button.
    QTest::mouseClick(command1, Qt::LeftButton);

    const QString bmp = QString::fromStdString(dir.File("2022-08-18_orva_2026-12-12T093015Z.bmp"));
    EXPECT_EQ(program, "nconvert");
    // nconvert is asked to turn the BMP into a 256-colour PNG and, by its own flag, to delete the
    // source.
    EXPECT_EQ(arguments, (QStringList{"-out", "png", "-colors", "256", "-quiet", "-D", bmp}));
    EXPECT_EQ(Text4(),
              QString::fromStdString(dir.File("2022-08-18_orva_2026-12-12T093015Z.png")) + " converted and saved");
    // The PNG is the converter's job, and the seam ran nothing, so no PNG exists.
    EXPECT_FALSE(std::filesystem::exists(dir.File("2022-08-18_orva_2026-12-12T093015Z.png")));  // nconvert's to write
    // The buttons hidden for the picture are visible again afterwards.
    EXPECT_TRUE(command1->isVisible());
    EXPECT_TRUE(Find<QCheckBox>("Check1")->isVisible());

    const QImage shot(bmp);
    ASSERT_FALSE(shot.isNull());
    // The picture covers the central widget at the device pixel ratio.
    EXPECT_EQ(shot.size(), window->centralWidget()->size() * shot.devicePixelRatio());
    // Where the "S" button sits the picture shows only the window's colour.
    const QRect button = command1->geometry();
    // The colour just inside the button's corner is taken as the background. Every third pixel
    // across the button must match it.
    const QColor background = shot.pixelColor(button.topLeft() + QPoint(2, 2));
    for (int x = button.left(); x < button.right(); x += 3)
        for (int y = button.top(); y < button.bottom(); y += 3)
            ASSERT_EQ(shot.pixelColor(x, y), background) << x << "," << y;
}

TEST_F(ExportsTest, WithoutTheConverterQtWritesThePngAndEveryPictureKeepsItsName)
{
    window->ApplySettings(ConfIni{}, QString::fromStdString(dir.path() + "/"));
    window->SetClock(clock);
    QString message;
    // The message-box seam records any error box; none must appear.
    window->SetMessageBox([&](const QString& title, const QString& text) { message = title + ": " + text; });
    // The launcher reports failure, so Qt writes the PNG itself and the BMP stays.
    window->SetLauncher([](const QString&, const QStringList&) { return false; });
    window->SaveScreenshot();
    const std::string png = dir.File("orva_screenshot_2026-12-12T093015Z.png");
    EXPECT_TRUE(message.isEmpty());  // no error box
    EXPECT_TRUE(Text4().startsWith(QString::fromStdString(png) + " saved (nconvert is not installed"))
        << Text4().toStdString();
    EXPECT_FALSE(QImage(QString::fromStdString(png)).isNull());
    EXPECT_TRUE(std::filesystem::exists(dir.File("orva_screenshot_2026-12-12T093015Z.bmp")));

    // A second screenshot in the same second gets the _2 suffix, and one 75 seconds later gets a
    // new time, while the first file is kept.
    window->SaveScreenshot();  // the same second: a counter
    EXPECT_TRUE(std::filesystem::exists(dir.File("orva_screenshot_2026-12-12T093015Z_2.png")));
    clock.Set(clock.Now() + std::chrono::seconds{75});
    window->SaveScreenshot();
    EXPECT_TRUE(std::filesystem::exists(dir.File("orva_screenshot_2026-12-12T093130Z.png")));
    EXPECT_FALSE(QImage(QString::fromStdString(png)).isNull());  // the first is still there

    // A missing folder is made; one that cannot be made is said.
    window->ApplySettings(ConfIni{}, QString::fromStdString(dir.File("missing/")));
    window->SaveScreenshot();
    EXPECT_TRUE(std::filesystem::exists(dir.File("missing/orva_screenshot_2026-12-12T093130Z.png")));
    dir.Write("file", "");
    // "file" is a plain file, so file/missing/ cannot be made, and the system's reason ends the
    // message.
    window->ApplySettings(ConfIni{}, QString::fromStdString(dir.File("file/missing/")));
    window->SaveScreenshot();
    EXPECT_TRUE(Text4().endsWith("could not be saved: the folder " + QString::fromStdString(dir.File("file/missing"))
                                 + " does not exist and cannot be made (Not a directory)"))
        << Text4().toStdString();
    // The button is shown again even after a failed save.
    EXPECT_FALSE(Find<QPushButton>("Command1")->isHidden());
}

TEST_F(ExportsTest, AScreenshotThatCannotBeWrittenSaysWhy)
{
    window->SetClock(clock);
    window->SetLauncher([](const QString&, const QStringList&) { return false; });
    // A name chosen in a folder that is not there.
    const QString chosen = QString::fromStdString(dir.File("gone/shot.png"));
    window->SetSaveAsDialog([&](const QString&) { return std::optional<QString>(chosen); });
    Find<QAction>("SaveScreenshotAs")->trigger();
    EXPECT_EQ(Text4(), chosen + " could not be saved: No such file or directory");
    if (geteuid() == 0)
        return;  // root may write anywhere
    // A folder without write permission, skipped for root, gives "Permission denied".
    std::filesystem::create_directory(dir.File("locked"));
    std::filesystem::permissions(dir.File("locked"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    window->ApplySettings(ConfIni{}, QString::fromStdString(dir.File("locked/")));
    window->SaveScreenshot();
    EXPECT_TRUE(Text4().endsWith("could not be saved: Permission denied")) << Text4().toStdString();
}

TEST_F(ExportsTest, AboutWindowIsOneNonBlockingInstance)
{
    // Two triggers still leave a single Info window, and it does not block the main window.
    window->findChild<QAction*>("MnuInfo")->trigger();
    window->findChild<QAction*>("MnuInfo")->trigger();
    const auto infos = window->findChildren<ui::InfoWindow*>();
    ASSERT_EQ(infos.size(), 1);
    EXPECT_FALSE(infos[0]->isModal());
    EXPECT_EQ(infos[0]->windowTitle(), "Info");
    // The version the programs' --version say, from the build.
    EXPECT_EQ(infos[0]->findChild<QLabel*>("Version")->text(), "Version " + QString(ORVA_VERSION));
    EXPECT_FALSE(infos[0]->findChild<QLabel*>("Image1")->pixmap().isNull());
    EXPECT_TRUE(infos[0]->findChild<QLabel*>("Label11")->text().contains("without warranty"));
}

}  // namespace
}  // namespace orva::test
