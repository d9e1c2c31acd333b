// The "TLM File" menu: the CSV export, the text report of the record on
// display and the magnetometer file, all named after the last input.
#include <QDir>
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
    for (const QString& input : loadedInputs_)
        loaded.push_back(input.toStdString());
    const ExportName name = ExportNameAvoiding(lastInputPath_.toStdString(), suffix, loaded);
    if (!name.keptInput.empty())
        note = " (the input " + QString::fromStdString(name.keptInput) + " is kept as it is)";
    return QString::fromStdString(name.path);
}

std::optional<QString> MainWindow::ConfirmExportPath(const QString& path)
{
    const QFileInfo target(path);
    if (!target.exists() || writtenThisRun_.contains(target.absoluteFilePath()))
        return path;
    ReplaceAnswer answer = ReplaceAnswer::Cancel;
    if (replaceQuestion_) {
        answer = replaceQuestion_(path);
    } else {
        QMessageBox question(QMessageBox::Question, "Replace file?",
                             path + " already exists and was not written by this program in this session.",
                             QMessageBox::NoButton, this);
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
        std::optional<QString> chosen;
        if (saveAsDialog_) {
            chosen = saveAsDialog_(path);
        } else {
            const QString name = QFileDialog::getSaveFileName(this, "Save as", path);
            if (!name.isEmpty())
                chosen = name;
        }
        if (chosen)
            return chosen;
    }
    return std::nullopt;
}

void MainWindow::WriteExport(const std::string& suffix, const std::function<void(std::ostream&)>& produce)
{
    QString note;
    const QString proposed = ExportPath(suffix, note);
    const std::optional<QString> path = ConfirmExportPath(proposed);
    if (!path) {
        SetStatus(proposed + " was not written: the file there is kept");
        return;
    }
    // A name chosen by hand must not be a file this program has read either.
    for (const QString& loaded : loadedInputs_)
        if (SameFile(path->toStdString(), loaded.toStdString())) {
            SetStatus(*path + " was not written: it is one of the files read");
            return;
        }
    const WriteResult result = WriteFileAtomically(path->toStdString(), produce);
    if (!result.ok()) {
        SetStatus(*path + " could not be written: " + QString::fromStdString(result.error));
        return;
    }
    writtenThisRun_ << QFileInfo(*path).absoluteFilePath();
    SetStatus(*path + " has been written" + (*path == proposed ? note : QString()));
}

void MainWindow::WriteCsvFile()
{
    if (lastInputPath_.isEmpty()) {
        SetStatus("no input file");
        return;
    }
    // One row per record there is: the browser's maximum can name more
    // (before any load it stands at 32767).
    const std::int32_t rows = std::min(browserMaximum(), session_->store.recordCount());
    WriteExport(".csv", [this, rows](std::ostream& out) {
        WriteCsvExport(out, session_->store, std::max(0, rows), decimalSeparator_);
    });
}

void MainWindow::WriteJsonLinesFile()
{
    if (lastInputPath_.isEmpty()) {
        SetStatus("no input file");
        return;
    }
    const std::int32_t rows = std::min(browserMaximum(), session_->store.recordCount());
    WriteExport(".jsonl", [this, rows](std::ostream& out) { WriteJsonLinesExport(out, session_->store, std::max(0, rows)); });
}

void MainWindow::WriteTlmFile()
{
    if (lastInputPath_.isEmpty()) {
        // From now on every export is named after it, beside the screenshots.
        lastInputPath_ = imagePath_ + "orva.tlm";
        QDir().mkpath(QFileInfo(lastInputPath_).absolutePath());
    }
    GridSnapshot grid;
    grid.timeSpan = recordHeader_->timeSpan().toStdString();
    grid.texts = fieldGrid_->ValueTexts();
    WriteExport(".tlm", [&grid](std::ostream& out) { WriteTlmReport(out, grid); });
}

void MainWindow::WriteMagFile()
{
    if (lastInputPath_.isEmpty()) {
        SetStatus("no input file");
        return;
    }
    WriteExport("_mag.csv", [this](std::ostream& out) {
        WriteMagExport(out, session_->store, session_->store.recordCount(), decimalSeparator_);
    });
}

}  // namespace orva::ui
