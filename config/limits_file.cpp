/*
 * Turns limits.ini text into red and yellow limits per field. LimitsParser is the callback an
 * IniLineReader hands each cut line to. It keeps the current line number for its reports, records
 * skipped lines through FileProblems, and fills file_.limits one field at a time, so a later good
 * line for a field replaces an earlier one. ParseLimits feeds it a whole text, while ReadLimits
 * feeds it a file in kFilePieceBytes pieces with line length bounded. Both take the result through
 * file(), which copies the problem list in, so it must come after the last line.
 */
#include "config/limits_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "base/quoted_input.h"
#include "config/ini_lines.h"
#include "config/regular_file.h"
#include "decoder/field_catalogue.h"

namespace orva {
namespace {

bool SameCaption(std::string_view a, std::string_view b)
{
    // Case is ignored byte by byte; the unsigned char cast keeps tolower defined for bytes above
    // 127.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<int> FieldNamed(std::string_view name)
{
    // Captions are tried first; only a name matching none of them is read as a decimal field
    // index.
    const auto& catalogue = FieldCatalogue();
    for (std::size_t i = 0; i < catalogue.size(); ++i)
        if (SameCaption(catalogue[i].caption, name))
            return static_cast<int>(i);
    int number = -1;
    const std::string text(name);
    char* end = nullptr;
    number = static_cast<int>(std::strtol(text.c_str(), &end, 10));
    // The whole text must be consumed and land in 0 to kFieldCount - 1: "3" gives 3, while "3x",
    // "-1" or an empty name give nothing.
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
    // The whole text must be consumed and the value finite, so "7.4" is taken but "7.4V", "inf" or
    // "nan" are not.
    const double value = std::strtod(copy.c_str(), &end);
    if (copy.empty() || end != copy.c_str() + copy.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Reads limits.ini one line at a time, so that the file never needs to be
// held whole.
class LimitsParser {
public:
    // fileName_ keeps a reference, so the name passed in must outlive the parser; both callers
    // pass a string that does.
    explicit LimitsParser(const std::string& fileName) : fileName_(fileName), problems_(fileName) {}

    void operator()(const IniLine& line);
    LimitsFile& file()
    {
        // The problems are copied on every call, so this is meaningful only once every line has
        // been fed.
        file_.problems = problems_.Lines();
        file_.skippedLines = problems_.count();
        return file_;
    }

private:
    void Line(std::string_view line);
    // `what` quotes the line only through QuotedInput.
    void Problem(const std::string& what)
    {
        problems_.Add(
            EscapedInput(fileName_).append(":").append(std::to_string(lineNumber_)).append(": ").append(what));
    }

    const std::string& fileName_;
    FileProblems problems_;
    LimitsFile file_;
    int lineNumber_ = 0;
};

void LimitsParser::operator()(const IniLine& line)
{
    lineNumber_ = line.number;
    // An overlong line arrives with empty text; it is reported and never parsed.
    if (line.overlong)
        Problem("longer than " + std::to_string(kMaxLimitsLineBytes / 1024) + " KiB");
    else
        Line(line.text);
}

void LimitsParser::Line(std::string_view line)
{
    line = TrimBlanks(line);
    if (IsCommentLine(line))
        return;
    line = TrimBlanks(WithoutComment(line));
    if (line.empty())
        return;

    const auto entry = SplitIniEntry(line);
    if (!entry) {
        Problem("expected \"FIELD = red low, yellow low, yellow high, red high\"");
        return;
    }
    const std::string_view name = TrimBlanks(entry->key);
    const auto field = FieldNamed(name);
    if (!field) {
        Problem(std::string("no field \"").append(QuotedInput(name)).append("\""));
        return;
    }
    // Each comma-separated place is a number or empty for no limit: "7.0, , 8.4, 8.6" gives 7.0,
    // none, 8.4, 8.6. The first bad number abandons the whole line.
    std::vector<std::optional<double>> places;
    std::string_view rest = entry->value;
    for (;;) {
        const auto comma = rest.find(',');
        const std::string_view place = TrimBlanks(rest.substr(0, comma));
        if (place.empty()) {
            places.emplace_back();
        } else if (const auto value = Number(place)) {
            places.emplace_back(value);
        } else {
            Problem(std::string("\"").append(QuotedInput(place)).append("\" is not a number"));
            return;
        }
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    // A trailing comma adds an empty place, so "1,2,3,4," counts five and is refused.
    if (places.size() != 4) {
        Problem(std::string("four places expected (red low, yellow low, yellow high, red high), found ")
                    .append(std::to_string(places.size())));
        return;
    }
    // The limits that are given must rise from red low to red high.
    std::optional<double> previous;
    // Order is checked only among the limits given, so empty places are skipped and equal values
    // pass. "7, , 6, 9" fails because 6 < 7, while ", 7.4, , 8.4" passes.
    for (const auto& place : places) {
        if (place && previous && *place < *previous) {
            Problem("limits out of order: red low <= yellow low <= yellow high <= red high");
            return;
        }
        if (place)
            previous = place;
    }
    // Only a line that passed every check reaches this point, so a bad line leaves an earlier good
    // one for the same field in force.
    file_.limits.fields[static_cast<std::size_t>(*field)] = {places[0], places[1], places[2], places[3]};
}

}  // namespace

LimitsFile ParseLimits(std::string_view text, const std::string& fileName)
{
    LimitsParser parser(fileName);
    ForEachIniLine(text, parser);
    return std::move(parser.file());
}

LimitsFile ReadLimits(const std::string& path)
{
    // A read failure returns a fresh LimitsFile holding only the failure, so nothing parsed before
    // it applies.
    auto unreadable = [&path](const Status& failure) {
        LimitsFile file;
        file.readStatus = failure.About(path);
        file.problems.push_back(EscapedInput(Describe(file.readStatus)));
        return file;
    };
    const Result<OpenedFile> file = OpenRegularFile(path);
    if (!file.ok())
        return unreadable(file.status());

    // The file goes by in pieces; only the line being read is kept, and a
    // line longer than any limit needs is cut off and reported.
    LimitsParser parser(path);
    IniLineReader lines(kMaxLimitsLineBytes);
    std::string piece(kFilePieceBytes, '\0');
    // The loop is bounded by the size seen at open. A file that shrinks ends the loop at a zero
    // read, and bytes appended later are not read.
    for (std::uint64_t offset = 0; offset < file->size;) {
        Status failure;
        const std::size_t got = ReadAt(file->file.get(), offset, piece.data(), piece.size(), failure);
        if (!failure.ok())
            return unreadable(failure);
        if (got == 0)
            break;
        lines.Feed(std::string_view(piece).substr(0, got), parser);
        offset += got;
    }
    // Flushes a last line that has no line end, and a text shorter than three bytes that never
    // left the byte-order-mark check.
    lines.Finish(parser);
    return std::move(parser.file());
}

}  // namespace orva
