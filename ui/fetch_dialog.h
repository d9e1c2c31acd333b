#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "base/status.h"
#include "live/archive_fetch.h"
#include "ui/window_settings.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace orva::ui {

// What the operator typed into the fetch dialog.
struct FetchForm {
    FetchChoices choices;
    QString token;
};

// The request the form asks for, or why it cannot be made: every problem
// is the operator's to mend before anything is fetched.
Result<ArchiveFetchRequest> FetchRequestFromForm(const FetchForm& form);

// File -> "Fetch from SatNOGS DB...": the telemetry endpoint, the NORAD ID,
// the archive folder and the time range (remembered between sessions), and
// the token (from ORVA_SATNOGS_TOKEN or typed; a typed one is kept for this
// session only, never written anywhere). Fetching shows its progress; Cancel
// stops asking and keeps what was stored. Whenever something may have been
// stored, ArchiveReady names the folder for the window to load.
class FetchDialog final : public QDialog {
    Q_OBJECT
public:
    // `makeFetch` builds the run for a request: the window's gives real
    // waits, a test's short ones.
    using MakeFetch = std::function<std::unique_ptr<ArchiveFetch>(ArchiveFetchRequest)>;

    explicit FetchDialog(WindowSettings& settings, QWidget* parent = nullptr, MakeFetch makeFetch = {});
    ~FetchDialog() override;

    bool fetching() const { return fetch_ != nullptr; }

signals:
    void ArchiveReady(const QString& folder);

protected:
    void reject() override;

private:
    void ChooseFolder();
    void StartFetch();
    void ShowProgress(const ArchiveFetchProgress& progress);
    void FetchFinished(const Status& outcome, const QString& summary);
    FetchChoices Choices() const;
    void SetFetching(bool fetching);

    WindowSettings& settings_;
    MakeFetch makeFetch_;
    std::unique_ptr<ArchiveFetch> fetch_;
    QString folder_;
    QLineEdit* url_;
    QLineEdit* noradId_;
    QLineEdit* archive_;
    QLineEdit* since_;
    QLineEdit* until_;
    QLineEdit* token_;
    QProgressBar* progress_;
    QLabel* state_;
    QPushButton* fetchButton_;
    QPushButton* cancelButton_;
    QPushButton* closeButton_;
};

}  // namespace orva::ui
