/*
 * A dialog that fetches telemetry frames from a SatNOGS DB API into an archive folder.
 * FetchRequestFromForm turns the typed choices and the token into a checked request or an error
 * text. StartFetch saves the choices, creates the run through makeFetch_, connects its progress,
 * messages and finish to the dialog, and starts it. While fetch_ is held the form is locked, and
 * Cancel or closing only asks the run to stop. FetchFinished lets the run go, unlocks the form and
 * emits ArchiveReady with the folder.
 */
#include "ui/fetch_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdlib>

#include "base/quoted_input.h"
#include "decoder/record_search.h"

namespace orva::ui {
namespace {

// The environment variable that supplies the token when the token box is left empty.
constexpr char kTokenVariable[] = "ORVA_SATNOGS_TOKEN";

// A typed token lives as long as the program, so that a second fetch does
// not ask again; it is never written to disk.
QString& SessionToken()
{
    static QString token;
    return token;
}

QString EnvironmentToken() { return qEnvironmentVariable(kTokenVariable); }

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

// The folder as typed, "~" the home folder as in a shell; a relative name
// is under the home folder, where a desktop program's files go, not under
// whatever folder the program happened to start in.
QString ArchiveFolder(const QString& typed)
{
    QString folder = typed.trimmed();
    // Only "~" alone or "~/…" is expanded; "~/frames" becomes the home folder plus "/frames",
    // while "~name" stays as typed and is taken as a relative name.
    if (folder == "~" || folder.startsWith("~/"))
        folder = QDir::homePath() + folder.mid(1);
    // absoluteFilePath leaves an absolute folder as it is and puts a relative one under the home
    // folder. cleanPath then drops "." and ".." parts.
    return QDir::cleanPath(QDir(QDir::homePath()).absoluteFilePath(folder));
}

}  // namespace

Result<ArchiveFetchRequest> FetchRequestFromForm(const FetchForm& form)
{
    ArchiveFetchRequest request;
    // StrictMode makes a URL containing characters that are not allowed invalid, rather than
    // corrected.
    const QUrl url(form.choices.url.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") || url.host().isEmpty())
        return Status::Failure("The API address needs to be an http:// or https:// URL, such as "
                               "https://db.satnogs.org/api/telemetry/");
    // The trimmed text is stored as typed, not the parsed URL written back out.
    request.url = Utf8(form.choices.url.trimmed());
    bool numeric = false;
    // toULongLong fails on any non-digit text, and 0 is refused as well. " 0099 " passes and is
    // sent as "99".
    const qulonglong norad = form.choices.noradId.trimmed().toULongLong(&numeric);
    if (!numeric || norad == 0)
        return Status::Failure("The NORAD ID needs to be the satellite's catalogue number, such as 99999");
    request.noradId = std::to_string(norad);
    if (form.choices.archive.trimmed().isEmpty())
        return Status::Failure("Choose the archive folder the frames are kept in");
    request.archive = std::filesystem::path(QFile::encodeName(ArchiveFolder(form.choices.archive)).toStdString());
    if (!form.choices.since.trimmed().isEmpty()) {
        // A typed time comes with a span; Since uses only its start.
        const auto since = ParseTypedTime(Utf8(form.choices.since.trimmed()));
        if (!since)
            return Status::Failure("Since needs a UTC time YYYY-MM-DD[ HH:MM[:SS]], not '"
                                   + QuotedInput(Utf8(form.choices.since)) + "'");
        request.since = since->time;
    }
    if (!form.choices.until.trimmed().isEmpty()) {
        const auto until = ParseTypedTime(Utf8(form.choices.until.trimmed()));
        if (!until)
            return Status::Failure("Until needs a UTC time YYYY-MM-DD[ HH:MM[:SS]], not '"
                                   + QuotedInput(Utf8(form.choices.until)) + "'");
        request.until = until->time + until->span;  // a date alone takes in its whole day
    }
    // Equal times are refused as well, since such a range would hold nothing.
    if (request.since && request.until && *request.until <= *request.since)
        return Status::Failure("Until needs to be after Since");
    // A typed token wins over the environment variable; with both empty, the form is refused.
    const QString token = form.token.isEmpty() ? EnvironmentToken() : form.token;
    if (token.isEmpty())
        return Status::Failure(std::string("Give the token of your SatNOGS DB account (or set ") + kTokenVariable
                               + ")");
    request.token = Utf8(token);
    return request;
}

FetchDialog::FetchDialog(WindowSettings& settings, QWidget* parent, MakeFetch makeFetch)
    : QDialog(parent), settings_(settings), makeFetch_(std::move(makeFetch)), url_(new QLineEdit(this)),
      noradId_(new QLineEdit(this)), archive_(new QLineEdit(this)), since_(new QLineEdit(this)),
      until_(new QLineEdit(this)), token_(new QLineEdit(this)), progress_(new QProgressBar(this)),
      state_(new QLabel(this))
{
    // With no factory given, the dialog builds a real ArchiveFetch; a caller may pass another.
    if (!makeFetch_)
        makeFetch_ = [](ArchiveFetchRequest request) { return std::make_unique<ArchiveFetch>(std::move(request)); };
    setObjectName("FetchDialog");
    setWindowTitle("Fetch from SatNOGS DB");
    url_->setObjectName("SatnogsDbUrl");
    url_->setPlaceholderText("https://db.satnogs.org/api/telemetry/");
    noradId_->setObjectName("NoradId");
    archive_->setObjectName("ArchiveFolder");
    since_->setObjectName("FetchSince");
    since_->setPlaceholderText("empty: from the last fetch's newest frame");
    until_->setObjectName("FetchUntil");
    until_->setPlaceholderText("empty: until now");
    token_->setObjectName("SatnogsToken");
    token_->setEchoMode(QLineEdit::Password);
    // The placeholder tells whether an empty box will fall back to the environment variable.
    token_->setPlaceholderText(EnvironmentToken().isEmpty() ? "from your SatNOGS DB account's settings"
                                                            : QString("from %1").arg(kTokenVariable));
    // Filled with a token typed earlier in this run, if there is one.
    token_->setText(SessionToken());

    auto* browse = new QPushButton("Browse…", this);
    browse->setObjectName("ChooseArchiveFolder");
    connect(browse, &QPushButton::clicked, this, &FetchDialog::ChooseFolder);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(archive_, 1);
    folderRow->addWidget(browse);

    auto* form = new QFormLayout;
    form->addRow("API address:", url_);
    form->addRow("NORAD ID:", noradId_);
    form->addRow("Archive folder:", folderRow);
    form->addRow("Since (UTC):", since_);
    form->addRow("Until (UTC):", until_);
    form->addRow("Token:", token_);

    progress_->setObjectName("FetchProgress");
    progress_->setRange(0, 1);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    state_->setObjectName("FetchState");
    state_->setWordWrap(true);
    state_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QDialogButtonBox(this);
    fetchButton_ = buttons->addButton("Fetch", QDialogButtonBox::AcceptRole);
    fetchButton_->setObjectName("StartFetch");
    cancelButton_ = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    cancelButton_->setObjectName("CancelFetch");
    closeButton_ = buttons->addButton("Close", QDialogButtonBox::DestructiveRole);
    closeButton_->setObjectName("CloseFetch");
    // The buttons' roles only place them: each does its own job.
    disconnect(buttons, nullptr, this, nullptr);
    connect(fetchButton_, &QPushButton::clicked, this, &FetchDialog::StartFetch);
    connect(cancelButton_, &QPushButton::clicked, this, [this] {
        if (fetch_)
            fetch_->Cancel();
    });
    connect(closeButton_, &QPushButton::clicked, this, &FetchDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(progress_);
    layout->addWidget(state_);
    layout->addWidget(buttons);

    // The remembered choices fill the boxes; the token is not among them.
    const FetchChoices remembered = settings_.fetchChoices();
    url_->setText(remembered.url);
    noradId_->setText(remembered.noradId);
    archive_->setText(remembered.archive);
    since_->setText(remembered.since);
    until_->setText(remembered.until);
    // Starts idle: the form is editable, Fetch and Close are enabled, and Cancel is not.
    SetFetching(false);
}

FetchDialog::~FetchDialog() = default;

// Escape and the Close button both come here.
void FetchDialog::reject()
{
    // Closing while fetching first stops the run; Finished then loads what it stored.
    if (fetch_) {
        fetch_->Cancel();
        // The dialog stays open; the operator closes it again once the run has finished.
        return;
    }
    QDialog::reject();
}

void FetchDialog::ChooseFolder()
{
    // Opens at the typed folder. A cancelled dialog returns an empty name, which leaves the box as
    // it was.
    const QString folder = QFileDialog::getExistingDirectory(this, "Archive folder", archive_->text());
    if (!folder.isEmpty())
        archive_->setText(folder);
}

FetchChoices FetchDialog::Choices() const
{
    return {url_->text().trimmed(), noradId_->text().trimmed(), archive_->text().trimmed(), since_->text().trimmed(),
            until_->text().trimmed()};
}

void FetchDialog::StartFetch()
{
    // The form is checked before anything is saved, so a refused form leaves the stored choices
    // unchanged.
    Result<ArchiveFetchRequest> request = FetchRequestFromForm({Choices(), token_->text()});
    if (!request.ok()) {
        state_->setText(QString::fromStdString(Describe(request.status())));
        return;
    }
    settings_.SetFetchChoices(Choices());
    // An empty box does not clear a token typed earlier.
    if (!token_->text().isEmpty())
        SessionToken() = token_->text();
    // The folder as resolved (with "~" and relative names expanded) is kept for ArchiveReady,
    // whatever the box holds later.
    folder_ = ArchiveFolder(archive_->text());
    fetch_ = makeFetch_(std::move(request).value());
    connect(fetch_.get(), &ArchiveFetch::Progressed, this, &FetchDialog::ShowProgress);
    connect(fetch_.get(), &ArchiveFetch::Said, state_, &QLabel::setText);
    connect(fetch_.get(), &ArchiveFetch::Finished, this, &FetchDialog::FetchFinished);
    SetFetching(true);
    state_->setText("Asking the server…");
    // The signals are connected before Start, so no early progress or finish is missed.
    fetch_->Start();
}

void FetchDialog::ShowProgress(const ArchiveFetchProgress& progress)
{
    state_->setText(QString("%1 pages, %2 frames, reached %3")
                        .arg(progress.pages)
                        .arg(progress.uploads)
                        .arg(QString::fromStdString(progress.reached)));
}

void FetchDialog::FetchFinished(const Status& outcome, const QString& summary)
{
    // The run may still be on the stack: it goes once control is back in the loop.
    fetch_.release()->deleteLater();
    // fetch_ is now null, which is what reject and the Cancel button check to know that no run is
    // going.
    SetFetching(false);
    // On failure, the reason goes above the summary.
    state_->setText(outcome.ok() ? summary : QString::fromStdString(Describe(outcome)) + "\n" + summary);
    // Emitted after a failure or a cancel too, so that whatever the run stored before stopping can
    // be loaded.
    emit ArchiveReady(folder_);
}

void FetchDialog::SetFetching(bool fetching)
{
    // The token box is locked too, so no choice can change while a run is going.
    for (QLineEdit* edit : {url_, noradId_, archive_, since_, until_, token_})
        edit->setEnabled(!fetching);
    fetchButton_->setEnabled(!fetching);
    cancelButton_->setEnabled(fetching);
    closeButton_->setEnabled(!fetching);
    // Busy while fetching: how many pages are left is unknown until the last.
    progress_->setRange(0, fetching ? 0 : 1);
    // At rest, a value of 1 in the range 0 to 1 shows a full bar, both before the first fetch and
    // after each one.
    progress_->setValue(fetching ? 0 : 1);
}

}  // namespace orva::ui
