#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "decoder/record_store.h"
#include "export/export_formats.h"
#include "export/tlm_report.h"
#include "ui/export_folder.h"
#include "ui/save_name.h"
#include "ui/status_message.h"

class QMenu;
class QWidget;

namespace orva::ui {

class WindowSettings;
struct InputFiles;

// The "TLM File" menu: every export format (export/export_formats.h), each
// under its usual name (after the last input) or under a name the operator
// chooses.
class ExportCommands final : public QObject {
    Q_OBJECT
public:
    // Asked before an export replaces a file this run did not write, and
    // before one without records replaces a file that holds something.
    enum class ReplaceAnswer { Replace, SaveAs, Cancel };
    using ReplaceQuestion = std::function<ReplaceAnswer(const QString& path)>;
    // The record on display as the grid shows it, for the report.
    using GridOnDisplay = std::function<GridSnapshot()>;
    enum class Naming { Usual, SaveAs };

    ExportCommands(const RecordStore& store, InputFiles& inputs, WindowSettings& settings, char decimalSeparator,
                   GridOnDisplay grid, QWidget* dialogParent);

    // Where exports go before there is any input: beside the screenshots.
    void SetPictureFolder(const QString& folder) { pictureFolder_ = folder; }
    // Where they go when the input's folder will not do.
    void SetFolderRule(ExportFolderRule rule) { folderRule_ = std::move(rule); }
    void SetReplaceQuestion(ReplaceQuestion question) { replaceQuestion_ = std::move(question); }
    void SetSaveAsDialog(SaveAsDialog dialog) { saveAsDialog_ = std::move(dialog); }
    // The "Save as…" of the exports of records, which also asks which records.
    void SetScopedSaveAsDialog(ScopedSaveAsDialog dialog) { scopedSaveAsDialog_ = std::move(dialog); }
    // The store's numbers of the records in view, or of the selected pass;
    // nothing when there is nothing to choose (no pass selected).
    using RecordsOf = std::function<std::optional<std::vector<std::int32_t>>(RecordScope)>;
    void SetRecordsOf(RecordsOf recordsOf) { recordsOf_ = std::move(recordsOf); }

    void Write(const ExportFormat& format, Naming naming = Naming::Usual);

signals:
    void Message(const StatusMessage& message);

private:
    QString ExportPath(const std::string& suffix, QString& note) const;
    // Where an export of `records` records may go: `path`, another name the
    // operator chose, or nothing when the operator would rather keep the
    // file that is there.
    std::optional<QString> ConfirmExportPath(const QString& path, int records);
    void WriteExport(const std::string& suffix, int records, Naming naming,
                     const std::function<void(std::ostream&)>& produce);
    // An export of records: all of them under the usual name; under a name
    // the operator chooses, all or those the operator chooses.
    using ProduceRecords = std::function<void(std::ostream&, std::span<const std::int32_t> numbers)>;
    void WriteRecordsExport(const std::string& suffix, Naming naming, const ProduceRecords& produce);
    void WriteReport(const ExportFormat& format, RecordReport writeReport, Naming naming);
    // Writes `path` (atomically) unless it is an input, and says how it went.
    void WriteTo(const QString& path, const QString& proposed, const QString& note,
                 const std::function<void(std::ostream&)>& produce);
    // False, and the status says so, when there is no record to export.
    bool HasRecordsToWrite();
    bool HasInput();
    void Report(bool error, const QString& text, const QString& path = {});

    const RecordStore& store_;
    InputFiles& inputs_;
    WindowSettings& settings_;
    char decimalSeparator_;
    GridOnDisplay grid_;
    QWidget* dialogParent_;
    QString pictureFolder_;
    ExportFolderRule folderRule_ = ExportFolderRule::Default();
    ReplaceQuestion replaceQuestion_;
    SaveAsDialog saveAsDialog_;
    ScopedSaveAsDialog scopedSaveAsDialog_;
    RecordsOf recordsOf_;
    QStringList writtenThisRun_;  // exports this run wrote: replaced without asking
};

// An item of every export format on `menu`, in the order of their table,
// then a separator and the "Save as…" item of each; `run` runs the export
// an item names when it is chosen.
using RunExport = std::function<void(const ExportFormat& format, ExportCommands::Naming naming)>;
void AddExportItems(QMenu& menu, const RunExport& run);

}  // namespace orva::ui
