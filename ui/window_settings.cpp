/*
 * Reads and writes the window's remembered state in a QSettings under fixed keys grouped as
 * window/, folders/, chart/ and satnogs-db/. Every getter goes through Value, which yields nothing
 * when there is no QSettings or the key was never written. Getters then fall back to an empty
 * QByteArray, an empty QString or std::nullopt, and setters do nothing without a QSettings.
 * FitInto is a free helper for placing a restored frame on the screens present now.
 */
#include "ui/window_settings.h"

#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace orva::ui {
namespace {

// Tells a missing key from a stored value; the optional getters rely on this, the others turn
// nullopt into an empty QVariant.
std::optional<QVariant> Value(const QSettings* settings, const QString& key)
{
    if (!settings || !settings->contains(key))
        return std::nullopt;
    return settings->value(key);
}

}  // namespace

QByteArray WindowSettings::geometry() const
{
    return Value(settings_, "window/geometry").value_or(QVariant()).toByteArray();
}

void WindowSettings::SetGeometry(const QByteArray& geometry)
{
    if (settings_)
        settings_->setValue("window/geometry", geometry);
}

namespace {

// Separate keys keep each layout's splitter state, so switching layout restores that layout's own
// proportions.
QString SplitterKey(bool beside) { return beside ? "window/splitter-beside" : "window/splitter-below"; }

}  // namespace

QByteArray WindowSettings::splitterState(bool beside) const
{
    return Value(settings_, SplitterKey(beside)).value_or(QVariant()).toByteArray();
}

void WindowSettings::SetSplitterState(bool beside, const QByteArray& state)
{
    // An empty state is not written, so an earlier kept one survives.
    if (settings_ && !state.isEmpty())
        settings_->setValue(SplitterKey(beside), state);
}

QString WindowSettings::folder(const QString& dialog) const
{
    return Value(settings_, "folders/" + dialog).value_or(QVariant()).toString();
}

void WindowSettings::SetFolderOf(const QString& dialog, const QString& file)
{
    if (settings_ && !file.isEmpty())
        settings_->setValue("folders/" + dialog, QFileInfo(file).absolutePath());
}

void WindowSettings::SetFolder(const QString& dialog, const QString& folder)
{
    if (settings_ && !folder.isEmpty())
        settings_->setValue("folders/" + dialog, QFileInfo(folder).absoluteFilePath());
}

std::optional<int> WindowSettings::chartedField() const
{
    bool ok = false;
    // toInt reports failure through ok, so a missing key or non-numeric text gives nullopt instead
    // of 0.
    const int field = Value(settings_, "chart/field").value_or(QVariant()).toInt(&ok);
    return ok ? std::optional<int>(field) : std::nullopt;
}

std::optional<bool> WindowSettings::bars() const
{
    const std::optional<QVariant> value = Value(settings_, "chart/bars");
    return value ? std::optional<bool>(value->toBool()) : std::nullopt;
}

std::optional<bool> WindowSettings::timeAxis() const
{
    const std::optional<QVariant> value = Value(settings_, "chart/axis");
    // Stored as "time" or "records"; any text other than "time" reads as the record axis.
    return value ? std::optional<bool>(value->toString() == "time") : std::nullopt;
}

void WindowSettings::SetChart(int field, bool bars, bool timeAxis)
{
    if (!settings_)
        return;
    settings_->setValue("chart/field", field);
    settings_->setValue("chart/bars", bars);
    settings_->setValue("chart/axis", timeAxis ? "time" : "records");
}

void WindowSettings::Sync()
{
    if (settings_)
        settings_->sync();
}

// E.g. frame (1500,100) 1000x800 in area (0,0) 1280x1024: the size stays 1000x800, x is clamped
// into 0..280 giving 280, y into 0..224 stays 100. Bounding the size first keeps each clamp's
// upper bound at or above its lower bound.
QRect FitInto(const QRect& frame, const QRect& area)
{
    const QSize size = frame.size().boundedTo(area.size());
    const int x = std::clamp(frame.left(), area.left(), area.left() + area.width() - size.width());
    const int y = std::clamp(frame.top(), area.top(), area.top() + area.height() - size.height());
    return QRect(QPoint(x, y), size);
}

FetchChoices WindowSettings::fetchChoices() const
{
    const auto text = [this](const char* key) {
        // Every choice is kept as text; a missing key gives an empty string.
        return Value(settings_, QString("satnogs-db/") + key).value_or(QVariant()).toString();
    };
    return {text("url"), text("norad-id"), text("archive"), text("since"), text("until")};
}

void WindowSettings::SetFetchChoices(const FetchChoices& choices)
{
    if (!settings_)
        return;
    settings_->setValue("satnogs-db/url", choices.url);
    settings_->setValue("satnogs-db/norad-id", choices.noradId);
    settings_->setValue("satnogs-db/archive", choices.archive);
    settings_->setValue("satnogs-db/since", choices.since);
    settings_->setValue("satnogs-db/until", choices.until);
}

}  // namespace orva::ui
