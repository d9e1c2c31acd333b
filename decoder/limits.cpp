#include "decoder/limits.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "decoder/field_catalogue.h"
#include "sources/file_content.h"

namespace orva {
namespace {

std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool SameCaption(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<int> FieldNamed(std::string_view name)
{
    const auto& catalogue = FieldCatalogue();
    for (std::size_t i = 0; i < catalogue.size(); ++i)
        if (SameCaption(catalogue[i].caption, name))
            return static_cast<int>(i);
    int number = -1;
    const std::string text(name);
    char* end = nullptr;
    number = static_cast<int>(std::strtol(text.c_str(), &end, 10));
    if (!text.empty() && end == text.c_str() + text.size() && number >= 0 && number < kFieldCount)
        return number;
    return std::nullopt;
}

// A number as written in the file: "." for the decimal point, whatever
// the locale, so that one file serves every station.
std::optional<double> Number(std::string_view text)
{
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (copy.empty() || end != copy.c_str() + copy.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

LimitLevel FieldLimits::Check(double value) const
{
    if ((redLow && value < *redLow) || (redHigh && value > *redHigh))
        return LimitLevel::Red;
    if ((yellowLow && value < *yellowLow) || (yellowHigh && value > *yellowHigh))
        return LimitLevel::Yellow;
    return LimitLevel::Within;
}

LimitLevel Limits::Worst(const TelemetryRecord& record) const
{
    LimitLevel worst = LimitLevel::Within;
    for (int i = 0; i < kFieldCount; ++i)
        worst = std::max(worst, Check(i, record.values[static_cast<std::size_t>(i)]));
    return worst;
}

bool Limits::any() const
{
    return std::any_of(fields.begin(), fields.end(), [](const FieldLimits& f) { return f.any(); });
}

LimitsFile ParseLimits(std::string_view text, const std::string& fileName)
{
    LimitsFile file;
    text = WithoutByteOrderMark(text);
    int lineNumber = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        line = Trim(line);
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        auto problem = [&](const std::string& what) {
            file.problems.push_back(std::string(fileName).append(":").append(std::to_string(lineNumber)).append(": ").append(what));
        };

        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            problem("expected \"FIELD = red low, yellow low, yellow high, red high\"");
            continue;
        }
        const std::string_view name = Trim(line.substr(0, equals));
        const auto field = FieldNamed(name);
        if (!field) {
            problem(std::string("no field \"").append(name).append("\""));
            continue;
        }
        std::vector<std::optional<double>> places;
        std::string_view rest = line.substr(equals + 1);
        bool bad = false;
        for (;;) {
            const auto comma = rest.find(',');
            const std::string_view place = Trim(rest.substr(0, comma));
            if (place.empty()) {
                places.emplace_back();
            } else if (const auto value = Number(place)) {
                places.emplace_back(value);
            } else {
                problem(std::string("\"").append(place).append("\" is not a number"));
                bad = true;
                break;
            }
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
        if (bad)
            continue;
        if (places.size() != 4) {
            problem(std::string("four places expected (red low, yellow low, yellow high, red high), found ")
                        .append(std::to_string(places.size())));
            continue;
        }
        // The limits that are given must rise from red low to red high.
        std::optional<double> previous;
        bool ordered = true;
        for (const auto& place : places) {
            if (place && previous && *place < *previous)
                ordered = false;
            if (place)
                previous = place;
        }
        if (!ordered) {
            problem("limits out of order: red low <= yellow low <= yellow high <= red high");
            continue;
        }
        file.limits.fields[static_cast<std::size_t>(*field)] = {places[0], places[1], places[2], places[3]};
    }
    return file;
}

LimitsFile ReadLimits(const std::string& path)
{
    const FileContent content = ReadWholeFile(path, 1 << 20);
    if (!content.ok())
        return {{}, {path + ": " + content.error}};
    return ParseLimits(content.bytes, path);
}

}  // namespace orva
