/*
 * Runs the exports of the "TLM File" menu: it names the file after the last input, asks before
 * replacing a file it did not write this run, writes the file atomically, and reports each outcome
 * through the Message signal. Write sends a report format to WriteReport and a record format to
 * WriteRecordsExport. Both end in WriteTo, which refuses any path that is one of the files read.
 * writtenThisRun_ is filled only by successful writes, and it lets later exports replace those
 * files without asking. AddExportItems builds the menu items that call a run function with a
 * format and a naming.
 */
#include "ui/export_commands.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <numeric>

#include "export/atomic_file.h"
#include "export/output_path.h"
#include "ui/input_files.h"
#include "ui/window_settings.h"

namespace orva::ui {

ExportCommands::ExportCommands(const RecordStore& store, InputFiles& inputs, WindowSettings& settings,
                               char decimalSeparator, GridOnDisplay grid, QWidget* dialogParent)
    : QObject(dialogParent), store_(store), inputs_(inputs), settings_(settings), decimalSeparator_(decimalSeparator),
      grid_(std::move(grid)), dialogParent_(dialogParent)
{
}

void ExportCommands::Report(bool error, const QString& text, const QString& path)
{
    emit Message({StatusMessage::Kind::Export, error, text, path});
}

QString ExportCommands::ExportPath(const std::string& suffix, QString& note) const
{
    // The paths already read are handed to ExportNameAvoiding with the proposed name; when it
    // reports an input it kept, the note says so.
    std::vector<std::string> loaded;
    for (const std::filesystem::path& input : inputs_.read)
        loaded.push_back(input.native());
    // Beside the input where that folder will do; else in the documents folder, and said.
    QString named = inputs_.lastPath;
    const QFileInfo input(named);
    const ExportFolder folder = ChooseExportFolder(input.absolutePath(), folderRule_);
    // A non-empty reason means the input's folder was refused. The file keeps the input's name but
    // moves into the documents folder, which is created first so that the write can land there.
    if (!folder.why.isEmpty()) {
        named = folder.folder + input.fileName();
        QDir().mkpath(folder.folder);
        note = " (in the documents folder: " + folder.why + ")";
    }
    const ExportName name = ExportNameAvoiding(named.toStdString(), suffix, loaded);
    if (!name.keptInput.empty())
        note += " (the input " + QString::fromStdString(name.keptInput) + " is kept as it is)";
    return QString::fromStdString(name.path);
}

std::optional<QString> ExportCommands::ConfirmExportPath(const QString& path, int records)
{
    const QFileInfo target(path);
    // Records the operator may still want are not swapped for an empty
    // export unasked, even where this run wrote them.
    const bool emptiesIt = records == 0 && target.size() > 0;
    // Goes ahead unasked when nothing is there, or when this run wrote the file and the new export
    // still has records. For example, an export of 0 records onto a non-empty file this run wrote
    // still asks.
    if (!target.exists() || (writtenThisRun_.contains(target.absoluteFilePath()) && !emptiesIt))
        return path;
    ReplaceAnswer answer = ReplaceAnswer::Cancel;
    // A question set through SetReplaceQuestion is asked instead of the message box.
    if (replaceQuestion_) {
        answer = replaceQuestion_(path);
    } else {
        const QString why = emptiesIt ? path + " already holds data, and there are no records to write in its place."
                                      : path + " already exists and was not written by this program in this session.";
        QMessageBox question(QMessageBox::Question, "Replace file?", why, QMessageBox::NoButton, dialogParent_);
        QPushButton* replace = question.addButton("Replace", QMessageBox::DestructiveRole);
        QPushButton* saveAs = question.addButton("Save as…", QMessageBox::AcceptRole);
        question.addButton(QMessageBox::Cancel);
        question.exec();
        // Any button other than Replace and Save as counts as Cancel.
        answer = question.clickedButton() == replace ? ReplaceAnswer::Replace
            : question.clickedButton() == saveAs     ? ReplaceAnswer::SaveAs
                                                     : ReplaceAnswer::Cancel;
    }
    if (answer == ReplaceAnswer::Replace)
        return path;
    if (answer == ReplaceAnswer::SaveAs)
        return AskSaveName(saveAsDialog_, dialogParent_, settings_, "exports", path);
    return std::nullopt;
}

void ExportCommands::WriteExport(const std::string& suffix, int records, Naming naming,
                                 const std::function<void(std::ostream&)>& produce)
{
    QString note;
    const QString proposed = ExportPath(suffix, note);
    std::optional<QString> path;
    if (naming == Naming::SaveAs) {
        // The operator chose the name, and the file dialog asked about replacing it.
        path = AskSaveName(saveAsDialog_, dialogParent_, settings_, "exports", proposed);
        if (!path)
            return;  // cancelled: nothing written, nothing to say
    } else {
        path = ConfirmExportPath(proposed, records);
        if (!path) {
            // Not reported as an error: the operator chose to keep the file that is there.
            Report(false, proposed + " was not written: the file there is kept", proposed);
            return;
        }
    }
    WriteTo(*path, proposed, note, produce);
}

void ExportCommands::WriteRecordsExport(const std::string& suffix, Naming naming, const ProduceRecords& produce)
{
    // Store numbers run from 1 to recordCount; with 3 records, numbers holds {1, 2, 3}.
    std::vector<std::int32_t> numbers(static_cast<std::size_t>(store_.recordCount()));
    std::iota(numbers.begin(), numbers.end(), 1);
    if (naming == Naming::Usual) {
        WriteExport(suffix, store_.recordCount(), naming, [&](std::ostream& out) { produce(out, numbers); });
        return;
    }
    QString note;
    const QString proposed = ExportPath(suffix, note);
    // The pass scope is offered only when a pass can be had now; recordsOf_ returns nothing while
    // no pass is selected.
    const std::optional<std::vector<std::int32_t>> pass = recordsOf_ ? recordsOf_(RecordScope::Pass) : std::nullopt;
    const auto chosen = AskSaveNameAndScope(scopedSaveAsDialog_, saveAsDialog_, dialogParent_, settings_, "exports",
                                            proposed, pass.has_value());
    if (!chosen)
        return;  // cancelled: nothing written, nothing to say
    // For any scope but All, recordsOf_ is asked for the chosen scope. Nothing back (no RecordsOf
    // set, or no pass selected) is reported as an error, and no file is written.
    if (chosen->second != RecordScope::All) {
        const std::optional<std::vector<std::int32_t>> some = recordsOf_ ? recordsOf_(chosen->second) : std::nullopt;
        if (!some) {
            Report(true, chosen->first + " was not written: no pass is selected", chosen->first);
            return;
        }
        numbers = *some;
    }
    // The note belongs to proposed; WriteTo appends it only when the chosen path is that same
    // path.
    WriteTo(chosen->first, proposed, note, [&](std::ostream& out) { produce(out, numbers); });
}

void ExportCommands::WriteTo(const QString& path, const QString& proposed, const QString& note,
                             const std::function<void(std::ostream&)>& produce)
{
    // A name chosen by hand must not be a file this program has read either.
    for (const std::filesystem::path& loaded : inputs_.read)
        if (SameFile(QFile::encodeName(path).toStdString(), loaded.native())) {
            Report(true, path + " was not written: it is one of the files read", path);
            return;
        }
    // produce fills the stream. On failure, the reason from the returned Status goes into the
    // report.
    const Status written = WriteFileAtomically(QFile::encodeName(path).toStdString(), produce);
    if (!written.ok()) {
        Report(true, path + " could not be written: " + QString::fromStdString(written.reason()), path);
        return;
    }
    // Kept as an absolute path, the same form ConfirmExportPath looks up.
    writtenThisRun_ << QFileInfo(path).absoluteFilePath();
    // The folder or kept-input note is added only when the written path is the proposed one; under
    // a hand-chosen name it would not hold.
    Report(false, path + " has been written" + (path == proposed ? note : QString()), path);
}

bool ExportCommands::HasRecordsToWrite()
{
    if (store_.recordCount() > 0)
        return true;
    Report(true, "nothing to write: there are no records");
    return false;
}

bool ExportCommands::HasInput()
{
    if (!inputs_.lastPath.isEmpty())
        return true;
    Report(true, "no input file");
    return false;
}

// The format's writer is either a RecordReport, handled by WriteReport, or RecordLines, written
// here record by record.
void ExportCommands::Write(const ExportFormat& format, Naming naming)
{
    if (const auto* writeReport = std::get_if<RecordReport>(&format.writer)) {
        WriteReport(format, *writeReport, naming);
        return;
    }
    // Without records a format with a header writes it alone, where that is worth a file.
    if (!HasInput() || (!format.writtenWithoutRecords && !HasRecordsToWrite()))
        return;
    const RecordLines& lines = std::get<RecordLines>(format.writer);
    WriteRecordsExport(std::string(format.suffix), naming,
                       [this, &lines](std::ostream& out, std::span<const std::int32_t> numbers) {
                           // Writes the chosen record numbers, using the window's decimal
                           // separator.
                           WriteRecordLines(out, lines, store_, numbers, decimalSeparator_);
                       });
}

void ExportCommands::WriteReport(const ExportFormat& format, RecordReport writeReport, Naming naming)
{
    // The report is of the record on display: without records there is none.
    if (!HasRecordsToWrite())
        return;
    // With no input yet, the picture folder plus "orva" and the suffix becomes lastPath. For a
    // suffix ".rpt" that is pictureFolder_ + "orva.rpt". Its folder is created so that the write
    // can land there.
    if (inputs_.lastPath.isEmpty()) {
        // From now on every export is named after it, beside the screenshots.
        inputs_.lastPath = pictureFolder_ + "orva" + QString::fromUtf8(format.suffix);
        QDir().mkpath(QFileInfo(inputs_.lastPath).absolutePath());
    }
    // The grid is taken once, before any dialog opens, so the report shows the record that was on
    // display when the command ran.
    const GridSnapshot grid = grid_();
    // A record count of 1 is passed, so ConfirmExportPath's empty-export question never applies to
    // a report.
    WriteExport(std::string(format.suffix), 1, naming,
                [&grid, writeReport](std::ostream& out) { writeReport(out, grid); });
}

void AddExportItems(QMenu& menu, const RunExport& run)
{
    auto add = [&](const ExportFormat& format, ExportCommands::Naming naming) {
        const bool saveAs = naming == ExportCommands::Naming::SaveAs;
        // Save-as items get " As…" on their text and "As" on their object name, so the two sets
        // stay distinct. Only the usual items carry the shortcut, so one key names one action.
        QAction* item = menu.addAction(QString::fromUtf8(format.menuText) + (saveAs ? " As…" : ""));
        item->setObjectName(QString::fromUtf8(format.menuName) + (saveAs ? "As" : ""));
        if (!saveAs && !format.shortcut.empty())
            item->setShortcut(QKeySequence(QString::fromUtf8(format.shortcut)));
        item->setVisible(!format.hiddenInMenu);
        // The item is the connection's context, so the connection ends when the item is deleted.
        QObject::connect(item, &QAction::triggered, item, [run, &format, naming] { run(format, naming); });
    };
    for (const ExportFormat& format : ExportFormats())
        add(format, ExportCommands::Naming::Usual);
    // Each export again, under a name the operator chooses.
    menu.addSeparator();
    for (const ExportFormat& format : ExportFormats())
        add(format, ExportCommands::Naming::SaveAs);
}

}  // namespace orva::ui
