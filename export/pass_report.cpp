/*
 * Formats a list of Pass summaries two ways. PassReport builds an aligned text table for a
 * terminal: it first renders every cell into its Column, growing each column's width to its
 * longest cell, and only then writes the header and rows, because widths are known only after all
 * passes are seen. WritePassTable writes the same data as a comma-separated table with fixed
 * headers built from the catalogue keys and units, leaving cells empty where PassReport would show
 * "-". Both read each pass's ranges in kPassFields order.
 */
#include "export/pass_report.h"

#include <algorithm>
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

// Pass times are seconds since the epoch as doubles, with NaN meaning unknown; 12.3456 s becomes
// 12346 ms.
std::optional<UtcMilliseconds> TimeOf(double seconds)
{
    if (std::isnan(seconds))
        return std::nullopt;
    return UtcMilliseconds(std::chrono::milliseconds(std::llround(seconds * 1000)));
}

// Every format passed here is filled from double arguments; a format with one conversion ignores
// b.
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
    // Hours are not padded and may exceed 24; 3725 s gives "1:02:05".
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

std::string Padded(std::string text, std::size_t width)
{
    // Only pads on the left and never cuts, so a longer cell keeps its full text and pushes the
    // line wider.
    if (text.size() < width)
        text.insert(0, width - text.size(), ' ');
    return text;
}

void AppendNumber(std::string& line, double value)
{
    // Writes nothing for NaN or infinity, which leaves an empty table cell.
    if (std::isfinite(value))
        AppendGeneralNumberText(line, value, '.');
}

// Times are whole milliseconds: what they give is, too.
double ToMilliseconds(double value) { return std::round(value * 1000) / 1000; }

}  // namespace

std::string PassReport(const std::vector<Pass>& passes, bool limits)
{
    // The columns after the times, right-aligned: each as wide as its
    // usual values, wider where one is longer, always two spaces apart.
    struct Column {
        std::string head;
        std::size_t width;
        std::vector<std::string> cells;
    };
    // Initial widths fit the usual values; the range columns start at 17, room for two spaces and
    // a range such as "27.10..28.45".
    std::vector<Column> columns = {{"duration", 8, {}}, {"frames", 8, {}}, {"per min", 9, {}}};
    for (const char* label : kLabels)
        columns.push_back({label, 17, {}});
    if (limits) {
        columns.push_back({"yellow", 8, {}});
        columns.push_back({"red", 8, {}});
    }
    std::vector<std::string> times;
    int number = 0;
    for (const Pass& pass : passes) {
        const auto start = TimeOf(pass.start), end = TimeOf(pass.end);
        std::string line = Padded(std::to_string(++number), 4) + "  ";
        // A missing time is shown as 19 dashes, the width of a formatted timestamp, so later
        // columns stay aligned.
        line += (start ? FormatTimestamp(floor<std::chrono::seconds>(*start)) : std::string(19, '-')) + "  ";
        line += (end ? FormatTimestamp(floor<std::chrono::seconds>(*end)) : std::string(19, '-')) + "  ";
        times.push_back(std::move(line));
        // The duration is shown whenever the start time is readable; frames per minute needs at
        // least two frames and a positive duration, otherwise "-".
        std::vector<std::string> cells = {start ? Duration(pass.durationSeconds()) : "-", std::to_string(pass.frames),
                                          pass.frames > 1 && pass.durationSeconds() > 0
                                              ? Printed("%.1f", pass.framesPerMinute())
                                              : "-"};
        for (const Summary& range : pass.ranges)
            cells.push_back(range.count ? Printed("%.2f..%.2f", range.min, range.max) : "-");
        if (limits) {
            cells.push_back(std::to_string(pass.beyondYellow));
            cells.push_back(std::to_string(pass.beyondRed));
        }
        // cells must have one entry per column: the three fixed ones, one per kLabels entry (so
        // pass.ranges needs exactly that many), and two more with limits.
        for (std::size_t c = 0; c < columns.size(); ++c) {
            // The first column follows the times' own two spaces.
            const std::size_t gap = c == 0 ? 0 : 2;
            columns[c].width = std::max(columns[c].width, cells[c].size() + gap);
            columns[c].cells.push_back(std::move(cells[c]));
        }
    }

    // This header is 48 characters wide, the same as the 4 + 2 + 19 + 2 + 19 + 2 of each row's
    // times, so the headings sit over their columns.
    std::string report = "pass  start (UTC)          end (UTC)            ";
    for (const Column& column : columns)
        report += Padded(column.head, column.width);
    report += '\n';
    for (std::size_t p = 0; p < passes.size(); ++p) {
        report += times[p];
        for (const Column& column : columns)
            report += Padded(column.cells[p], column.width);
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
        // A field without a unit gets no brackets, so its header is "<key>_min" rather than
        // "<key>_min []".
        const std::string unit = info.unit.empty() ? "" : " [" + std::string(info.unit) + "]";
        for (const char* end : {"_min", "_max"}) {
            line += ',';
            // Header cells go through AppendTableCell, unlike the numeric cells, because a unit
            // may contain characters that need quoting.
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
        // Same conditions as the text report, but an unknown value is an empty cell instead of
        // "-".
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
