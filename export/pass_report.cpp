#include "export/pass_report.h"

#include <cmath>
#include <cstdio>

#include "decoder/field_catalogue.h"
#include "decoder/field_table.h"
#include "decoder/number_text.h"
#include "export/table_export.h"
#include "timebase/timestamp_text.h"

namespace orva {
namespace {

// Short labels: a terminal line holds them all.
constexpr const char* kLabels[kPassFields.size()] = {"bus V", "batt 1 V", "batt 2 V", "CDH C", "EPS C", "IF C"};

std::optional<UtcMilliseconds> TimeOf(double seconds)
{
    if (std::isnan(seconds))
        return std::nullopt;
    return UtcMilliseconds(std::chrono::milliseconds(std::llround(seconds * 1000)));
}

std::string Printed(const char* format, double a, double b = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

std::string Duration(double seconds)
{
    const long long whole = std::llround(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

std::string Padded(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.insert(0, width - text.size(), ' ');
    return text;
}

void AppendNumber(std::string& line, double value)
{
    if (std::isfinite(value))
        AppendGeneralNumberText(line, value, '.');
}

// Times are whole milliseconds: what they give is, too.
double ToMilliseconds(double value) { return std::round(value * 1000) / 1000; }

}  // namespace

std::string PassReport(const std::vector<Pass>& passes, bool limits)
{
    std::string report = "pass  start (UTC)          end (UTC)            duration  frames  per min";
    for (const char* label : kLabels)
        report += Padded(label, 17);
    if (limits)
        report += "  yellow     red";
    report += '\n';
    int number = 0;
    for (const Pass& pass : passes) {
        const auto start = TimeOf(pass.start), end = TimeOf(pass.end);
        report += Padded(std::to_string(++number), 4) + "  ";
        report += (start ? FormatTimestamp(floor<std::chrono::seconds>(*start)) : std::string(19, '-')) + "  ";
        report += (end ? FormatTimestamp(floor<std::chrono::seconds>(*end)) : std::string(19, '-')) + "  ";
        report += Padded(start ? Duration(pass.durationSeconds()) : "-", 8);
        report += Padded(std::to_string(pass.frames), 8);
        report += Padded(pass.frames > 1 && pass.durationSeconds() > 0 ? Printed("%.1f", pass.framesPerMinute()) : "-", 9);
        for (const Summary& range : pass.ranges)
            report += Padded(range.count ? Printed("%.2f..%.2f", range.min, range.max) : "-", 17);
        if (limits)
            report += Padded(std::to_string(pass.beyondYellow), 8) + Padded(std::to_string(pass.beyondRed), 8);
        report += '\n';
    }
    return report;
}

void WritePassTable(std::ostream& out, const std::vector<Pass>& passes, bool limits)
{
    std::string line = "pass,start,end,frames,duration_s,frames_per_minute";
    const auto& catalogue = FieldCatalogue();
    for (const int field : kPassFields) {
        const FieldInfo& info = catalogue[static_cast<std::size_t>(field)];
        const std::string unit = info.unit.empty() ? "" : " [" + std::string(info.unit) + "]";
        for (const char* end : {"_min", "_max"}) {
            line += ',';
            AppendTableCell(line, std::string(info.jsonKey) + end + unit);
        }
    }
    if (limits)
        line += ",records_beyond_yellow,records_beyond_red";
    out << line << "\r\n";
    int number = 0;
    for (const Pass& pass : passes) {
        line = std::to_string(++number) + ',';
        if (const auto start = TimeOf(pass.start))
            line += FormatIsoUtc(*start);
        line += ',';
        if (const auto end = TimeOf(pass.end))
            line += FormatIsoUtc(*end);
        line += ',' + std::to_string(pass.frames) + ',';
        if (TimeOf(pass.start))
            AppendNumber(line, ToMilliseconds(pass.durationSeconds()));
        line += ',';
        if (pass.frames > 1 && pass.durationSeconds() > 0)
            AppendNumber(line, ToMilliseconds(pass.framesPerMinute()));
        for (const Summary& range : pass.ranges) {
            line += ',';
            if (range.count)
                AppendNumber(line, range.min);
            line += ',';
            if (range.count)
                AppendNumber(line, range.max);
        }
        if (limits)
            line += ',' + std::to_string(pass.beyondYellow) + ',' + std::to_string(pass.beyondRed);
        out << line << "\r\n";
    }
}

}  // namespace orva
