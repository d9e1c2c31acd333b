/*
 * One scan decides whether quoting is needed; when it is, inner quotes are doubled, so a"b becomes
 * "a""b".
 */
#include "export/csv_field.h"

namespace orva {

void AppendCsvField(std::string& line, std::string_view text, char separator)
{
    const char special[] = {separator, '"', '\r', '\n'};
    if (text.find_first_of(std::string_view(special, sizeof special)) == std::string_view::npos) {
        line += text;
        return;
    }
    line += '"';
    for (char c : text) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

}  // namespace orva
