// The "TLM File" menu: the CSV export, the text report of the record on
// display and the magnetometer file, all named after the last input.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "export/atomic_file.h"
#include "export/csv_export.h"
#include "export/jsonl_export.h"
#include "export/mag_export.h"
#include "export/output_path.h"
#include "export/tlm_report.h"
#include "ui/field_grid.h"
#include "ui/main_window.h"
#include "ui/record_header.h"

namespace orva::ui {

QString MainWindow::ExportPath(const std::string& suffix, QString& note) const
{
    std::vector<std::string> loaded;
    for (const std::filesystem::path& input : loadedInputs_)
        loaded.push_back(input.native());
    const ExportName name = ExportNameAvoiding(lastInputPath_.toStdString(), suffix, loaded);
    if (!name.keptInput.empty())
        note = " (the input " + QString::fromStdString(name.keptInput) + " is kept as it is)";
    return QString::fromStdString(name.path);
}

std::optional<QString> MainWindow::ConfirmExportPath(const QString& path, int records)
{
    const QFileInfo target(path);
    // Records the operator may still want are not swapped for an empty
    // export unasked, even where this run wrote them.
    const bool emptiesIt = records == 0 && target.size() > 0;
    if (!target.exists() || (writtenThisRun_.contains(target.absoluteFilePath()) && !emptiesIt))
        return path;
    ReplaceAnswer answer = ReplaceAnswer::Cancel;
    if (replaceQuestion_) {
        answer = replaceQuestion_(path);
    } else {
        const QString why = emptiesIt ? path + " already holds data, and there are no records to write in its place."
                                      : path + " already exists and was not written by this program in this session.";
        QMessageBox question(QMessageBox::Question, "Replace file?", why, QMessageBox::NoButton, this);
        QPushButton* replace = question.addButton("Replace", QMessageBox::DestructiveRole);
        QPushButton* saveAs = question.addButton("Save as…", QMessageBox::AcceptRole);
        question.addButton(QMessageBox::Cancel);
        question.exec();
        answer = question.clickedButton() == replace  ? ReplaceAnswer::Replace
            : question.clickedButton() == saveAs ? ReplaceAnswer::SaveAs
                                                 : ReplaceAnswer::Cancel;
    }
    if (answer == ReplaceAnswer::Replace)
        return path;
    if (answer == ReplaceAnswer::SaveAs) {
        // The proposed name, in the folder the operator last saved an export in.
        const QString folder = settings_.folder("exports");
        const QString start = folder.isEmpty() ? path : QDir(folder).filePath(QFileInfo(path).fileName());
        std::optional<QString> chosen;
        if (saveAsDialog_) {
            chosen = saveAsDialog_(start);
        } else {
            const QString name = QFileDialog::getSaveFileName(this, "Save as", start);
            if (!name.isEmpty())
                chosen = name;
        }
        if (chosen) {
            settings_.SetFolderOf("exports", *chosen);
            return chosen;
        }
    }
    return std::nullopt;
}

void MainWindow::WriteExport(const std::string& suffix, int records,
                             const std::function<void(std::ostream&)>& produce)
{
    QString note;
    const QString proposed = ExportPath(suffix, note);
    const std::optional<QString> path = ConfirmExportPath(proposed, records);
    if (!path) {
        SetStatus(proposed + " was not written: the file there is kept");
        return;
    }
    // A name chosen by hand must not be a file this program has read either.
    for (const std::filesystem::path& loaded : loadedInputs_)
        if (SameFile(QFile::encodeName(*path).toStdString(), loaded.native())) {
            SetStatus(*path + " was not written: it is one of the files read");
            return;
        }
    const Status written = WriteFileAtomically(QFile::encodeName(*path).toStdString(), produce);
    if (!written.ok()) {
        SetStatus(*path + " could not be written: " + QString::fromStdString(written.reason()));
        return;
    }
    writtenThisRun_ << QFileInfo(*path).absoluteFilePath();
    SetStatus(*path + " has been written" + (*path == proposed ? note : QString()));
}

bool MainWindow::HasRecordsToWrite()
{
    if (session_->store.recordCount() > 0)
        return true;
    SetStatus("nothing to write: there are no records");
    return false;
}

void MainWindow::WriteCsvFile()
{
    if (lastInputPath_.isEmpty()) {
        SetStatus("no input file");
        return;
    }
    // One row per record there is, only the header without records.
    const std::int32_t rows = std::max(0, std::min(browserMaximum(), session_->store.recordCount()));
    WriteExport(".csv", rows, [this, rows](std::ostream& out) {
        WriteCsvExport(out, session_->store, rows, decimalSeparator_);
    });
}

void MainWindow::WriteJsonLinesFile()
{
    if (lastInputPath_.isEmpty()) {
        SetStatus("no input file");
        return;
    }
    if (!HasRecordsToWrite())
        return;
    const std::int32_t rows = std::max(0, std::min(browserMaximum(), session_->store.recordCount()));
    WriteExport(".jsonl", rows, [this, rows](std::ostream& out) { WriteJsonLinesExport(out, session_->store, rows); });
}

void MainWindow::WriteTlmFile()
{
    // The report is of the record on display: without records there is none.
    if (!HasRecordsToWrite())
        return;
    if (lastInputPath_.isEmpty()) {
        // From now on every export is named after it, beside the screenshots.
        lastInputPath_ = imagePath_ + "orva.tlm";
        QDir().mkpath(QFileInfo(lastInputPath_).absolutePath());
    }
    GridSnapshot grid;
    grid.timeSpan = recordHeader_->timeSpan().toStdString();
    grid.texts = fieldGrid_->ValueTexts();
    WriteExport(".tlm", 1, [&grid](std::ostream& out) { WriteTlmReport(out, grid); });
}

void MainWindow::WriteMagFile()
{
    if (lastInputPath_.isEmpty()) {
        SetStatus("no input file");
        return;
    }
    if (!HasRecordsToWrite())
        return;
    const std::int32_t records = session_->store.recordCount();
    WriteExport("_mag.csv", records, [this, records](std::ostream& out) {
        WriteMagExport(out, session_->store, records, decimalSeparator_);
    });
}

}  // namespace orva::ui
