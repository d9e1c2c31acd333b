/*
 * Converts frame bytes to and from the KISS escaped form. EscapeKiss and the frame builders
 * produce what a sender writes, and UnescapeKiss undoes the two escape pairs with one in-place
 * pass each. Of the timestamp frames, the text form goes in unescaped and the eight-byte form
 * escaped.
 */
#include "sources/kiss_framing.h"

namespace orva {
namespace {

// One left-to-right pass replacing the pair (kFesc, second) by `with`, in
// place; pairs never overlap.
void ReplaceEscapePair(std::string& text, char second, char with)
{
    // Bytes before the first FESC are already where they belong, so writing starts there.
    std::size_t read = text.find(kFesc);
    if (read == std::string::npos)
        return;
    std::size_t write = read;
    // Each collapsed pair shrinks the text by one byte, so write never passes read and the copy
    // can stay in one string.
    while (read < text.size()) {
        if (text[read] == kFesc && read + 1 < text.size() && text[read + 1] == second) {
            text[write++] = with;
            read += 2;
        } else {
            text[write++] = text[read++];
        }
    }
    // Cuts off the bytes freed by collapsed pairs: DB DC 41 becomes C0 41, three bytes down to
    // two.
    text.resize(write);
}

}  // namespace

void UnescapeKiss(std::string_view frame, std::string& out)
{
    out.assign(frame);
    ReplaceEscapePair(out, kTfend, kFend);
    // Because this pass runs second, DB DD DC gives DB DC and not C0: the FESC it makes is never
    // looked at again.
    ReplaceEscapePair(out, kTfesc, kFesc);
}

std::string EscapeKiss(std::string_view frame)
{
    std::string out;
    out.reserve(frame.size() + 8);
    for (char c : frame) {
        if (c == kFend) {
            out += kFesc;
            out += kTfend;
        } else if (c == kFesc) {
            out += kFesc;
            out += kTfesc;
        } else {
            out += c;
        }
    }
    return out;
}

std::string KissDataFrame(std::string_view payload, char command)
{
    std::string frame(1, kFend);
    // The command byte is escaped like the payload, so a command equal to FEND or FESC takes two
    // bytes.
    frame += EscapeKiss(std::string(1, command));
    frame += EscapeKiss(payload);
    frame += kFend;
    return frame;
}

std::string KissTimestampFrame(std::string_view text)
{
    std::string frame{kFend, kTimestampCommand};
    // The text goes in as given, so it must hold no FEND or FESC byte.
    frame += text;
    frame += kFend;
    return frame;
}

std::string KissMillisecondFrame(std::uint64_t milliseconds)
{
    std::string body;
    // Highest byte first: 1000 (0x3E8) gives six zero bytes, then 0x03, then 0xE8.
    for (int shift = 56; shift >= 0; shift -= 8)
        body += static_cast<char>((milliseconds >> shift) & 0xFF);
    return std::string{kFend, kTimestampCommand} + EscapeKiss(body) + kFend;
}

}  // namespace orva
