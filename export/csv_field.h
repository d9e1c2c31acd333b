#pragma once

#include <string>
#include <string_view>

namespace orva {

// Appends `text` as one field of a line whose fields are separated by
// `separator`. A text holding the separator, a double quote, CR or LF goes
// in double quotes with its own quotes doubled (RFC 4180), so it stays one
// column and one line; any other text goes as it is.
void AppendCsvField(std::string& line, std::string_view text, char separator);

}  // namespace orva
