#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <optional>

class QSettings;

namespace orva::ui {

// What the SatNOGS DB fetch dialog asked for last time; never the token.
struct FetchChoices {
    QString url;
    QString noradId;
    QString archive;
    QString since;
    QString until;
};

// What the window remembers between runs: its geometry and splitter, the
// folders the operator last chose files in, the chart on display and the
// fetch dialog's choices. It lives apart
// from conf.ini, which is the station's configuration and is never written.
// Without a QSettings nothing is read or kept.
class WindowSettings final {
public:
    explicit WindowSettings(QSettings* settings = nullptr) : settings_(settings) {}

    bool active() const { return settings_ != nullptr; }

    QByteArray geometry() const;
    void SetGeometry(const QByteArray& geometry);
    // Where the splitter between grid and chart stands, with the two beside
    // each other or one above the other; empty when never kept.
    QByteArray splitterState(bool beside) const;
    void SetSplitterState(bool beside, const QByteArray& state);

    // The folder of the last files chosen for `dialog` ("kiss", "satnogs",
    // "exports", "screenshots"); empty when none was chosen yet.
    QString folder(const QString& dialog) const;
    // Keeps the folder of `file`.
    void SetFolderOf(const QString& dialog, const QString& file);
    // Keeps `folder` itself, for a dialog that chooses folders.
    void SetFolder(const QString& dialog, const QString& folder);

    std::optional<int> chartedField() const;
    std::optional<bool> bars() const;
    std::optional<bool> timeAxis() const;
    void SetChart(int field, bool bars, bool timeAxis);

    FetchChoices fetchChoices() const;
    void SetFetchChoices(const FetchChoices& choices);

    void Sync();

private:
    QSettings* settings_;
};

// `frame` moved, and shrunk where it is larger, so that it lies inside
// `area`: a window saved on a screen that is gone or smaller stays reachable.
QRect FitInto(const QRect& frame, const QRect& area);

}  // namespace orva::ui
