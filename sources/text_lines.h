#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "sources/byte_source.h"

namespace orva {

// The lines of a text of any size (a SatNOGS export, say), read piece by
// piece. A line ends at LF, CR LF, CR CR LF or a lone CR, mixed as they
// come. Empty content has no lines; a final line break is followed by one
// empty line. A line longer than kMaxLineBytes is seen as its first
// kMaxLineBytes bytes: no line of a real export comes near it, and memory
// stays bounded whatever the file.
inline constexpr std::size_t kMaxLineBytes = 1 << 20;

// Where the text starts: after a UTF-8 byte-order mark, if there is one.
std::uint64_t TextStart(ByteSource& bytes);

// `visit` returns false to stop early. The line is valid during the call.
using LineVisitor = std::function<bool(std::string_view line)>;

// From the first line to the last.
void ForEachLine(ByteSource& bytes, std::uint64_t start, const LineVisitor& visit);

// From the last line to the first, without reading the whole text first;
// each piece is read once.
void ForEachLineBackward(ByteSource& bytes, std::uint64_t start, const LineVisitor& visit);

}  // namespace orva
