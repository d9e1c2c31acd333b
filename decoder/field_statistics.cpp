/*
 * Gathers per-field minimum, maximum, sum and last value over records fed one by one and, when
 * limits are given, counts the values and records beyond them. Report then lays out one line per
 * catalogue field with caption and unit, right-aligning the numbers in columns that widen until
 * their widest cell fits with a space to spare. Add must see each record once; Report only reads
 * what Add gathered.
 */
#include "decoder/field_statistics.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "decoder/field_catalogue.h"
#include "decoder/render_field_value.h"

namespace orva {
namespace {

std::string Cell(std::string text, std::size_t width)
{
    // Pads on the left to right-align; a longer text stays whole, since its column was already
    // widened to fit it.
    if (text.size() < width)
        text.insert(0, width - text.size(), ' ');
    return text;
}

// Ten significant digits: a 32-bit counter whole, a reading to more places
// than its sensor has, and a table that stays a table.
std::string Number(double value, char decimalSeparator)
{
    // 32 bytes hold any %.10g output, such as -1.234567890e+308.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", value);
    std::string text = buffer;
    // Only the decimal point is replaced: 6.9012 with a comma separator becomes "6,9012".
    std::replace(text.begin(), text.end(), '.', decimalSeparator);
    return text;
}

}  // namespace

void StatisticsGatherer::Add(const TelemetryRecord& record)
{
    ++records_;
    bool red = false;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        FieldStatistics& field = fields_[i];
        const double value = record.values[i];
        // Minimum and maximum start at plus and minus infinity, so the first value sets both.
        field.minimum = std::min(field.minimum, value);
        field.maximum = std::max(field.maximum, value);
        field.sum += value;
        field.last = value;
        if (!limits_)
            continue;
        const LimitLevel level = limits_->Check(static_cast<int>(i), value);
        // BeyondYellow counts red levels too, so outsideYellow includes every red value.
        field.outsideYellow += BeyondYellow(level);
        field.outsideRed += level == LimitLevel::Red;
        red = red || level == LimitLevel::Red;
    }
    // A record with several red fields still counts once.
    recordsOutsideRed_ += red;
}

std::string StatisticsGatherer::Report(char decimalSeparator) const
{
    const auto& catalogue = FieldCatalogue();
    // The value columns: their heads and the widths they have when every
    // value fits; a wider value widens its whole column, so that at least
    // one space always stands between neighbouring values.
    std::vector<std::string> heads = {"minimum", "maximum", "mean", "last"};
    std::vector<std::size_t> widths = {12, 13, 13, 13};
    if (limits_) {
        heads.insert(heads.end(), {">yellow", ">red"});
        widths.insert(widths.end(), {9, 9});
    }
    std::size_t captionWidth = 21;
    std::size_t unitWidth = 5;
    std::vector<std::vector<std::string>> rows(kFieldCount);
    for (int i = 0; i < kFieldCount; ++i) {
        const FieldInfo& info = catalogue[static_cast<std::size_t>(i)];
        const FieldStatistics& f = field(i);
        captionWidth = std::max(captionWidth, info.caption.size());
        unitWidth = std::max(unitWidth, info.unit.size());
        std::vector<std::string>& cells = rows[static_cast<std::size_t>(i)];
        // With no records, dashes replace the values, whose minimum and maximum would still be
        // infinite.
        if (records_ == 0) {
            cells = {"-", "-", "-", "-"};
        } else {
            cells = {Number(f.minimum, decimalSeparator), Number(f.maximum, decimalSeparator),
                     Number(Mean(i), decimalSeparator),
                     RenderFieldValue(i, f.last, decimalSeparator).value_or(Number(f.last, decimalSeparator))};
        }
        if (limits_) {
            // Fields without limits leave both count cells empty rather than showing 0.
            const bool limited = limits_->fields[static_cast<std::size_t>(i)].any();
            cells.push_back(limited ? std::to_string(f.outsideYellow) : "");
            cells.push_back(limited ? std::to_string(f.outsideRed) : "");
        }
        for (std::size_t c = 0; c < cells.size(); ++c)
            widths[c] = std::max(widths[c], cells[c].size() + 1);
    }

    auto line = [&](std::string_view caption, std::string_view unit, const std::vector<std::string>& cells) {
        std::string text(caption);
        text.resize(captionWidth, ' ');
        std::string unitText(unit);
        unitText.resize(unitWidth, ' ');
        text += " " + unitText;
        for (std::size_t c = 0; c < cells.size(); ++c)
            text += Cell(cells[c], widths[c]);
        // Trailing spaces are trimmed, so empty limit cells leave nothing at the end of a line.
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        return text + '\n';
    };
    std::string report = line("field", "unit", heads);
    for (int i = 0; i < kFieldCount; ++i) {
        const FieldInfo& info = catalogue[static_cast<std::size_t>(i)];
        report += line(info.caption, info.unit, rows[static_cast<std::size_t>(i)]);
    }
    return report;
}

}  // namespace orva
