#include "decoder/field_statistics.h"

#include <algorithm>
#include <cstdio>

#include "decoder/field_catalogue.h"
#include "decoder/render_field_value.h"

namespace orva {
namespace {

std::string Cell(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.insert(0, width - text.size(), ' ');
    return text;
}

// Ten significant digits: a 32-bit counter whole, a reading to more places
// than its sensor has, and a table that stays a table.
std::string Number(double value, char decimalSeparator)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", value);
    std::string text = buffer;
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
        field.minimum = std::min(field.minimum, value);
        field.maximum = std::max(field.maximum, value);
        field.sum += value;
        field.last = value;
        if (!limits_)
            continue;
        const LimitLevel level = limits_->Check(static_cast<int>(i), value);
        field.outsideYellow += level != LimitLevel::Within;
        field.outsideRed += level == LimitLevel::Red;
        red = red || level == LimitLevel::Red;
    }
    recordsOutsideRed_ += red;
}

std::string StatisticsGatherer::Report(char decimalSeparator) const
{
    const auto& catalogue = FieldCatalogue();
    std::string report = "field                 unit      minimum      maximum         mean         last";
    if (limits_)
        report += "  >yellow     >red";
    report += '\n';
    for (int i = 0; i < kFieldCount; ++i) {
        const FieldInfo& info = catalogue[static_cast<std::size_t>(i)];
        const FieldStatistics& f = field(i);
        std::string line(info.caption);
        line.resize(std::max<std::size_t>(line.size(), 21), ' ');
        std::string unit(info.unit);
        unit.resize(5, ' ');
        line += " " + unit;
        if (records_ == 0) {
            line += Cell("-", 12) + Cell("-", 13) + Cell("-", 13) + Cell("-", 13);
        } else {
            line += Cell(Number(f.minimum, decimalSeparator), 12);
            line += Cell(Number(f.maximum, decimalSeparator), 13);
            line += Cell(Number(Mean(i), decimalSeparator), 13);
            line += Cell(RenderFieldValue(i, f.last, decimalSeparator).value_or(Number(f.last, decimalSeparator)), 13);
        }
        if (limits_) {
            const bool limited = limits_->fields[static_cast<std::size_t>(i)].any();
            line += Cell(limited ? std::to_string(f.outsideYellow) : "", 9);
            line += Cell(limited ? std::to_string(f.outsideRed) : "", 9);
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        report += line + '\n';
    }
    return report;
}

}  // namespace orva
