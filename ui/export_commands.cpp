// The "TLM File" menu: the CSV export, the text report of the record on
// display and the magnetometer file, all named after the last input.
#include <QLabel>
#include <QLineEdit>

#include "decoder/number_text.h"
#include "export/atomic_file.h"
#include "export/csv_export.h"
#include "export/mag_export.h"
#include "export/output_path.h"
#include "export/tlm_report.h"
#include "ui/main_window.h"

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

void MainWindow::WriteExport(const std::string& suffix, const std::function<void(std::ostream&)>& produce)
{
    QString note;
    const QString path = ExportPath(suffix, note);
    const WriteResult result = WriteFileAtomically(path.toStdString(), produce);
    if (result.ok())
        text4_->setText(path + " has been written" + note);
    else
        text4_->setText(path + " could not be written: " + QString::fromStdString(result.error));
}

void MainWindow::WriteCSVFile_Click()
{
    if (lastInputPath_.isEmpty()) {
        text4_->setText("no input file");
        return;
    }
    const int rows = browserMaximum_;
    WriteExport(".csv", [this, rows](std::ostream& out) {
        WriteCsvExport(out, session_->store, std::min(rows, RecordStore::kCapacity), decimalSeparator_);
    });
}

void MainWindow::WriteTLMFile_Click()
{
    if (lastInputPath_.isEmpty())
        lastInputPath_ = "orva.tlm";  // from now on every export is named after it
    GridSnapshot grid;
    grid.timeSpan = label3_->text().toStdString();
    for (int i = 0; i < kFieldCount; ++i)
        grid.texts[static_cast<std::size_t>(i)] = text1_[i]->text().toLatin1().toStdString();
    WriteExport(".tlm", [&grid](std::ostream& out) { WriteTlmReport(out, grid); });
}

void MainWindow::MnuWriteMagFile_Click()
{
    if (lastInputPath_.isEmpty()) {
        text4_->setText("no input file");
        return;
    }
    WriteExport("_mag.csv", [this](std::ostream& out) {
        WriteMagExport(out, session_->store, session_->store.recordCount(), decimalSeparator_);
    });
}

}  // namespace orva::ui
