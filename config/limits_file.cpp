#include "decoder/limits.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "decoder/field_catalogue.h"
#include "sources/byte_source.h"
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

// Reads limits.ini one line at a time, so that the file never needs to be
// held whole.
class LimitsParser {
public:
    explicit LimitsParser(const std::string& fileName) : fileName_(fileName) {}

    void Line(std::string_view line);
    // A line that is not looked at, for the reason given.
    void SkipLine(const std::string& why)
    {
        ++lineNumber_;
        Problem(why);
    }
    LimitsFile& file() { return file_; }

private:
    void Problem(const std::string& what)
    {
        file_.problems.push_back(std::string(fileName_).append(":").append(std::to_string(lineNumber_)).append(": ").append(what));
    }

    const std::string& fileName_;
    LimitsFile file_;
    int lineNumber_ = 0;
};

// A "#" or ";" after a blank starts a comment to the end of the line; one
// inside a word is left to be reported as the mistake it most likely is.
std::string_view WithoutComment(std::string_view line)
{
    for (std::size_t at = line.find_first_of("#;"); at != std::string_view::npos; at = line.find_first_of("#;", at + 1))
        if (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t')
            return line.substr(0, at);
    return line;
}

void LimitsParser::Line(std::string_view line)
{
    ++lineNumber_;
    if (lineNumber_ == 1)
        line = WithoutByteOrderMark(line);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    line = Trim(WithoutComment(Trim(line)));
    if (line.empty())
        return;

    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
        Problem("expected \"FIELD = red low, yellow low, yellow high, red high\"");
        return;
    }
    const std::string_view name = Trim(line.substr(0, equals));
    const auto field = FieldNamed(name);
    if (!field) {
        Problem(std::string("no field \"").append(name).append("\""));
        return;
    }
    std::vector<std::optional<double>> places;
    std::string_view rest = line.substr(equals + 1);
    for (;;) {
        const auto comma = rest.find(',');
        const std::string_view place = Trim(rest.substr(0, comma));
        if (place.empty()) {
            places.emplace_back();
        } else if (const auto value = Number(place)) {
            places.emplace_back(value);
        } else {
            Problem(std::string("\"").append(place).append("\" is not a number"));
            return;
        }
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    if (places.size() != 4) {
        Problem(std::string("four places expected (red low, yellow low, yellow high, red high), found ")
                    .append(std::to_string(places.size())));
        return;
    }
    // The limits that are given must rise from red low to red high.
    std::optional<double> previous;
    for (const auto& place : places) {
        if (place && previous && *place < *previous) {
            Problem("limits out of order: red low <= yellow low <= yellow high <= red high");
            return;
        }
        if (place)
            previous = place;
    }
    file_.limits.fields[static_cast<std::size_t>(*field)] = {places[0], places[1], places[2], places[3]};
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
    LimitsParser parser(fileName);
    while (!text.empty()) {
        const auto end = text.find('\n');
        parser.Line(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return std::move(parser.file());
}

LimitsFile ReadLimits(const std::string& path)
{
    auto unreadable = [&path](const std::string& reason) {
        LimitsFile file;
        file.readError = path + ": " + reason;
        file.problems.push_back(file.readError);
        return file;
    };
    std::string error;
    const std::unique_ptr<FileBytes> bytes = FileBytes::Open(path, error);
    if (!bytes)
        return unreadable(error);

    // The file goes by in pieces; only the line being read is kept, and a
    // line longer than any limit needs is cut off and reported.
    LimitsParser parser(path);
    std::string line;
    bool overlong = false;
    auto endLine = [&] {
        if (overlong)
            parser.SkipLine("longer than " + std::to_string(kMaxLimitsLineBytes / 1024) + " KiB");
        else
            parser.Line(line);
        line.clear();
        overlong = false;
    };
    ForEachPiece(*bytes, 0, [&](std::string_view piece) {
        while (!piece.empty()) {
            const auto newline = piece.find('\n');
            const std::string_view part = piece.substr(0, newline);
            if (line.size() + part.size() > kMaxLimitsLineBytes)
                overlong = true;
            else
                line.append(part);
            if (newline == std::string_view::npos)
                return;
            endLine();
            piece.remove_prefix(newline + 1);
        }
    });
    if (!bytes->error().empty())
        return unreadable(bytes->error());
    if (!line.empty() || overlong)
        endLine();
    return std::move(parser.file());
}

}  // namespace orva
