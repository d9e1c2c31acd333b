#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orva {

// Messages quote what they were given (a line of a limits file, an
// argument, a time text). Given a binary file by mistake, its bytes would
// otherwise reach the terminal, where ESC and its kind move the cursor,
// recolour or retitle it. Every message that quotes input goes through
// these.

// The longest piece of one line a message quotes.
inline constexpr std::size_t kQuotedCharacters = 200;
// The most lines about one file's content; the rest are counted.
inline constexpr std::size_t kQuotedLinesPerFile = 20;

namespace quoted_detail {

// The length of the UTF-8 sequence at `at` that is printable (no C1
// control), or 0 when the bytes there are not such a sequence.
inline std::size_t PrintableSequence(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0u) != 0x80u)
            return 0;
        code = code << 6 | (byte(at + i) & 0x3Fu);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    const bool c1 = code >= 0x80 && code <= 0x9F;
    if (overlong || surrogate || c1 || code > 0x10FFFF)
        return 0;
    return length;
}

inline void AppendEscaped(std::string& out, std::uint8_t byte)
{
    constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

}  // namespace quoted_detail

// The text with every control byte, and every byte that is not part of
// printable UTF-8, written as \xHH (a backslash as \\, so that the two
// cannot be confused); at most `characters` characters of it, then "...".
inline std::string EscapedInput(std::string_view text, std::size_t characters = std::string_view::npos)
{
    std::string out;
    std::size_t shown = 0;
    for (std::size_t at = 0; at < text.size(); ++shown) {
        if (shown == characters)
            return out + "...";
        const auto byte = static_cast<std::uint8_t>(text[at]);
        if (byte == '\\') {
            out += "\\\\";
            ++at;
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
            ++at;
        } else if (const std::size_t length = byte >= 0x80 ? quoted_detail::PrintableSequence(text, at) : 0) {
            out.append(text.substr(at, length));
            at += length;
        } else {
            quoted_detail::AppendEscaped(out, byte);
            ++at;
        }
    }
    return out;
}

// A piece of input as a message quotes it: escaped, and cut after
// kQuotedCharacters characters.
inline std::string QuotedInput(std::string_view text) { return EscapedInput(text, kQuotedCharacters); }

// The messages about one file's lines: the first kQuotedLinesPerFile are
// kept, the others only counted, so that a file that is not what was
// expected says so in a screenful.
class FileProblems {
public:
    explicit FileProblems(std::string fileName) : fileName_(std::move(fileName)) {}

    // `message` has its quoted input escaped already.
    void Add(std::string message)
    {
        if (kept_.size() < kQuotedLinesPerFile)
            kept_.push_back(std::move(message));
        else
            ++more_;
    }
    std::size_t count() const { return kept_.size() + more_; }
    // The messages kept, then "FILE: N more" when some were not.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines = kept_;
        if (more_ > 0)
            lines.push_back(EscapedInput(fileName_) + ": " + std::to_string(more_) + " more");
        return lines;
    }

private:
    std::string fileName_;
    std::vector<std::string> kept_;
    std::size_t more_ = 0;
};

}  // namespace orva
