/*
 * Small pieces the INI parsers build on. Each takes a view of a line or text and returns a
 * narrower view into the same bytes, so nothing is copied and a result lives only as long as the
 * caller's text. LimitsParser uses them in this order: trim, test for a comment line, cut a
 * trailing comment, then split at the first "=".
 */
#include "config/ini_lines.h"

namespace orva {

std::string_view WithoutByteOrderMark(std::string_view text)
{
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    return text.substr(0, kMark.size()) == kMark ? text.substr(kMark.size()) : text;
}

std::string_view TrimBlanks(std::string_view text, std::string_view blanks)
{
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    // find_last_not_of cannot come back empty here, since `first` already found a non-blank; "
    // \tab \t" gives "ab".
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool IsCommentLine(std::string_view line)
{
    const std::string_view text = TrimBlanks(line);
    return !text.empty() && (text.front() == '#' || text.front() == ';');
}

std::string_view WithoutComment(std::string_view text)
{
    for (std::size_t at = text.find_first_of("#;"); at != std::string_view::npos;
         at = text.find_first_of("#;", at + 1)) {
        // For "a#b ;c" the "#" follows "a" and is kept, while the ";" follows a blank, so the
        // result is "a#b".
        if (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t')) {
            const auto last = text.find_last_not_of(" \t", at - 1);
            // A comment preceded only by blanks leaves npos here, hence the empty result.
            return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
        }
    }
    return text;
}

std::optional<IniEntry> SplitIniEntry(std::string_view line)
{
    const auto equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return IniEntry{line.substr(0, equals), line.substr(equals + 1)};
}

}  // namespace orva
