/*
 * Turns one TelemetryRecord into an InfluxDB line-protocol point. InfluxPoint writes the
 * measurement, the optional station tag, each finite catalogue value and a nanosecond time, and
 * the helpers above write each field's text. GiveOwnTime and the three-argument InfluxPoint then
 * rewrite that trailing time through an InfluxPointTimes. Its last_ and place_ carry over from one
 * call to the next, so records must pass through one instance in the order they were received or
 * read. InfluxLine only adds the line break a file needs.
 */
#include "export/influx_lines.h"

#include <charconv>
#include <cmath>

#include "decoder/field_catalogue.h"
#include "decoder/field_table.h"
#include "decoder/number_text.h"
#include "timebase/timestamp_text.h"

namespace orva {
namespace {

void AppendInteger(std::string& line, double value)
{
    // Rounds half away from zero, so 41.6 becomes "42i" and -2.5 becomes "-3i"; the trailing 'i'
    // marks the field as an integer in line protocol.
    line += std::to_string(std::llround(value));
    line += 'i';
}

// State names are plain ASCII words; quotes and backslashes are escaped
// all the same, as string fields need.
void AppendString(std::string& line, std::string_view text)
{
    line += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\')
            line += '\\';
        line += c;
    }
    line += '"';
}

void AppendStateName(std::string& line, const FieldInfo& field, double value)
{
    // Codes are compared as doubles with ==, so only an exact code gets a name; a value with no
    // matching state adds no "_text" field at all.
    for (const FieldState& state : field.states)
        if (state.code == value) {
            line.append(",").append(field.jsonKey).append("_text=");
            AppendString(line, state.text);
            return;
        }
}

}  // namespace

std::string EscapeInfluxTag(std::string_view text)
{
    std::string escaped;
    for (const char c : text) {
        if (c == ',' || c == ' ' || c == '=' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::optional<std::string> InfluxPoint(const TelemetryRecord& record, std::string_view station)
{
    const auto time = ParseReceiveTime(record.rxTimestamp);
    if (!time)
        return std::nullopt;
    std::string line = "orva_kx";
    // An empty station leaves the point without a tag, so the measurement is followed directly by
    // the space before the fields.
    if (!station.empty())
        line.append(",station=").append(EscapeInfluxTag(station));
    // The first field written is preceded by the space that ends the measurement and tags, and
    // every later field by a comma; separator still being ' ' after the loop therefore means no
    // field was written.
    char separator = ' ';
    const auto& catalogue = FieldCatalogue();
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const FieldInfo& field = catalogue[i];
        const double value = record.values[i];
        // NaN and infinities have no line-protocol form, so the field is dropped rather than
        // written with another type.
        if (!std::isfinite(value))
            continue;
        line += separator;
        separator = ',';
        line.append(field.jsonKey).append("=");
        if (field.rendering == Rendering::FixedPoint) {
            AppendGeneralNumberText(line, value, '.');
        } else {
            AppendInteger(line, value);
            if (field.rendering == Rendering::States)
                AppendStateName(line, field, value);
        }
    }
    if (separator == ' ')
        return std::nullopt;  // no value at all: a point needs a field
    // Written after the catalogue fields, so it is never the first field and always needs the
    // comma; when heardBy is empty the field is absent rather than 0i.
    if (!record.heardBy.empty())
        line.append(",stations=").append(std::to_string(record.heardBy.size())).append("i");
    line += ' ';
    line += std::to_string(time->time_since_epoch().count());
    // Appending six zeros multiplies the millisecond count by 10^6 without the risk of overflowing
    // a multiplication; 1700 ms becomes "1700000000".
    line += "000000";
    return line;
}

long long InfluxPointTimes::Next(long long nanoseconds)
{
    // A run of equal times gets 0, 1, 2 ... and any other time restarts at 0; for example 5000000,
    // 5000000, 5000000, 6000000 become 5000000, 5000001, 5000002, 6000000.
    place_ = nanoseconds == last_ ? place_ + 1 : 0;
    last_ = nanoseconds;
    return nanoseconds + place_;
}

bool GiveOwnTime(std::string& point, InfluxPointTimes& times)
{
    // The time is the text after the last space; a space inside a quoted string field comes before
    // it, so it does not matter here.
    const std::size_t space = point.rfind(' ');
    if (space == std::string::npos)
        return false;
    long long nanoseconds = 0;
    const char* begin = point.data() + space + 1;
    const char* end = point.data() + point.size();
    const auto [stop, error] = std::from_chars(begin, end, nanoseconds);
    // The parse must use up the whole tail, so an empty tail, a trailing non-digit or an
    // out-of-range number leaves the point unchanged.
    if (error != std::errc{} || stop != end || begin == end)
        return false;
    point.replace(space + 1, std::string::npos, std::to_string(times.Next(nanoseconds)));
    return true;
}

std::optional<std::string> InfluxPoint(const TelemetryRecord& record, std::string_view station, InfluxPointTimes& times)
{
    std::optional<std::string> point = InfluxPoint(record, station);
    // The result of GiveOwnTime is not checked, so a point whose time cannot be re-read is
    // returned with its millisecond time.
    if (point)
        GiveOwnTime(*point, times);
    return point;
}

std::optional<std::string> InfluxLine(const TelemetryRecord& record, std::string_view station)
{
    std::optional<std::string> line = InfluxPoint(record, station);
    if (line)
        line->push_back('\n');
    return line;
}

}  // namespace orva
